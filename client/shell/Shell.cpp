#include "Shell.h"

#include "Switching.h"
#include "core/Client.h"
#include "desktop/IconMenu.h"
#include "desktop/ScreenWindow.h"
#include "kit/Slider.h"
#include "login/LoginPanel.h"
#include "login/UserPopup.h"
#include "navigation/DiscoveryScreen.h"
#include "navigation/NavBar.h"
#include "navigation/NavigationScreen.h"
#include "navigation/SkinCentre.h"
#include "points/PointsCentre.h"
#include "points/ServiceForm.h"
#include "shell/SplashWindow.h"
#include "values/Twips.h"

#include <QEvent>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QScreen>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace vela {

Q_LOGGING_CATEGORY(lcStartup, "vela.startup", QtInfoMsg)

namespace {
// Set on a screen whose shown banner went with the screen.
constexpr char BannerDropped[] = "velaBannerDropped";
} // namespace

Shell::Shell(Client& client, QObject* parent) : QObject(parent), m_client(client)
{
    connect(&m_client, &Client::startRefused, this, [this] {
        if (ScreenWindow* main = existingScreen(1))
            main->close();
        if (m_navbar)
            m_navbar->close();
    });
    connect(&m_client, &Client::leaving, this, [this] {
        for (int n = 1; n <= 5; ++n)
            if (ScreenWindow* w = existingScreen(n))
                w->hide();
    });
    const auto watchPrimary = [this] {
        disconnect(m_primaryResized);
        if (QScreen* primary = QGuiApplication::primaryScreen())
            m_primaryResized = connect(primary, &QScreen::geometryChanged, this, &Shell::FollowPrimaryScreen);
    };
    watchPrimary();
    connect(qGuiApp, &QGuiApplication::primaryScreenChanged, this, [this, watchPrimary] {
        watchPrimary();
        FollowPrimaryScreen();
    });
}

void Shell::FollowPrimaryScreen()
{
    for (QWidget* window :
         std::initializer_list<QWidget*>{existingScreen(1), existingScreen(2), existingScreen(3),
                                         existingScreen(4), existingScreen(5), m_daohang, m_find})
        if (Slider* slider = Slider::of(window))
            slider->setLeft(slider->left());
    if (m_navbar)
        m_navbar->PlaceCentred();
}

Shell::~Shell()
{
    delete m_loginPanel.data();
    delete m_welcome.data();
    delete m_navbar.data();
    delete m_apis.data();
    delete m_daohang.data();
    delete m_find.data();
    delete m_menu.data();
    delete m_userPopup.data();
    delete m_goldcenter.data();
    delete m_skinCentre.data();
    for (auto& s : m_screens)
        delete s.data();
}

void Shell::Start()
{
    // The connection opens in the background while the splash shows.
    m_client.store().Connect();
    welcome()->show();
}

SplashWindow* Shell::welcome()
{
    if (!m_welcome) {
        m_welcome = new SplashWindow(m_client);
        connect(m_welcome.data(), &SplashWindow::finished, this, [this] {
            qCDebug(lcStartup) << "splash closed";
            m_barWanted = true;
            navbar();
            showStartedBar();
        });
    }
    return m_welcome;
}

NavBar* Shell::navbar()
{
    if (!m_navbar) {
        m_navbar = new NavBar(m_client);
        connect(m_navbar.data(), &NavBar::viewRequested, this, [this](int v) { SwitchToView(*this, v); });
        connect(m_navbar.data(), &NavBar::screenRequested, this, [this](int k) { SwitchToScreen(*this, k); });
        connect(m_navbar.data(), &NavBar::userPopupRequested, this, &Shell::OpenUserPopup);
        connect(m_navbar.data(), &NavBar::pointsCentreRequested, this, &Shell::ShowPointsCentre);
        connect(m_navbar.data(), &NavBar::skinCentreRequested, this, &Shell::ShowSkinCentre);
        StartUp();
    }
    return m_navbar;
}

void Shell::StartUp()
{
    if (!m_client.AcquireSingleInstance()) {
        // A second copy shows the notice alone: a screen of its own would cover it and offer a
        // second login panel.
        m_navbar->Refuse();
        m_client.ShowNotice(
            u"您已经启动了Vela！"_s, 2,
            u"为了保证系统的流畅运行，暂只允许启动一个Vela，如果您要切换账号，请在已打开的Vela中切换到Vela桌面，点击导航栏上的头像，在弹出的用户信息简要窗口中单击切换账号按钮。"_s,
            notice::EndClient);
        return;
    }
    // The rest waits for the store's word on the service; the bar shows once it has come.
    m_client.CheckServiceStatus(this, [this](bool ok) {
        if (!ok) {
            m_navbar->Refuse();
            return;
        }
        ContinueStartUp();
    });
}

