#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QTcpServer>
#include <optional>

class QTcpSocket;

// Stands between the listening socket and the HTTP server: a connection reaches the server only
// once its request headers are in and say nothing the server should not read. The HTTP server
// would otherwise read a whole body into memory, however large it is announced.
class RequestGate final : public QTcpServer
{
    Q_OBJECT

public:
    // The site only serves files; nothing it answers needs more than a small form.
    static constexpr qsizetype MaxBodyBytes = 64 * 1024;
    static constexpr qsizetype MaxHeaderBytes = 16 * 1024;

    struct Refusal
    {
        int status;
        QByteArray reason;
    };

    explicit RequestGate(QObject* parent = nullptr);

    // Why a request with these headers (request line to the last header, without the blank line)
    // is refused, or nothing when the server may read it.
    static std::optional<Refusal> judge(QByteArrayView head);

protected:
    void incomingConnection(qintptr socketDescriptor) override;

private:
    void inspect(QTcpSocket* socket);
    void admit(QTcpSocket* socket);
    void refuse(QTcpSocket* socket, const Refusal& refusal);
};
