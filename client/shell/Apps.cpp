// The shell's part in the apps: icons open app windows, the icon menu opens and deletes, the store
// page installs, app windows share; the awards that follow are the points room's.
#include "Shell.h"
#include "core/Client.h"
#include "desktop/AppInstall.h"
#include "desktop/AppOpening.h"
#include "desktop/AppWindow.h"
#include "desktop/IconMenu.h"
#include "desktop/ScreenWindow.h"
#include "points/AwardPoints.h"
#include "points/ShareDialog.h"
#include "ui/TwipsPlacement.h"
#include "values/Twips.h"
#include "web/WebLayer.h"

#include <QLoggingCategory>
#include <QWebEngineView>

using namespace Qt::StringLiterals;

namespace vela {

Q_LOGGING_CATEGORY(lcApps, "vela.apps", QtInfoMsg)

void Shell::setWebLayer(WebLayer* web)
{
    m_web = web;
    if (!web)
        return;
    connect(web, &WebLayer::installRequested, this, &Shell::InstallRequested);
    connect(web, &WebLayer::downloadSaved, this, [this](const QString& file) {
        m_client.ShowToast(u"文件 "_s + file + u" 已保存到下载文件夹"_s);
    });
}

AppBrowser Shell::makeBrowser(QWidget* parent)
{
    if (!m_web)
        return {};
    QWebEngineView* view = m_web->createAppView(parent, m_client.CurrentAccount);
    connect(view, &QWebEngineView::loadFinished, this,
            [view](bool ok) { qCDebug(lcApps).noquote() << "page loaded" << ok << view->url().toString(); });
    return {view, [view](const QUrl& url) { view->load(url); }, [view] { return view->url(); }};
}

AppWindow* Shell::OpenIcon(ScreenWindow* screen, int i)
{
    if (!screen)
        return nullptr;
    AppWindow* window =
        vela::OpenIcon(m_client, *screen, i, [this](QWidget* parent) { return makeBrowser(parent); });
    if (window) {
        qCDebug(lcApps).noquote() << "app window opened" << window->appname()->text();
        connect(window, &AppWindow::shareRequested, this, &Shell::ShowShareDialog);
        connect(window, &QObject::destroyed, this, [] { qCDebug(lcApps) << "app window closed"; });
    }
    return window;
}

IconMenu* Shell::iconMenu() const
{
    return m_menu;
}

IconMenu* Shell::ShowIconMenu(QPoint pointerPixels, int i)
{
    m_client.SelectedIcon = i;
    if (!m_menu || m_menu->rollingUp()) {
        m_menu = new IconMenu(m_client);
        connect(m_menu.data(), &IconMenu::openRequested, this, [this] {
            const int n =
                m_client.CurrentScreen >= 1 && m_client.CurrentScreen <= 5 ? m_client.CurrentScreen : 1;
            OpenIcon(screen(n), m_client.SelectedIcon);
        });
        connect(m_menu.data(), &IconMenu::deleteRequested, this, [this](int n, int icon) {
            if (!DeleteAppFromScreen(m_client, *screen(n), icon))
                return;
            qCDebug(lcApps) << "app deleted from screen" << n;
            try {
                AwardPoints(m_client, Award::Points, AwardOperation::Subtract, 5);
            } catch (const DataStoreError& e) {
                m_client.ShowToast(e.toText());
            }
        });
    }
    m_menu->MoveToPointer(pointerPixels);
    m_menu->show();
    m_menu->raise();
    qCDebug(lcApps) << "icon menu shown for icon" << i;
    return m_menu;
}

ShareDialog* Shell::ShowShareDialog(const QString& name)
{
    auto* dialog = new ShareDialog(m_client);
    dialog->SetAppName(name);
    const QRect screen = m_client.platform().screen->screenTwips();
    MoveTwips(dialog,
              {screen.width() / 2 - ShareDialog::Width / 2, screen.height() / 2 - ShareDialog::Height / 2});
    dialog->show();
    return dialog;
}

void Shell::InstallRequested(const QString& name)
{
    const int n = m_client.CurrentScreen;
    if (n >= 1 && n <= 5 && InstallFromPage(m_client, *screen(n), name))
        qCDebug(lcApps).noquote() << "app installed" << name << "on screen" << n;
    // The award follows every request from the store, whether the app was added or not.
    try {
        AwardInstallRequest(m_client);
    } catch (const DataStoreError& e) {
        m_client.ShowToast(e.toText());
    }
}

} // namespace vela
