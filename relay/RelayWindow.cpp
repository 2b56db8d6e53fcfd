#include "RelayWindow.h"

#include "MessagePollers.h"
#include "OnlineTime.h"
#include "RelayChecks.h"
#include "RelayMessages.h"
#include "channel/ChannelServer.h"
#include "channel/LoginRelay.h"
#include "datastore/DataStore.h"
#include "files/StateFiles.h"

#include <QTimer>

using namespace Qt::StringLiterals;

// Debug output is off unless asked for (QT_LOGGING_RULES="parlo.relay.debug=true").
Q_LOGGING_CATEGORY(lcRelay, "parlo.relay", QtInfoMsg)

namespace parlo {

RelayWindow::RelayWindow(RelayContext context, QWidget* parent)
    : QWidget(parent), presenceTimer(new QTimer(this)), m_context(std::move(context)),
      m_logins(m_context.channel.runKey(), m_context.channel.nextSequence()),
      m_auth(new vela::ChannelServer(m_context.channel, vela::endpoint::RelayAuth(), this)),
      m_messages(
          std::make_unique<RelayMessages>(m_context.platform, m_context.installRoot, *m_context.store)),
      m_pollers(std::make_unique<MessagePollers>(*m_context.store, *m_messages)),
      m_online(std::make_unique<OnlineTime>(*m_context.store, *m_messages))
{
    setObjectName(u"tlogin"_s);
    setWindowTitle(u"Vela统一登录同步传输接口 VLAUTH1.0"_s);

    m_auth->setSealedExecuteHandler([this](const QString& command, const vela::ChannelSeal& seal) {
        return HandleExecute(command, seal);
    });

    // What was shown in an earlier run is not shown again; account messages are, since the
    // account may differ.
    const vela::StateFiles files(m_context.installRoot);
    vela::MessageState& state = m_messages->state();
    state.lastTipName = files.read(vela::statefile::LastTip);
    state.lastGlobalTitle = files.read(vela::statefile::LastMessageTitle);
    state.lastAccountTitle = u"none"_s;

    // The watchdog looks at the real client, so it keeps a real timer.
    presenceTimer->setObjectName(u"presenceTimer"_s);
    presenceTimer->setInterval(WatchdogIntervalMs);
    connect(presenceTimer, &QTimer::timeout, this, &RelayWindow::onPresenceTick);
    pollTicks = m_context.ticks(u"pollTicks"_s, PollIntervalMs, this);
    onlineTicks = m_context.ticks(u"onlineTicks"_s, OnlineIntervalMs, this);
    pollTicks->onTick([this] { onPollTick(); });
    onlineTicks->onTick([this] { onOnlineTick(); });
    presenceTimer->start();
    pollTicks->start();
    m_pollers->setReadHandler([this](const QString& account, const checks::PollRead& read) {
        m_online->BalancesRead(account, read);
    });
}

RelayWindow::~RelayWindow() = default;

const QString& RelayWindow::lastTipShown() const
{
    return m_messages->state().lastTipName;
}

const QString& RelayWindow::lastGlobalTitleShown() const
{
    return m_messages->state().lastGlobalTitle;
}

const QString& RelayWindow::lastAccountTitleShown() const
{
    return m_messages->state().lastAccountTitle;
}

bool RelayWindow::Publish()
{
    return m_auth->publish();
}

QString RelayWindow::publishError() const
{
    return m_auth->errorString();
}

bool RelayWindow::HandleExecute(const QString& command, const vela::ChannelSeal& seal)
{
    const std::optional<vela::relay::LoginClaim> claim = vela::relay::ParseLoginMessage(command);
    if (!claim)
        return true;
    // Only the client that started this companion holds the key: anybody else's message, however
    // well made, names no account for us. Nor does a copy of one of the client's own messages
    // sent again: the account it named may have signed out since.
    switch (m_logins.take(command, seal)) {
    case vela::SealCheck::Verdict::Taken:
        break;
    case vela::SealCheck::Verdict::NotSealed:
        qCWarning(lcRelay) << "ignored a login message that does not come from the client that started us";
        return true;
    case vela::SealCheck::Verdict::Stale:
        qCWarning(lcRelay) << "ignored a login message sent again, or sent before one already taken or "
                              "before we started";
        return true;
    }
    // The answer goes back at once; the proof is checked against the store on its worker, so the
    // client never waits for the store's round trip.
    const vela::relay::LoginClaim login = *claim;
    m_context.store->Ask(
        this, [login](vela::DataStore& store) { return checks::StoredLoginProof(store, login.account); },
        [this, login](const vela::DataStore::Answer<QString>& stored) {
            if (stored.ok() && vela::relay::ProofMatches(login.proof, *stored.value))
                takeAccount(login.account);
        });
    return true;
}

void RelayWindow::takeAccount(const QString& account)
{
    m_relayedAccount = account;
    m_messages->state().account = m_relayedAccount;
    qCDebug(lcRelay) << "relayed account" << m_relayedAccount;
    // A second login replaces the account; timers already running keep their rhythm.
    if (!onlineTicks->isActive())
        onlineTicks->start();
}

void RelayWindow::onPresenceTick()
{
    if (isVisible())
        hide();
    // One presence test at a time: a client slow to answer is asked again once it has.
    if (m_checkingClient)
        return;
    m_checkingClient = true;
    m_context.channel.probe(vela::endpoint::ClientPresence(), this,
                            [this](const vela::ChannelResult& client) {
                                m_checkingClient = false;
                                // Only "nobody answered" means the client is gone; a slow client is still
                                // there.
                                if (client.error != vela::ChannelError::NoAnswer)
                                    return;
                                qCDebug(lcRelay) << "the client no longer answers; ending";
                                m_auth->withdraw();
                                if (m_context.platform.process)
                                    m_context.platform.process->exitNow(0);
                            });
}

void RelayWindow::onPollTick()
{
    m_messages->KeepOnTop();
    m_pollers->Poll(m_relayedAccount, m_online->needsThresholds(m_relayedAccount));
}

void RelayWindow::onOnlineTick()
{
    m_online->Tick(m_relayedAccount);
}

} // namespace parlo
