/*
 * A tiny HTTP server for tests that listens on a free loopback port and answers each complete
 * request with status 200, a Date header built from m_now, an empty body, and then closes the
 * connection. It counts the requests and keeps their request lines so a test can check what was
 * sent. setNow changes the Date of later answers only.
 */
#pragma once

#include <QDateTime>
#include <QLocale>
#include <QTcpServer>
#include <QTcpSocket>

namespace vela::test {

// A minimal web server for tests: answers every request with a fixed Date header and an
// empty body, and counts the requests.
class DateServer final : public QObject
{
public:
    explicit DateServer(QDateTime now = QDateTime::currentDateTimeUtc()) : m_now(std::move(now))
    {
        // Port 0 lets the system choose a free port; url() reads the chosen one back.
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    const QByteArray request = socket->readAll();
                    // A read that lacks the blank line ending the header is dropped unanswered and
                    // uncounted.
                    if (!request.contains("\r\n\r\n"))
                        return;
                    ++requests;
                    requestLines << QString::fromLatin1(request.left(request.indexOf("\r\n")));
                    const QByteArray date =
                        QLocale::c().toString(m_now, QStringLiteral("ddd, dd MMM yyyy HH:mm:ss")).toLatin1() +
                        " GMT";
                    socket->write("HTTP/1.1 200 OK\r\nDate: " + date +
                                  "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
                    // The connection is closed after one answer, as the Connection header says.
                    socket->disconnectFromHost();
                });
                // Each socket deletes itself once the peer has gone.
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    QByteArray url() const { return "http://127.0.0.1:" + QByteArray::number(m_server.serverPort()); }
    void setNow(const QDateTime& now) { m_now = now; }
    int requests = 0;
    QStringList requestLines; // "HEAD / HTTP/1.1", in the order they came

private:
    QTcpServer m_server;
    QDateTime m_now;
};

} // namespace vela::test