void Shell::ContinueStartUp()
{
    // The service form: taskbar, companion, the panel's pre-filling (and an automatic login), the
    // panel's banner, the version check.
    apis();
    m_navbar->Load();
    m_client.platform().shell->minimiseAll();
    m_client.LoginHotKey = 2;
    m_client.CurrentTipName = u"none"_s;
    m_client.Grid = ComputeIconGrid(m_client.platform().screen->screenTwips(), m_client.TaskbarHeight);
    m_client.CurrentView = view::WindowsDesktop;
    SwitchToDesktop(*this);
    m_startedUp = true;
    showStartedBar();
    emit startedUp();
}

void Shell::showStartedBar()
{
    if (m_barWanted && m_startedUp && m_navbar && !m_navbar->refused()) {
        m_navbar->show();
        qCDebug(lcStartup) << "bar and login panel shown";
    }
}

ServiceForm* Shell::apis()
{
    if (!m_apis) {
        m_apis = new ServiceForm(m_client);
        connect(m_apis.data(), &ServiceForm::prefillRequested, this, [this] {
            // An automatic sign-in ends (with its session's steps) before the form goes on to the
            // banner and the version check: the start-up is held until then.
            m_apis->HoldStartUp();
            auto* gate = new QObject(this);
            const auto release = [this, gate] {
                delete gate;
                if (m_apis)
                    m_apis->ReleaseStartUp();
            };
            LoginPanel* panel = loginPanel();
            connect(panel, &LoginPanel::prefilled, gate, [this, panel, release] {
                if (!panel->isSigningIn())
                    release();
            });
            connect(panel, &LoginPanel::signInRefused, gate, release);
            connect(this, &Shell::sessionReady, gate, release);
            panel->PrefillFromState();
        });
        connect(m_apis.data(), &ServiceForm::loginBannerReady, this,
                [this](const QString& file) { loginPanel()->ShowBanner(file); });
        m_apis->Load();
    }
    return m_apis;
}

LoginPanel* Shell::loginPanel()
{
    if (!m_loginPanel) {
        ScreenWindow* main = screen(1);
        m_loginPanel = new LoginPanel(m_client, main);
        // The first tile shows only once somebody has signed in.
        main->SetFirstTileVisible(false);
        connect(main, &ScreenWindow::backgroundClicked, m_loginPanel.data(), &LoginPanel::RollUpHotKeyMenu);
        connect(m_loginPanel.data(), &LoginPanel::panelHidden, main,
                [main] { main->SetFirstTileVisible(true); });
        connect(m_loginPanel.data(), &LoginPanel::signedIn, this, &Shell::StartSession);
    }
    return m_loginPanel;
}

ScreenWindow* Shell::existingScreen(int n) const
{
    return n >= 1 && n <= 5 ? m_screens[size_t(n)].data() : nullptr;
}

ScreenWindow* Shell::screen(int n)
{
    Q_ASSERT(n >= 1 && n <= 5);
    if (ScreenWindow* existing = existingScreen(n))
        return existing;
    auto* window = new ScreenWindow(m_client, n);
    m_screens[size_t(n)] = window;
    // Screen 1 counts as gone a little earlier, so its slide-out ends with the animation still fast.
    auto* slider = new Slider(window, *m_client.platform().screen, n == 1 ? 170 : 15);
    if (n == 1) {
        slider->onArrival = [this, window] {
            if (m_client.isSignedIn()) {
                // The banner dropped when the screen went comes back as it was.
                if (window->property(BannerDropped).toBool())
                    ShowAdBanner(window);
                window->setProperty(BannerDropped, false);
                // What another computer did to this screen meanwhile shows now.
                window->SyncWithStore();
                return;
            }
            loginPanel()->StartLeaf();
            loginPanel()->TakeKeyboard();
        };
        slider->onDeparture = [this, window] {
            loginPanel()->StopLeaf();
            dropBanner(window);
        };
        connect(window, &ScreenWindow::backgroundHovered, this, [this] { loginPanel()->HidePanel(); });
    } else {
        slider->onArrival = [this, window] {
            QWidget* ad = window->ad();
            if (!ad || ad->isHidden())
                ShowAdBanner(window);
            if (m_client.isSignedIn())
                window->SyncWithStore();
        };
        slider->onDeparture = [this, window] { dropBanner(window); };
    }
    connect(window, &ScreenWindow::barShowRequested, this, &Shell::showBar);
    // The keys switch screens as the bar's buttons do, once signed in; Esc closes what is open.
    connect(window, &ScreenWindow::screenKeyRequested, this, [this](int k) {
        if (m_client.isSignedIn() && k != m_client.currentScreen())
            SwitchToScreen(*this, k);
    });
    connect(window, &ScreenWindow::screenStepRequested, this, [this](int step) {
        if (m_client.isSignedIn())
            SwitchToScreen(*this, (m_client.currentScreen() - 1 + step + 5) % 5 + 1);
    });
    connect(window, &ScreenWindow::escapePressed, this, &Shell::closeMenus);
    // A press opens the icon's app, a right press the icon menu; a double click opens it again.
    connect(window, &ScreenWindow::iconPressed, this,
            [this, window](int i, Qt::MouseButton button, QPoint globalPixels) {
                if (button == Qt::RightButton)
                    ShowIconMenu(globalPixels, i);
                else
                    OpenIcon(window, i);
            });
    connect(window, &ScreenWindow::iconDoubleClicked, this, [this, window](int i) { OpenIcon(window, i); });
    connect(window, &ScreenWindow::backgroundClicked, this, [this] {
        if (m_menu)
            m_menu->RollUp();
    });
    keepBarAbove(window);
    window->Load();
    return window;
}

