#include "LocalChannel.h"

#include "ChannelWire.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>
#include <QMessageAuthenticationCode>
#include <QPointer>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTimer>
#include <QtEndian>
#include <limits>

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

} // namespace

LocalChannel::LocalChannel(const QString& installRoot)
    : m_prefix(RuntimeFolder() + u"/vela-"_s + UserId() + u'-' + InstallScope(installRoot) + u'-'),
      m_runKey(RunKeyBytes, Qt::Uninitialized)
{
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(m_runKey.data()),
                                          RunKeyBytes / int(sizeof(quint32)));
}

ChannelSeal LocalChannel::seal(const QString& command) const
{
    return Seal(m_runKey, m_sequence->fetch_add(1), command);
}

ChannelSeal LocalChannel::Seal(const QByteArray& key, quint64 sequence, const QString& command)
{
    QMessageAuthenticationCode mac(QCryptographicHash::Sha256, key);
    char number[wire::SequenceBytes];
    qToBigEndian(sequence, number);
    mac.addData(number, sizeof number);
    mac.addData(command.toUtf8());
    return {sequence, mac.result()};
}

bool LocalChannel::SealMatches(const QByteArray& key, const QString& command, const ChannelSeal& seal)
{
    if (key.isEmpty())
        return false;
    const QByteArray expected = Seal(key, seal.sequence, command).mac;
    if (seal.mac.size() != expected.size())
        return false;
    // Every byte is compared, so the time taken says nothing about how much of a guess was right.
    unsigned char difference = 0;
    for (qsizetype i = 0; i < expected.size(); ++i)
        difference |= static_cast<unsigned char>(expected.at(i) ^ seal.mac.at(i));
    return difference == 0;
}

SealCheck::SealCheck(QByteArray key, quint64 firstSequence) : m_key(std::move(key)), m_next(firstSequence) {}

SealCheck::Verdict SealCheck::take(const QString& command, const ChannelSeal& seal)
{
    if (!LocalChannel::SealMatches(m_key, command, seal))
        return Verdict::NotSealed;
    // The last number there is could be taken only once more; nothing would be new after it.
    if (seal.sequence < m_next || seal.sequence == std::numeric_limits<quint64>::max())
        return Verdict::Stale;
    m_next = seal.sequence + 1;
    return Verdict::Taken;
}

QString LocalChannel::serverName(const ChannelEndpoint& endpoint) const
{
    if (!IsPlainName(endpoint.program) || !IsPlainName(endpoint.topic))
        return {};
    return m_prefix + endpoint.program + u'-' + endpoint.topic;
}

void LocalChannel::probe(const ChannelEndpoint& endpoint, QObject* context, Reply done) const
{
    send(endpoint, wire::Probe, {}, context, std::move(done));
}

void LocalChannel::execute(const ChannelEndpoint& endpoint, const QString& command, QObject* context,
                           Reply done) const
{
    send(endpoint, wire::Execute, command.toUtf8(), context, std::move(done));
}

void LocalChannel::executeSealed(const ChannelEndpoint& endpoint, const QString& command, QObject* context,
                                 Reply done) const
{
    const ChannelSeal sealed = seal(command);
    QByteArray payload = sealed.mac;
    payload.resize(wire::SealBytes + wire::SequenceBytes);
    qToBigEndian(sealed.sequence, payload.data() + wire::SealBytes);
    send(endpoint, wire::SealedExecute, payload + command.toUtf8(), context, std::move(done));
}

bool LocalChannel::isListenedTo(const ChannelEndpoint& endpoint) const
{
    const QString name = serverName(endpoint);
    if (name.isEmpty())
        return false;
    // A local socket's connection is taken or refused by the kernel at once; one still under way
    // means a listener whose queue is full, which is a live program too.
    QLocalSocket socket;
    socket.connectToServer(name);
    const bool listened = socket.state() != QLocalSocket::UnconnectedState;
    socket.abort();
    return listened;
}

namespace {

// One request on its own connection: it lives until the answer, a failure or the deadline, hands
// the result to the caller's reply and deletes itself.
class ChannelCall final : public QObject
{
public:
    ChannelCall(QObject* context, LocalChannel::Reply done, int timeoutMs)
        : m_context(context), m_done(std::move(done))
    {
        m_deadline.setSingleShot(true);
        connect(&m_deadline, &QTimer::timeout, this, [this] {
            finish({ChannelError::Timeout, u"the peer did not answer in time"_s});
        });
        m_deadline.start(timeoutMs);
    }

    void start(const QString& name, QByteArray request)
    {
        connect(&m_socket, &QLocalSocket::connected, this, [this, request] {
            // A socket of another user is nobody we talk to.
            if (!wire::PeerIsSameUser(m_socket.socketDescriptor())) {
                finish({ChannelError::NoAnswer, u"the endpoint belongs to another user"_s});
                return;
            }
            m_socket.write(request);
        });
        connect(&m_socket, &QLocalSocket::readyRead, this, [this] {
            const QByteArray answer = m_socket.read(1);
            if (answer.isEmpty())
                return;
            if (answer.front() == wire::Accepted)
                finish({ChannelError::None, {}});
            else if (answer.front() == wire::Refused)
                finish({ChannelError::Refused, u"the peer refused the execute string"_s});
            else
                finish({ChannelError::NoAnswer, u"the endpoint does not speak the channel"_s});
        });
        connect(&m_socket, &QLocalSocket::errorOccurred, this, [this](QLocalSocket::LocalSocketError error) {
            if (error == QLocalSocket::SocketTimeoutError)
                finish({ChannelError::Timeout, m_socket.errorString()});
            else
                // Not there, a socket left by a program that ended, or hung up without answering.
                finish({ChannelError::NoAnswer, m_socket.errorString()});
        });
        m_socket.connectToServer(name);
    }

    // The result goes to the caller from the event loop, never from inside the call that asked.
    void finish(ChannelResult result)
    {
        if (m_finished)
            return;
        m_finished = true;
        m_deadline.stop();
        m_socket.disconnect(this);
        m_socket.abort();
        QMetaObject::invokeMethod(
            this,
            [this, result = std::move(result)] {
                if (m_context && m_done)
                    m_done(result);
                delete this;
            },
            Qt::QueuedConnection);
    }

private:
    QPointer<QObject> m_context;
    LocalChannel::Reply m_done;
    QLocalSocket m_socket;
    QTimer m_deadline;
    bool m_finished = false;
};

} // namespace

void LocalChannel::send(const ChannelEndpoint& endpoint, char kind, const QByteArray& payload,
                        QObject* context, Reply done) const
{
    auto* call = new ChannelCall(context, std::move(done), m_replyTimeoutMs);
    const QString name = serverName(endpoint);
    if (name.isEmpty())
        call->finish({ChannelError::NoAnswer, u"no such endpoint"_s});
    else if (payload.size() > MaxCommandBytes)
        call->finish({ChannelError::Refused, u"execute string too long"_s});
    else
        call->start(name, wire::Request(kind, payload));
}

} // namespace vela
