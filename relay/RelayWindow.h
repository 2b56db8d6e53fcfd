#pragma once

#include "Ticks.h"
#include "channel/LocalChannel.h"
#include "platform/Platform.h"

#include <QLoggingCategory>
#include <QString>
#include <QWidget>
#include <memory>

class QTimer;

namespace vela {
class ChannelServer;
class DataStore;
} // namespace vela

Q_DECLARE_LOGGING_CATEGORY(lcRelay)

namespace parlo {

class MessagePollers;
class OnlineTime;
class RelayMessages;

// What the companion's main window works with. The channel carries the run key the client
// handed over at the start; without it no login is ever taken.
struct RelayContext
{
    QString installRoot;
    vela::DataStore* store = nullptr; // required
    vela::LocalChannel channel;
    vela::Platform platform;
    // Where the pollers and the online time take their ticks; real timers unless a test says.
    TickSourceFactory ticks = TimerTicks();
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
    // valid login message sealed with this run's key, and newer than any taken before, changes
    // anything, once the store has confirmed its proof (in the background).
    bool HandleExecute(const QString& command, const vela::ChannelSeal& seal);

    // Timer handlers, callable tick by tick. Each hands its work to the store's worker or the
    // channel and returns at once; what follows runs when the answer arrives.
    void onPresenceTick(); // keep hidden; end when the client no longer answers
    void onPollTick();     // messages to everybody and to the relayed account, its balances
    void onOnlineTick();   // online time and its awards

    // Empty until a login has been relayed.
    const QString& relayedAccount() const { return m_relayedAccount; }
    const QString& lastTipShown() const;
    const QString& lastGlobalTitleShown() const;
    const QString& lastAccountTitleShown() const;

    // Whether the presence test of the client waits for its answer.
    bool isCheckingClient() const { return m_checkingClient; }

    RelayMessages& messages() { return *m_messages; }
    MessagePollers& pollers() { return *m_pollers; }
    OnlineTime& onlineTime() { return *m_online; }

    QTimer* presenceTimer;
    std::unique_ptr<TickSource> pollTicks;
    std::unique_ptr<TickSource> onlineTicks;

private:
    void takeAccount(const QString& account);

    RelayContext m_context;
    // Login messages sealed before this companion started, or older than one it took, are not
    // the client's word now.
    vela::SealCheck m_logins;
    vela::ChannelServer* m_auth;
    std::unique_ptr<RelayMessages> m_messages;
    std::unique_ptr<MessagePollers> m_pollers;
    std::unique_ptr<OnlineTime> m_online;
    QString m_relayedAccount;
    bool m_checkingClient = false;
};

} // namespace parlo