template <typename View> QWidget* Shell::view(QPointer<QWidget>& slot)
{
    if (!slot) {
        auto* window = new View(m_client);
        slot = window;
        new Slider(window, *m_client.platform().screen);
        if constexpr (requires { &View::barShowRequested; })
            connect(window, &View::barShowRequested, this, &Shell::showBar);
        keepBarAbove(window);
        window->Load();
    }
    return slot;
}

QWidget* Shell::navigationScreen()
{
    const bool made = !m_daohang;
    auto* window = static_cast<NavigationScreen*>(view<NavigationScreen>(m_daohang));
    // It comes with the installed picture of the skin in use, so it takes that skin's colour too.
    if (made)
        if (const qint32 colour = m_client.skinColours()[size_t(Client::SkinNavigationColour)])
            window->SetLinkColour(Client::ColourFromNumber(colour));
    return window;
}

QWidget* Shell::find()
{
    return view<DiscoveryScreen>(m_find);
}

void Shell::ShowAdBanner(QWidget* screenWindow)
{
    if (!screenWindow)
        return;
    auto* ad = screenWindow->findChild<QWidget*>(u"ad"_s, Qt::FindDirectChildrenOnly);
    if (!ad) {
        const QUrl address(m_client.settings().siteAddress(u"/api/nubo/ad1.htm"));
        ad = adFactory ? adFactory(screenWindow, address) : nullptr;
        if (!ad)
            return;
        ad->setObjectName(u"ad"_s);
    }
    // The page is 640 × 60 pixels; it sits centred, 1000 twips above the foot of the screen.
    const QRect screenTw = m_client.platform().screen->screenTwips();
    const int width = PixelsToTwips(640);
    const int height = PixelsToTwips(60);
    ad->setGeometry(TwipsToPixels(
        QRect(screenTw.width() / 2 - width / 2, screenTw.height() - 1000 - height, width, height)));
    ad->show();
    ad->raise();
}

void Shell::dropBanner(QWidget* screenWindow)
{
    // Only the banner of the view on screen lives: a screen that has gone frees its page and
    // renderer, and its arrival makes the banner anew.
    auto* ad = screenWindow->findChild<QWidget*>(u"ad"_s, Qt::FindDirectChildrenOnly);
    if (!ad)
        return;
    screenWindow->setProperty(BannerDropped, !ad->isHidden());
    ad->setObjectName(QString());
    ad->hide();
    ad->deleteLater();
}

void Shell::closeMenus()
{
    if (m_menu)
        m_menu->RollUp();
    if (m_loginPanel)
        m_loginPanel->RollUpHotKeyMenu();
    if (m_userPopup)
        m_userPopup->close();
}

void Shell::showBar()
{
    // A view opened by the bar finds it there already; a view never starts one of its own.
    if (m_navbar && !m_navbar->refused()) {
        m_navbar->show();
        m_navbar->raise();
    }
}

void Shell::raiseBar()
{
    if (m_navbar && !m_navbar->isHidden())
        m_navbar->raise();
}

void Shell::keepBarAbove(QWidget* window)
{
    window->installEventFilter(this);
}

bool Shell::eventFilter(QObject* watched, QEvent* event)
{
    // A window shown, or made anew when a web view first joins it, lands on top of the stack.
    if (event->type() == QEvent::Show || event->type() == QEvent::WinIdChange)
        QTimer::singleShot(0, this, &Shell::raiseBar);
    return QObject::eventFilter(watched, event);
}

} // namespace vela
