#include "LocalChannel.h"

#include "ChannelWire.h"

#include <QCryptographicHash>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QLocalSocket>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTimer>

#if defined(Q_OS_UNIX)
#include <unistd.h>
#endif

using namespace Qt::StringLiterals;

namespace vela {

namespace {

QString UserId()
{
#if defined(Q_OS_UNIX)
    return QString::number(::geteuid());
#else
    return qEnvironmentVariable("USERNAME").toLower();
#endif
}

// The user's private runtime folder (owned by the user, mode 0700), looked up once per process.
const QString& RuntimeFolder()
{
    static const QString folder = []() -> QString {
        const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
        return runtime.isEmpty() ? QDir::tempPath() : runtime;
    }();
    return folder;
}

// Two installations of one user never share endpoints: each program talks to the partner that
// runs from its own folder.
QString InstallScope(const QString& installRoot)
{
    const QFileInfo info(installRoot);
    const QString canonical = info.canonicalFilePath();
    const QString path = canonical.isEmpty() ? info.absoluteFilePath() : canonical;
    return QString::fromLatin1(
        QCryptographicHash::hash(path.toUtf8(), QCryptographicHash::Sha256).toHex().left(16));
}

bool IsPlainName(const QString& name)
{
    static const QRegularExpression plain(u"^[A-Za-z0-9_]{1,32}$"_s);
    return plain.match(name).hasMatch();
}

ChannelResult Result(ChannelError error, const QString& description)
{
    return {error, description};
}

} // namespace

LocalChannel::LocalChannel(const QString& installRoot)
    : m_prefix(RuntimeFolder() + u"/vela-"_s + UserId() + u'-' + InstallScope(installRoot) + u'-'),
      m_runKey(RunKeyBytes, Qt::Uninitialized)
{
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(m_runKey.data()),
                                          RunKeyBytes / int(sizeof(quint32)));
}

QByteArray LocalChannel::Seal(const QByteArray& key, const QString& command)
{
    return QMessageAuthenticationCode::hash(command.toUtf8(), key, QCryptographicHash::Sha256);
}

bool LocalChannel::SealMatches(const QByteArray& key, const QString& command, const QByteArray& seal)
{
    if (key.isEmpty())
        return false;
    const QByteArray expected = Seal(key, command);
    if (seal.size() != expected.size())
        return false;
    // Every byte is compared, so the time taken says nothing about how much of a guess was right.
    unsigned char difference = 0;
    for (qsizetype i = 0; i < expected.size(); ++i)
        difference |= static_cast<unsigned char>(expected.at(i) ^ seal.at(i));
    return difference == 0;
}

QString LocalChannel::serverName(const ChannelEndpoint& endpoint) const
{
    if (!IsPlainName(endpoint.program) || !IsPlainName(endpoint.topic))
        return {};
    return m_prefix + endpoint.program + u'-' + endpoint.topic;
}

ChannelResult LocalChannel::probe(const ChannelEndpoint& endpoint) const
{
    return transact(endpoint, wire::Probe, {});
}

ChannelResult LocalChannel::execute(const ChannelEndpoint& endpoint, const QString& command) const
{
    return transact(endpoint, wire::Execute, command.toUtf8());
}

ChannelResult LocalChannel::executeSealed(const ChannelEndpoint& endpoint, const QString& command) const
{
    return transact(endpoint, wire::SealedExecute, Seal(m_runKey, command) + command.toUtf8());
}

ChannelResult LocalChannel::transact(const ChannelEndpoint& endpoint, char kind,
                                     const QByteArray& payload) const
{
    const QString name = serverName(endpoint);
    if (name.isEmpty())
        return Result(ChannelError::NoAnswer, u"no such endpoint"_s);
    if (payload.size() > MaxCommandBytes)
        return Result(ChannelError::Refused, u"execute string too long"_s);

    QLocalSocket socket;
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    bool finished = false;
    ChannelResult result = Result(ChannelError::Timeout, u"the peer did not answer in time"_s);
    const auto finish = [&](ChannelResult r) {
        if (finished)
            return;
        finished = true;
        result = std::move(r);
        loop.quit();
    };

    QObject::connect(&socket, &QLocalSocket::connected, &loop, [&] {
        // A socket of another user is nobody we talk to.
        if (!wire::PeerIsSameUser(socket.socketDescriptor())) {
            finish(Result(ChannelError::NoAnswer, u"the endpoint belongs to another user"_s));
            return;
        }
        socket.write(wire::Request(kind, payload));
    });
    QObject::connect(&socket, &QLocalSocket::readyRead, &loop, [&] {
        const QByteArray answer = socket.read(1);
        if (answer.isEmpty())
            return;
        if (answer.front() == wire::Accepted)
            finish(Result(ChannelError::None, {}));
        else if (answer.front() == wire::Refused)
            finish(Result(ChannelError::Refused, u"the peer refused the execute string"_s));
        else
            finish(Result(ChannelError::NoAnswer, u"the endpoint does not speak the channel"_s));
    });
    QObject::connect(&socket, &QLocalSocket::errorOccurred, &loop, [&](QLocalSocket::LocalSocketError error) {
        if (error == QLocalSocket::SocketTimeoutError)
            finish(Result(ChannelError::Timeout, socket.errorString()));
        else
            // Not there, a socket left by a program that ended, or hung up without answering.
            finish(Result(ChannelError::NoAnswer, socket.errorString()));
    });
    QObject::connect(&deadline, &QTimer::timeout, &loop,
                     [&] { finish(Result(ChannelError::Timeout, u"the peer did not answer in time"_s)); });

    deadline.start(m_replyTimeoutMs);
    socket.connectToServer(name);
    if (!finished)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    socket.disconnect();
    socket.abort();
    return result;
}

} // namespace vela
