/*
 * A throwaway HTTP server on a free localhost port, driven entirely by the event loop. Each
 * socket's bytes are gathered until the request headers end; the path is then read from the
 * request line and queued. The queue is answered once it holds holdUntil requests. An answer
 * either is never sent (stall), is written after a single-shot timer, or is written at once, and
 * the connection is then closed.
 */
#pragma once

#include <QHash>
#include <QList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace vela::test {

// A small web server for tests: answers GET for the paths it was given, 404 for the rest, and
// records what was asked. With holdUntil set it answers nothing until that many requests are
// waiting, which only downloads running side by side can reach. A stalled path never answers.
class LocalWebServer final : public QObject
{
public:
    struct Answer
    {
        // Sent as the status code of the reply line.
        int status = 200;
        QByteArray body;
        // When set, no reply is ever written and the client must time out.
        bool stall = false;
        // Milliseconds before the reply is written.
        int delayMs = 0;
    };

    LocalWebServer()
    {
        // Port 0 lets the system pick a free port; url() reads it back.
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                // Each socket is deleted once the client disconnects; using the socket as context
                // drops its connections along with it.
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { onRead(socket); });
            }
        });
    }

    // A later call for the same path replaces the earlier answer.
    void serve(const QByteArray& path, Answer answer) { m_answers.insert(path, std::move(answer)); }
    QString url(const QByteArray& path) const
    {
        return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()) + QString::fromLatin1(path);
    }

    QList<QByteArray> requested;
    // Zero or one answers each request as soon as it arrives.
    int holdUntil = 0;

private:
    void onRead(QTcpSocket* socket)
    {
        QByteArray& buffer = m_buffers[socket];
        buffer += socket->readAll();
        // Headers can come in pieces, so nothing happens until the blank line that ends them.
        if (!buffer.contains("\r\n\r\n"))
            return;
        // "GET /a.png HTTP/1.1" splits on spaces into three parts, and the second is "/a.png".
        const QByteArray path = buffer.split(' ').value(1);
        m_buffers.remove(socket);
        requested << path;
        m_waiting.append({socket, path});
        if (m_waiting.size() < holdUntil)
            return;
        // The queue is emptied before answering, so the next batch of held requests starts from
        // zero.
        const auto waiting = std::exchange(m_waiting, {});
        for (const auto& [s, p] : waiting)
            answer(s, p);
    }

    void answer(QTcpSocket* socket, const QByteArray& path)
    {
        // Paths never given to serve() get a 404 reply.
        const Answer a = m_answers.value(path, Answer{404, "not here", false, 0});
        if (a.stall)
            return;
        if (a.delayMs > 0) {
            // The socket is the timer's context, so the timer is dropped if the socket goes away
            // first. The answer is looked up again when the timer fires.
            QTimer::singleShot(a.delayMs, socket, [this, socket, path] {
                Answer now = m_answers.value(path);
                now.delayMs = 0;
                write(socket, now);
            });
            return;
        }
        write(socket, a);
    }

    static void write(QTcpSocket* socket, const Answer& a)
    {
        // Content-Length plus closing the connection mark where the body ends; clients read only
        // the status code, not the reason text.
        socket->write("HTTP/1.1 " + QByteArray::number(a.status) + " X\r\nContent-Length: " +
                      QByteArray::number(a.body.size()) + "\r\nConnection: close\r\n\r\n" + a.body);
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    QHash<QByteArray, Answer> m_answers;
    // Partial request bytes per socket, removed once the headers are complete.
    QHash<QTcpSocket*, QByteArray> m_buffers;
    // Requests held back until holdUntil of them are waiting.
    QList<QPair<QTcpSocket*, QByteArray>> m_waiting;
};

} // namespace vela::test
