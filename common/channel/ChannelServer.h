#pragma once

#include "LocalChannel.h"

#include <QObject>
#include <QString>
#include <functional>

class QLocalServer;
class QLocalSocket;

namespace vela {

// One endpoint a program offers on the local channel. Presence tests are always answered; an
// execute string goes to the handler, and without a handler every execute string is refused.
class ChannelServer final : public QObject
{
    Q_OBJECT
public:
    // Returns true to accept the execute string, false to refuse it (the sender sees 285).
    using ExecuteHandler = std::function<bool(const QString& command)>;
    // The same, with the seal that came beside the string (an empty one when it came without).
    using SealedExecuteHandler = std::function<bool(const QString& command, const ChannelSeal& seal)>;

    ChannelServer(const LocalChannel& channel, ChannelEndpoint endpoint, QObject* parent = nullptr);
    ~ChannelServer() override;

    // Starts answering. A socket left behind by a program that ended is replaced; an endpoint on
    // which a live program still answers is never taken over (false).
    bool publish();
    // Stops answering and removes the socket.
    void withdraw();
    bool isPublished() const;
    QString errorString() const { return m_error; }

    const ChannelEndpoint& endpoint() const { return m_endpoint; }
    void setExecuteHandler(ExecuteHandler handler);
    void setSealedExecuteHandler(SealedExecuteHandler handler) { m_handler = std::move(handler); }

private:
    void acceptConnections();
    void readRequest(QLocalSocket* socket);

    LocalChannel m_channel;
    ChannelEndpoint m_endpoint;
    QLocalServer* m_server;
    SealedExecuteHandler m_handler;
    QString m_error;
};

} // namespace vela
