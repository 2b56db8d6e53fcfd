#include "RelayWindow.h"

#include "channel/ChannelServer.h"
#include "channel/LoginRelay.h"
#include "datastore/DataStore.h"
#include "files/StateFiles.h"
#include "platform/Platform.h"

#include <QTimer>

using namespace Qt::StringLiterals;

// Debug output is off unless asked for (QT_LOGGING_RULES="parlo.relay.debug=true").
Q_LOGGING_CATEGORY(lcRelay, "parlo.relay", QtInfoMsg)

namespace parlo {

namespace {
QTimer* NamedTimer(QObject* parent, const QString& name, int intervalMs)
{
    auto* timer = new QTimer(parent);
    timer->setObjectName(name);
    timer->setInterval(intervalMs);
    return timer;
}
} // namespace

RelayWindow::RelayWindow(RelayContext context, QWidget* parent)
    : QWidget(parent), Timer2(NamedTimer(this, u"Timer2"_s, WatchdogIntervalMs)),
      jiance(NamedTimer(this, u"jiance"_s, PollIntervalMs)),
      jiance1(NamedTimer(this, u"jiance1"_s, PollIntervalMs)),
      Timer1(NamedTimer(this, u"Timer1"_s, OnlineIntervalMs)), m_context(std::move(context)),
      m_auth(new vela::ChannelServer(m_context.channel, vela::endpoint::RelayAuth(), this))
{
    setObjectName(u"tlogin"_s);
    setWindowTitle(u"Vela统一登录同步传输接口 VLAUTH1.0"_s);

    m_auth->setExecuteHandler([this](const QString& command) { return HandleExecute(command); });

    // What was shown in an earlier run is not shown again; account messages are, since the
    // account may differ.
    const vela::StateFiles files(m_context.installRoot);
    m_lastTip = files.read(vela::statefile::LastTip);
    m_lastGlobalTitle = files.read(vela::statefile::LastMessageTitle);
    m_lastAccountTitle = u"none"_s;

    connect(Timer2, &QTimer::timeout, this, &RelayWindow::Timer2Tick);
    connect(jiance, &QTimer::timeout, this, &RelayWindow::jianceTick);
    connect(jiance1, &QTimer::timeout, this, &RelayWindow::jiance1Tick);
    connect(Timer1, &QTimer::timeout, this, &RelayWindow::Timer1Tick);
    Timer2->start();
    jiance->start();
}

RelayWindow::~RelayWindow() = default;

bool RelayWindow::Publish()
{
    return m_auth->publish();
}

QString RelayWindow::publishError() const
{
    return m_auth->errorString();
}

bool RelayWindow::HandleExecute(const QString& command)
{
    const std::optional<vela::relay::LoginClaim> claim = vela::relay::ParseLoginMessage(command);
    if (!claim || !m_context.store)
        return true;
    const QString stored =
        m_context.store->LookupFieldOrEmpty(u"user", u"username", claim->account, u"pwdweishu");
    if (!vela::relay::ProofMatches(claim->proof, stored))
        return true;

    m_relayedAccount = claim->account;
    qCDebug(lcRelay) << "relayed account" << m_relayedAccount;
    // A second login replaces the account; timers already running keep their rhythm.
    if (!jiance1->isActive())
        jiance1->start();
    if (!Timer1->isActive())
        Timer1->start();
    return true;
}

void RelayWindow::Timer2Tick()
{
    if (isVisible())
        hide();
    // The presence test waits in a local event loop where the next tick could arrive.
    if (m_watching)
        return;
    m_watching = true;
    const vela::ChannelResult client = m_context.channel.probe(vela::endpoint::ClientPresence());
    m_watching = false;
    // Only "nobody answered" means the client is gone; a slow client is still there.
    if (client.error != vela::ChannelError::NoAnswer)
        return;
    qCDebug(lcRelay) << "the client no longer answers; ending";
    m_auth->withdraw();
    if (m_context.process)
        m_context.process->exitNow(0);
}

void RelayWindow::jianceTick() {}

void RelayWindow::jiance1Tick() {}

void RelayWindow::Timer1Tick() {}

} // namespace parlo
