#pragma once

#include "channel/LocalChannel.h"

#include <QLoggingCategory>
#include <QString>
#include <QWidget>

class QTimer;

namespace vela {
class ChannelServer;
class DataStore;
class ProcessControl;
} // namespace vela

Q_DECLARE_LOGGING_CATEGORY(lcRelay)

namespace parlo {

// What the companion's main window works with.
struct RelayContext
{
    QString installRoot;
    vela::DataStore* store = nullptr;
    vela::LocalChannel channel;
    vela::ProcessControl* process = nullptr;
};

// "tlogin": the companion's main window. Never shown; it offers the relay topic, holds the account
// the client relayed, runs the companion's timers and ends the program when the client is gone.
class RelayWindow final : public QWidget
{
    Q_OBJECT
public:
    static constexpr int WatchdogIntervalMs = 1000;
    static constexpr int PollIntervalMs = 5000;
    static constexpr int OnlineIntervalMs = 1000;

    explicit RelayWindow(RelayContext context, QWidget* parent = nullptr);
    ~RelayWindow() override;

    // Starts answering on the relay topic; false when another companion already answers there
    // or the endpoint cannot be opened.
    bool Publish();
    QString publishError() const;

    // The relay topic's execute handler. Every string is accepted at the channel level; only a
    // valid login message changes anything.
    bool HandleExecute(const QString& command);

    // Timer handlers, callable tick by tick.
    void Timer2Tick();  // keep hidden; end when the client no longer answers
    void jianceTick();  // messages to everybody
    void jiance1Tick(); // messages to the relayed account
    void Timer1Tick();  // online time and levels

    // Empty until a login has been relayed.
    const QString& relayedAccount() const { return m_relayedAccount; }
    const QString& lastTipShown() const { return m_lastTip; }
    const QString& lastGlobalTitleShown() const { return m_lastGlobalTitle; }
    const QString& lastAccountTitleShown() const { return m_lastAccountTitle; }

    QTimer* Timer2;
    QTimer* jiance;
    QTimer* jiance1;
    QTimer* Timer1;

private:
    RelayContext m_context;
    vela::ChannelServer* m_auth;
    QString m_relayedAccount;
    QString m_lastTip;
    QString m_lastGlobalTitle;
    QString m_lastAccountTitle;
    bool m_watching = false;
};

} // namespace parlo
