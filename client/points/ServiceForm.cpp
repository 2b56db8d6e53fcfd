/*
 * Runs the client's start-up from a hidden tool window and then keeps its presence topic and
 * companion watchdog going. Load publishes the topic, starts the watchdog timer, records the
 * taskbar height, starts the companion and asks the login panel to pre-fill. A handler of that
 * request may hold the start-up; the remaining steps run when the pre-fill has been asked and no
 * hold is left. Those steps chain through callbacks: the banner download, then the version lookup,
 * then startUpFinished.
 */
#include "ServiceForm.h"

#include "channel/ChannelServer.h"
#include "channel/CompanionWatchdog.h"
#include "core/Client.h"
#include "core/Version.h"
#include "net/Download.h"
#include "values/Numbers.h"

#include <QDir>

using namespace Qt::StringLiterals;

namespace vela {

ServiceForm::ServiceForm(Client& client)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint), m_client(client)
{
    setObjectName(u"apis"_s);
    watchdogTimer.setInterval(5000);
    connect(&watchdogTimer, &QTimer::timeout, this, &ServiceForm::onWatchdogTick);
    m_topic = std::make_unique<ChannelServer>(client.channel(), endpoint::ClientPresence());
    m_watchdog = std::make_unique<CompanionWatchdog>(client.channel(), *client.platform().starter,
                                                     client.installRoot());
}

ServiceForm::~ServiceForm() = default;

void ServiceForm::Load()
{
    m_topic->publish();
    watchdogTimer.start();

    const QRect screen = m_client.platform().screen->screenTwips();
    const QRect work = m_client.platform().screen->workAreaTwips();
    // Taskbar height is the screen's height less the work area's bottom, clamped to 16 bits: a
    // screen 14400 twips tall over a work area at y 0 and 13800 high gives 600.
    m_client.TaskbarHeight = ToInt16Clamped(screen.height() - (work.y() + work.height()));

    m_watchdog->StartCompanion();

    emit prefillRequested();
    // Set only after the emit, so a handler that holds and releases within the emit cannot finish
    // early; the check below then finishes just this once.
    m_prefilled = true;
    if (m_holds == 0)
        finishStartUp();
}

void ServiceForm::HoldStartUp()
{
    ++m_holds;
}

void ServiceForm::ReleaseStartUp()
{
    // The m_holds > 0 test keeps a release without a hold from driving the count below zero.
    if (m_holds > 0 && --m_holds == 0 && m_prefilled)
        finishStartUp();
}

void ServiceForm::finishStartUp()
{
    refreshLoginBanner();
}

void ServiceForm::refreshLoginBanner()
{
    const QString file = QDir(m_client.installRoot()).filePath(u"res/pic/png/loginbanner.png"_s);
    DownloadToFile(
        m_client.settings().siteAddress(u"/api/nubo/loginbanner.png"), file, this,
        [this, file](bool) {
            // A failed download leaves the earlier file, which is shown instead.
            emit loginBannerReady(file);
            // The version check waits for the banner callback and runs whether or not the download
            // worked.
            checkVersion();
        },
        8000);
}

void ServiceForm::checkVersion()
{
    m_client.store().Ask(
        this,
        [](DataStore& store) {
            return store.LookupFields(u"nubo", u"id", u"00000"_s, {u"gengxin"_s, u"ver"_s});
        },
        [this](const DataStore::Answer<QStringList>& answer) {
            offerNewerVersion(answer);
            // Marked as started up even when the answer failed and only a toast was shown.
            m_startedUp = true;
            emit startUpFinished();
        });
}

void ServiceForm::offerNewerVersion(const DataStore::Answer<QStringList>& answer)
{
    if (!answer.ok()) {
        m_client.ShowToast(answer.error->toText());
        return;
    }
    const QStringList& row = *answer.value;
    // Row field 0 is "gengxin" and field 1 is "ver"; the tip appears only when gengxin is 1 and
    // ver differs from this build's ClientVersion.
    if (NumericValue(row.at(0)) != 1 || NumericValue(row.at(1)) == ClientVersion)
        return;
    m_client.ShowTip(
        u"很抱歉，您的Vela版本已成了过去时，新版本有更多精彩功能，并修复了更多bug，单击此消息前往官网下载吧~"_s,
        m_client.settings().siteAddress(u"/"));
}

void ServiceForm::onWatchdogTick()
{
    // Each tick hides the form again if anything showed it.
    if (isVisible())
        hide();
    m_watchdog->CheckCompanion();
}

} // namespace vela
