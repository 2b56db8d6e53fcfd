#include "ChannelServer.h"

#include "ChannelWire.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QTimer>
#include <QVariant>
#include <QtEndian>

using namespace Qt::StringLiterals;

namespace vela {

namespace {
// Marks a connection whose request has been read, so a late readyRead does nothing.
constexpr char AnsweredProperty[] = "velaChannelAnswered";
} // namespace

ChannelServer::ChannelServer(const LocalChannel& channel, ChannelEndpoint endpoint, QObject* parent)
    : QObject(parent), m_channel(channel), m_endpoint(std::move(endpoint)), m_server(new QLocalServer(this))
{
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &ChannelServer::acceptConnections);
}

ChannelServer::~ChannelServer()
{
    withdraw();
}

void ChannelServer::setExecuteHandler(ExecuteHandler handler)
{
    if (!handler) {
        m_handler = {};
        return;
    }
    m_handler = [handler = std::move(handler)](const QString& command, const ChannelSeal&) {
        return handler(command);
    };
}

bool ChannelServer::publish()
{
    if (m_server->isListening())
        return true;
    const QString name = m_channel.serverName(m_endpoint);
    if (name.isEmpty()) {
        m_error = u"not a plain program or topic name"_s;
        return false;
    }
    // Listening replaces whatever socket has the name, so look first: a program that listens,
    // even a slow one, keeps its endpoint.
    if (m_channel.isListenedTo(m_endpoint)) {
        m_error = u"another program already answers on "_s + m_endpoint.program + u'/' + m_endpoint.topic;
        return false;
    }
    // Nobody listens: a socket under the name was left by a program that ended without tidying up.
    QLocalServer::removeServer(name);
    if (!m_server->listen(name)) {
        m_error = m_server->errorString();
        return false;
    }
    m_error.clear();
    return true;
}

void ChannelServer::withdraw()
{
    if (m_server->isListening())
        m_server->close();
}

bool ChannelServer::isPublished() const
{
    return m_server->isListening();
}

void ChannelServer::acceptConnections()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        // The socket is the user's own, but the peer is checked as well: another user is refused.
        if (!wire::PeerIsSameUser(socket->socketDescriptor())) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        // A caller that never finishes its request does not keep a connection open.
        QTimer::singleShot(wire::ServerRequestTimeoutMs, socket, [socket] { socket->abort(); });
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readRequest(socket); });
        readRequest(socket);
    }
}

void ChannelServer::readRequest(QLocalSocket* socket)
{
    if (socket->property(AnsweredProperty).toBool() || socket->bytesAvailable() < wire::HeaderBytes)
        return;
    const QByteArray header = socket->peek(wire::HeaderBytes);
    const char kind = header.at(4);
    quint32 length = qFromBigEndian<quint32>(header.constData() + 5);
    if (!header.startsWith(QByteArrayView(wire::Magic, sizeof wire::Magic)) ||
        (kind != wire::Probe && kind != wire::Execute && kind != wire::SealedExecute) ||
        length > LocalChannel::MaxCommandBytes ||
        (kind == wire::SealedExecute && length < wire::SealBytes + wire::SequenceBytes)) {
        socket->abort();
        return;
    }
    if (socket->bytesAvailable() < wire::HeaderBytes + static_cast<qint64>(length))
        return;
    socket->setProperty(AnsweredProperty, true);
    socket->skip(wire::HeaderBytes);
    ChannelSeal seal;
    if (kind == wire::SealedExecute) {
        seal.mac = socket->read(wire::SealBytes);
        seal.sequence = qFromBigEndian<quint64>(socket->read(wire::SequenceBytes).constData());
        length -= wire::SealBytes + wire::SequenceBytes;
    }
    const QString command = QString::fromUtf8(socket->read(length));

    bool accepted = kind == wire::Probe;
    if (kind != wire::Probe && m_handler) {
        // The handler may take its time (a database lookup); the socket may be gone afterwards.
        QPointer<QLocalSocket> guard(socket);
        try {
            accepted = m_handler(command, seal);
        } catch (...) {
            accepted = false;
        }
        if (!guard)
            return;
    }
    socket->write(QByteArray(1, accepted ? wire::Accepted : wire::Refused));
    socket->disconnectFromServer();
}

} // namespace vela
