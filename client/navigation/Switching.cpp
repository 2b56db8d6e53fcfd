/*
 * Moves the client between its views by sliding windows in and out through the Slider found on
 * each window, and keeps the navigation bar's look in step. Client::CurrentView records which view
 * is up: 0 for the plain desktop, 1 for the desktop screens, 2 for discovery (client.find()) and 3
 * for navigation (client.daohang()). Most switches first bring the new window in, then slide out
 * whatever the recorded view had up, and only then store the new view. Client::CurrentScreen holds
 * the last screen chosen among 1 to 5.
 */
#include "Switching.h"

#include "NavBar.h"
#include "Slider.h"
#include "core/Client.h"
#include "desktop/ScreenWindow.h"

#include <QDir>
#include <QLabel>

using namespace Qt::StringLiterals;

namespace vela {

void SlideIn(QWidget* window)
{
    // A window without a Slider is left as it is; nothing moves and nothing is reported.
    if (Slider* s = Slider::of(window))
        s->SlideIn();
}

void SlideOut(QWidget* window)
{
    if (Slider* s = Slider::of(window))
        s->SlideOut();
}

namespace {

// Show wins over hide: show = 1 with hide = 1 still shows. beforeShow runs before the window is
// shown, so screen 1 appears with its background already reloaded.
void slideOne(Client& client, QWidget* window, int show, int hide,
              const std::function<void()>& beforeShow = {})
{
    if (show == 1) {
        if (beforeShow)
            beforeShow();
        window->show();
        // Without a window manager to keep it on top, the bar is raised over each new view.
        if (client.hasNavbar() && !client.navbar()->isHidden())
            client.navbar()->raise();
        SlideIn(window);
    } else if (hide == 1) {
        SlideOut(window);
        if (Slider* s = Slider::of(window))
            s->setLeft(0);
    } else {
        client.ShowToast(u"未定义操作！"_s);
    }
}

void slideOutScreens(Client& client)
{
    // All five screens slide out, whichever of them was showing.
    for (int n = 1; n <= 5; ++n)
        SlideOut(client.screen(n));
}

NavBar* bar(Client& client)
{
    return client.hasNavbar() ? client.navbar() : nullptr;
}

} // namespace

void ReloadScreenBackground(Client& client, int n)
{
    // Indexed by screen number, so entry 0 is unused and n must be 1 to 5: for screen 3 the file
    // is res/pic/skin/main/pic3.jpg under the install root.
    static const QString files[] = {QString(),     u"mainpic.jpg"_s, u"pic2.jpg"_s,
                                    u"pic3.jpg"_s, u"pic4.jpg"_s,    u"pic5.jpg"_s};
    const QPixmap picture(QDir(client.installRoot()).filePath(u"res/pic/skin/main/"_s + files[n]));
    // The background is the child QLabel named bgimg; a screen without one is left alone.
    auto* bg = client.screen(n)->findChild<QLabel*>(u"bgimg"_s);
    // A missing or unreadable file keeps the background the screen has.
    if (bg && !picture.isNull())
        bg->setPixmap(picture);
}

void SlideScreenOne(Client& client, int show, int hide)
{
    slideOne(client, client.screen(1), show, hide, [&client] { ReloadScreenBackground(client, 1); });
}

void SlideNavigation(Client& client, int show, int hide)
{
    slideOne(client, client.daohang(), show, hide);
}

void SlideDiscovery(Client& client, int show, int hide)
{
    slideOne(client, client.find(), show, hide);
}

void SwitchToDesktop(Client& client)
{
    // Screen 1 comes in here, not CurrentScreen, so leaving discovery for the desktop always lands
    // on the first screen.
    SlideScreenOne(client, 1, 0);
    NavBar* b = bar(client);
    if (b)
        b->ShowWindowsIconLook(0);
    // Only the window the recorded view had up slides out; coming from view 0 or 1, nothing else
    // moves.
    if (client.CurrentView == 2)
        SlideOut(client.find());
    if (client.CurrentView == 3)
        SlideOut(client.daohang());
    client.CurrentView = 1;
    if (b) {
        b->SetLabelsWhite(false, true, true);
        // The bar expands only for a signed-in user.
        if (client.SignedIn)
            b->ExpandBar();
    }
}

void SwitchToScreen(Client& client, int k)
{
    NavBar* b = bar(client);
    if (b) {
        b->ShowWindowsIconLook(0);
        b->ShowScreenButtonLit(k);
    }
    if (client.CurrentView == 2)
        SlideOut(client.find());
    if (client.CurrentView == 3)
        SlideOut(client.daohang());
    client.CurrentView = 1;
    if (b)
        b->SetLabelsWhite(false, true, true);
    client.CurrentScreen = k;
    // Every screen but k slides out; k itself then gets the same steps as slideOne's show path,
    // with its background reloaded before it is shown.
    for (int n = 1; n <= 5; ++n) {
        if (n == k)
            continue;
        SlideOut(client.screen(n));
    }
    ReloadScreenBackground(client, k);
    client.screen(k)->show();
    if (client.hasNavbar() && !client.navbar()->isHidden())
        client.navbar()->raise();
    SlideIn(client.screen(k));
}

void SwitchToNavigation(Client& client)
{
    SlideNavigation(client, 1, 0);
    NavBar* b = bar(client);
    if (b) {
        b->SetLabelsWhite(true, true, false);
        b->ShowWindowsIconLook(0);
    }
    // Coming from the screens, all five slide out; SlideScreenOne's hide path below then slides
    // screen 1 out once more and sets its slider's left to 0.
    if (client.CurrentView == 1)
        slideOutScreens(client);
    if (client.CurrentView == 2)
        SlideOut(client.find());
    client.CurrentView = 3;
    SlideScreenOne(client, 0, 1);
    if (b)
        b->CollapseBar();
}

void SwitchToDiscovery(Client& client)
{
    SlideDiscovery(client, 1, 0);
    NavBar* b = bar(client);
    if (b) {
        b->SetLabelsWhite(true, false, true);
        b->ShowWindowsIconLook(0);
    }
    if (client.CurrentView == 1)
        SlideOut(client.screen(1));
    if (client.CurrentView == 3)
        SlideOut(client.daohang());
    client.CurrentView = 2;
    if (b)
        b->CollapseBar();
}

void SwitchToWindowsDesktop(Client& client)
{
    // From view 0 no screen is up, so screen 1 is not slid out again.
    if (client.CurrentView != 0)
        SlideScreenOne(client, 0, 1);
    NavBar* b = bar(client);
    if (b) {
        b->SetLabelsWhite(true, true, true);
        // Look 2 here, against 0 in every other view.
        b->ShowWindowsIconLook(2);
    }
    if (client.CurrentView == 1)
        slideOutScreens(client);
    if (client.CurrentView == 2)
        SlideOut(client.find());
    if (client.CurrentView == 3)
        SlideOut(client.daohang());
    client.CurrentView = 0;
    if (b)
        b->CollapseBar();
}

} // namespace vela
