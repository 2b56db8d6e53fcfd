#pragma once

#include <QObject>
#include <QPointer>
#include <QUrl>
#include <array>
#include <functional>
#include <memory>

class QWidget;

namespace vela {

class Client;
class SplashWindow;
class NavBar;
class ServiceForm;
class ScreenWindow;
class LoginPanel;
class AppWindow;
class IconMenu;
class ShareDialog;
class UserPopup;
class PointsCentre;
class SkinCentre;
class WebRoom;
struct AppBrowser;

// The composition root: it creates the windows of every area around one client context, wires
// their signals, and runs the start-up, the session start and the switches between views. No
// area includes it; only the program's entry and the tests do.
class Shell final : public QObject
{
    Q_OBJECT
public:
    explicit Shell(Client& client, QObject* parent = nullptr);
    ~Shell() override;

    Client& client() { return m_client; }

    // Start-up: the splash; on its fourth tick it closes and the bar is created.
    void Start();
    SplashWindow* welcome();
    // The bar, created on first use with the client's start-up.
    NavBar* navbar();
    bool hasNavbar() const { return !m_navbar.isNull(); }
    // The hidden service form, created by the bar's load.
    ServiceForm* apis();
    // Desktop screen n (1–5), created with its load on first use.
    ScreenWindow* screen(int n);
    ScreenWindow* existingScreen(int n) const;
    // The login panel on screen 1, created with screen 1 on first use.
    LoginPanel* loginPanel();
    // The navigation screen ("daohang") and the discovery screen ("find"), created on first use.
    QWidget* navigationScreen();
    QWidget* find();

    // The advert banner "ad" at the foot of a screen: a web page, so the web engine starts only
    // when the first banner shows. Tests put a plain widget in its place.
    void ShowAdBanner(QWidget* screen);
    std::function<QWidget*(QWidget* parent, const QUrl& address)> adFactory;

    // The web room of app windows, asked for on the first app window (it may load then); without
    // it (plain widget tests) an app window keeps an empty area where the page would be.
    void setWebRoom(std::function<WebRoom*()> room);

    // Opens the app of icon i of a screen in a new app window once the store has found it
    // (appWindowOpened); false when nothing started (the screen's action is pending, say).
    bool OpenIcon(ScreenWindow* screen, int i);
    // The icon menu at the pointer (screen pixels) for icon i; a menu that is up moves there.
    IconMenu* ShowIconMenu(QPoint pointerPixels, int i);
    IconMenu* iconMenu() const;
    // A new share dialog for the app called name, centred on the display.
    ShareDialog* ShowShareDialog(const QString& name);
    // A page of the maker's site, in the window asking, asked for the app called name: it goes to
    // the current screen, and the request earns its award.
    void InstallRequested(const QString& name, QWidget* asking = nullptr);
    // Deletes icon i of screen n (the icon menu's command) and takes the delete's 5 points.
    void DeleteIcon(int n, int i);

    // The user pop-up, made anew under the bar's avatar at every opening (`OpenUserPopup`).
    UserPopup* OpenUserPopup();
    UserPopup* userPopup() const;
    // The points centre: made when it is not open, brought to the front when it is.
    PointsCentre* ShowPointsCentre();
    PointsCentre* pointsCentre() const;
    // The skin centre from the bar's T-shirt: a new one at each opening (one that is open comes
    // to the front).
    SkinCentre* ShowSkinCentre();
    SkinCentre* skinCentre() const;
    // A skin was applied: the view on screen and every app window take its pictures and colours.
    void RepaintSkin();

    // Turns the signed-out client into a signed-in one for the current account. The store's steps run
    // in the background; sessionStarted is true (sessionReady) once they are done and screen 1's
    // load has begun.
    void StartSession();
    bool sessionStarted() const { return m_sessionStarted; }
    bool isStartedUp() const { return m_startedUp; }

    // Esc on a screen: the icon menu, the hot-key menu and the user pop-up close.
    void closeMenus();

    // The bar is raised over a view that has just come up (without a window manager a new window
    // lands on top of it).
    void raiseBar();

    // The screens, the views and the bar stand on the primary monitor: when another monitor becomes
    // the primary one, or the primary one changes its size or goes, they move to where it is now.
    void FollowPrimaryScreen();

signals:
    void appWindowOpened(AppWindow* window);
    // The start-up has passed the service check and put the desktop up.
    void startedUp();
    // A session's store steps are done and screen 1's load has begun.
    void sessionReady();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The start-up, in its order, once the bar exists: the checks, then (the service answered
    // well) the rest.
    void StartUp();
    void ContinueStartUp();
    struct SessionStart;
    void continueSession(const std::shared_ptr<SessionStart>& start);
    void finishSession();
    // The bar shows once the splash has gone and the start-up has passed its checks.
    void showStartedBar();
    template <typename View> QWidget* view(QPointer<QWidget>& slot);
    void keepBarAbove(QWidget* window);
    void dropBanner(QWidget* screenWindow);
    void showBar();
    AppBrowser makeBrowser(QWidget* parent);
    WebRoom* webRoom();

    Client& m_client;
    QPointer<SplashWindow> m_welcome;
    QPointer<NavBar> m_navbar;
    QPointer<ServiceForm> m_apis;
    QPointer<LoginPanel> m_loginPanel;
    QPointer<QWidget> m_daohang;
    QPointer<QWidget> m_find;
    std::array<QPointer<ScreenWindow>, 6> m_screens;
    QPointer<IconMenu> m_menu;
    QPointer<UserPopup> m_userPopup;
    QPointer<PointsCentre> m_goldcenter;
    QPointer<SkinCentre> m_skinCentre;
    std::function<WebRoom*()> m_webRoom;
    WebRoom* m_wiredRoom = nullptr;
    bool m_sessionStarted = false;
    bool m_barWanted = false;
    bool m_startedUp = false;
    QMetaObject::Connection m_primaryResized;
};

} // namespace vela
