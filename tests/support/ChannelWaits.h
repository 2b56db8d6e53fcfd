#pragma once

#include "channel/LocalChannel.h"
#include "channel/LoginRelay.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QObject>
#include <QTest>
#include <QtEndian>
#include <optional>

namespace vela::test {

// The channel's requests answer later; a test waits for the answer (the programs never do).
template <typename Ask> ChannelResult WaitForChannel(Ask ask)
{
    QObject context;
    std::optional<ChannelResult> result;
    ask(&context, [&result](const ChannelResult& r) { result = r; });
    if (!QTest::qWaitFor([&result] { return result.has_value(); }, 15000))
        return {ChannelError::Timeout, QStringLiteral("no answer reached the test")};
    return *result;
}

inline ChannelResult Probe(const LocalChannel& channel, const ChannelEndpoint& endpoint)
{
    return WaitForChannel([&](QObject* context, LocalChannel::Reply done) {
        channel.probe(endpoint, context, std::move(done));
    });
}

inline ChannelResult Execute(const LocalChannel& channel, const ChannelEndpoint& endpoint,
                             const QString& command)
{
    return WaitForChannel([&](QObject* context, LocalChannel::Reply done) {
        channel.execute(endpoint, command, context, std::move(done));
    });
}

inline ChannelResult ExecuteSealed(const LocalChannel& channel, const ChannelEndpoint& endpoint,
                                   const QString& command)
{
    return WaitForChannel([&](QObject* context, LocalChannel::Reply done) {
        channel.executeSealed(endpoint, command, context, std::move(done));
    });
}

// Relays a login and waits until the companion took it or refused; true when it took it.
inline bool RelayLoginAndWait(const QString& account, const QString& storedLength,
                              const LocalChannel& channel)
{
    QObject context;
    std::optional<bool> taken;
    RelayLogin(account, storedLength, channel, &context, [&taken](bool t) { taken = t; });
    return QTest::qWaitFor([&taken] { return taken.has_value(); }, 15000) && *taken;
}

// Plays a program of the user's that has taken an endpoint: whatever send() makes the client
// send there is answered as accepted and kept as it went over the wire. Empty when the endpoint
// could not be taken or nothing came.
template <typename Send>
QByteArray CaptureRequest(const LocalChannel& channel, const ChannelEndpoint& endpoint, Send send)
{
    QLocalServer taker;
    if (!taker.listen(channel.serverName(endpoint)))
        return {};
    QByteArray request;
    QObject::connect(&taker, &QLocalServer::newConnection, &taker, [&taker, &request] {
        QLocalSocket* socket = taker.nextPendingConnection();
        QObject::connect(socket, &QLocalSocket::readyRead, socket, [socket, &request] {
            request += socket->readAll();
            // Magic, kind, payload length, payload: answered once it is all there.
            constexpr int header = 9;
            if (request.size() >= header &&
                request.size() >= header + qFromBigEndian<quint32>(request.constData() + 5))
                socket->write("A");
        });
    });
    send();
    return request;
}

// Sends bytes kept by CaptureRequest to the endpoint again, as they were; the answer's first
// byte, or nothing when none came.
inline QByteArray Resend(const LocalChannel& channel, const ChannelEndpoint& endpoint,
                         const QByteArray& request)
{
    QLocalSocket socket;
    socket.connectToServer(channel.serverName(endpoint));
    socket.write(request);
    const bool answered = QTest::qWaitFor(
        [&socket] { return socket.bytesAvailable() > 0 || socket.state() == QLocalSocket::UnconnectedState; },
        15000);
    return answered ? socket.read(1) : QByteArray();
}

} // namespace vela::test
