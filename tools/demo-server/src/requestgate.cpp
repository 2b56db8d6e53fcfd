#include "requestgate.h"

#include "demoserver.h"

#include <QDateTime>
#include <QList>
#include <QLoggingCategory>
#include <QMetaObject>
#include <QTcpSocket>
#include <QTimer>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// How long a refused connection is drained before it closes: closing with unread data would make
// the kernel reset the connection, and the client could lose the answer.
constexpr int LingerMs = 1000;

// Where the headers end (the index of the blank line's terminator) and how long that is.
std::optional<std::pair<qsizetype, qsizetype>> headEnd(QByteArrayView buffer)
{
    const qsizetype crlf = buffer.indexOf("\r\n\r\n");
    const qsizetype lf = buffer.indexOf("\n\n");
    if (crlf >= 0 && (lf < 0 || crlf < lf))
        return std::pair{crlf, qsizetype(4)};
    if (lf >= 0)
        return std::pair{lf, qsizetype(2)};
    return std::nullopt;
}

// Methods whose requests never carry a body.
bool bodiless(QByteArrayView method)
{
    for (const char* m : {"GET", "HEAD", "DELETE", "OPTIONS", "TRACE", "CONNECT"})
        if (method == QByteArrayView(m))
            return true;
    return false;
}

} // namespace

RequestGate::RequestGate(QObject* parent) : QTcpServer(parent) {}

std::optional<RequestGate::Refusal> RequestGate::judge(QByteArrayView head)
{
    const Refusal badRequest{400, "Bad Request"};
    QList<QByteArray> lines = head.toByteArray().split('\n');
    const QByteArray requestLine = lines.takeFirst().trimmed();
    const qsizetype space = requestLine.indexOf(' ');
    if (space <= 0)
        return badRequest;
    const QByteArrayView method = QByteArrayView(requestLine).first(space);

    std::optional<QByteArray> length;
    bool chunked = false;
    for (const QByteArray& line : std::as_const(lines)) {
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        const QByteArray name = line.first(colon).trimmed().toLower();
        const QByteArray value = line.sliced(colon + 1).trimmed();
        if (name == "content-length") {
            // Two different lengths leave it open where the body ends.
            if (length && *length != value)
                return badRequest;
            length = value;
        } else if (name == "transfer-encoding") {
            chunked = true;
        }
    }

    if (chunked) {
        // A body of unknown length cannot be judged before it is read.
        if (length || bodiless(method))
            return badRequest;
        return Refusal{411, "Length Required"};
    }
    if (!length)
        return std::nullopt;
    const bool digitsOnly = !length->isEmpty() && std::all_of(length->cbegin(), length->cend(),
                                                              [](char c) { return c >= '0' && c <= '9'; });
    if (!digitsOnly)
        return badRequest;
    bool fits = false;
    const qint64 bytes = length->toLongLong(&fits);
    if (!fits || bytes > MaxBodyBytes)
        return Refusal{413, "Content Too Large"};
    if (bytes > 0 && bodiless(method))
        return badRequest;
    return std::nullopt;
}

void RequestGate::incomingConnection(qintptr socketDescriptor)
{
    auto* socket = new QTcpSocket(this);
    if (!socket->setSocketDescriptor(socketDescriptor)) {
        delete socket;
        return;
    }
    // Qt reads no further than this from the network until the buffer is read: an admitted request
    // fits, and whatever else a client sends waits in the network, not in memory.
    socket->setReadBufferSize(MaxHeaderBytes + 4 + MaxBodyBytes);
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] { inspect(socket); });
    connect(socket, &QTcpSocket::disconnected, this, [socket] { socket->deleteLater(); });
}

void RequestGate::inspect(QTcpSocket* socket)
{
    const QByteArray buffered = socket->peek(MaxHeaderBytes + 4);
    const auto end = headEnd(buffered);
    if (!end) {
        if (buffered.size() >= MaxHeaderBytes)
            refuse(socket, {431, "Request Header Fields Too Large"});
        return;
    }
    if (const auto refusal = judge(QByteArrayView(buffered).first(end->first)))
        refuse(socket, *refusal);
    else
        admit(socket);
}

void RequestGate::admit(QTcpSocket* socket)
{
    // From here on the HTTP server owns the connection; it answers one request and closes it, so
    // every request on the network passes through here.
    socket->disconnect(this);
    addPendingConnection(socket);
    emit newConnection();
    // The request is already waiting in the socket; the server starts reading on readyRead.
    QMetaObject::invokeMethod(socket, &QIODevice::readyRead, Qt::QueuedConnection);
}

void RequestGate::refuse(QTcpSocket* socket, const Refusal& refusal)
{
    qCDebug(lcDemoServer).noquote() << "refused" << refusal.status << refusal.reason;
    const QByteArray body = QByteArray::number(refusal.status) + ' ' + refusal.reason.toLower() + '\n';
    socket->write(
        "HTTP/1.1 " + QByteArray::number(refusal.status) + ' ' + refusal.reason +
        "\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: " + QByteArray::number(body.size()) +
        "\r\nDate: " + DemoServer::httpDate(QDateTime::currentDateTimeUtc()) +
        "\r\nConnection: close\r\n\r\n" + body);
    socket->disconnect(this);
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    // Whatever the client still sends is dropped, never kept.
    connect(socket, &QTcpSocket::readyRead, socket, [socket] { socket->skip(socket->bytesAvailable()); });
    socket->skip(socket->bytesAvailable());
    QTimer::singleShot(LingerMs, socket, [socket] { socket->disconnectFromHost(); });
}
