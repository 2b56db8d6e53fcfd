/*
 * Moves the client between its views by sliding windows in and out, while keeping the bar's look
 * and Client::CurrentView in step. Each switch reads CurrentView before overwriting it, so its
 * checks see the view being left, and it slides that view's windows out. A screen's background and
 * name colour are reloaded from the installed skin just before it shows. Every bar call goes
 * through bar(), so the switches also run before the bar exists.
 */
#include "Switching.h"

#include "Shell.h"
#include "core/Client.h"
#include "desktop/ScreenWindow.h"
#include "kit/Slider.h"
#include "navigation/NavBar.h"
#include "values/SkinPictures.h"

#include <QDir>
#include <QLabel>

using namespace Qt::StringLiterals;

namespace vela {

void SlideIn(QWidget* window)
{
    if (Slider* s = Slider::of(window))
        s->SlideIn();
}

void SlideOut(QWidget* window)
{
    if (Slider* s = Slider::of(window))
        s->SlideOut();
}

namespace {

// show wins over hide. A call with neither set to 1 (show 0, hide 0) only shows a toast and moves
// nothing. beforeShow runs before show(), so the window is ready before it becomes visible.
void slideOne(Shell& shell, QWidget* window, int show, int hide, const std::function<void()>& beforeShow = {})
{
    if (show == 1) {
        if (beforeShow)
            beforeShow();
        window->show();
        // Without a window manager to keep it on top, the bar is raised over each new view.
        shell.raiseBar();
        SlideIn(window);
    } else if (hide == 1) {
        SlideOut(window);
        if (Slider* s = Slider::of(window))
            s->setLeft(0);
    } else {
        shell.client().ShowToast(u"未定义操作！"_s);
    }
}

void slideOutScreens(Shell& shell)
{
    for (int n = 1; n <= 5; ++n)
        SlideOut(shell.screen(n));
}

// Null while the shell has no bar; every switch checks it before touching the bar.
NavBar* bar(Shell& shell)
{
    return shell.hasNavbar() ? shell.navbar() : nullptr;
}

} // namespace

// shell.screen(n) is dereferenced unchecked, so n must name an existing screen. skinColours() is
// indexed by the screen number itself: screen 3 reads entry 3.
void ReloadScreenBackground(Shell& shell, int n)
{
    Client& client = shell.client();
    ScreenWindow* screen = shell.screen(n);
    // A missing or unreadable file keeps the background the screen has.
    screen->SetBackgroundPicture(QDir(client.installRoot()).filePath(skin::ScreenBackgroundFile(n)));
    // The names take the colour of the skin that drew the picture; 0 leaves them as they are.
    if (const qint32 colour = client.skinColours()[size_t(n)])
        screen->SetNameColour(Client::ColourFromNumber(colour));
}

void SlideScreenOne(Shell& shell, int show, int hide)
{
    // The reload sits in beforeShow, so only a showing call reloads the background; a hiding call
    // leaves it as it is.
    slideOne(shell, shell.screen(1), show, hide, [&shell] { ReloadScreenBackground(shell, 1); });
}

void SlideNavigation(Shell& shell, int show, int hide)
{
    slideOne(shell, shell.navigationScreen(), show, hide);
}

void SlideDiscovery(Shell& shell, int show, int hide)
{
    slideOne(shell, shell.find(), show, hide);
}

void SwitchToDesktop(Shell& shell)
{
    SlideScreenOne(shell, 1, 0);
    NavBar* b = bar(shell);
    if (b)
        b->ShowWindowsIconLook(0);
    if (shell.client().CurrentView == view::Discovery)
        SlideOut(shell.find());
    if (shell.client().CurrentView == view::Navigation)
        SlideOut(shell.navigationScreen());
    shell.client().CurrentView = view::Desktop;
    if (b) {
        b->SetLabelsWhite(false, true, true);
        if (shell.client().isSignedIn())
            b->ExpandBar();
    }
}

void SwitchToScreen(Shell& shell, int k)
{
    NavBar* b = bar(shell);
    if (b) {
        b->ShowWindowsIconLook(0);
        b->ShowScreenButtonLit(k);
    }
    if (shell.client().CurrentView == view::Discovery)
        SlideOut(shell.find());
    if (shell.client().CurrentView == view::Navigation)
        SlideOut(shell.navigationScreen());
    shell.client().CurrentView = view::Desktop;
    if (b)
        b->SetLabelsWhite(false, true, true);
    // Screen k becomes current and every other screen slides out. Then k's background is reloaded
    // before show(), and the bar is raised over it before it slides in.
    shell.client().setCurrentScreen(k);
    for (int n = 1; n <= 5; ++n) {
        if (n == k)
            continue;
        SlideOut(shell.screen(n));
    }
    ReloadScreenBackground(shell, k);
    shell.screen(k)->show();
    shell.raiseBar();
    SlideIn(shell.screen(k));
}

void SwitchToNavigation(Shell& shell)
{
    SlideNavigation(shell, 1, 0);
    NavBar* b = bar(shell);
    if (b) {
        b->SetLabelsWhite(true, true, false);
        b->ShowWindowsIconLook(0);
    }
    if (shell.client().CurrentView == view::Desktop)
        slideOutScreens(shell);
    if (shell.client().CurrentView == view::Discovery)
        SlideOut(shell.find());
    shell.client().CurrentView = view::Navigation;
    // Once the desktop screens are out, screen 1 is slid out again and its slider's left reset to
    // 0, whatever view was left.
    SlideScreenOne(shell, 0, 1);
    if (b)
        b->CollapseBar();
}

void SwitchToDiscovery(Shell& shell)
{
    SlideDiscovery(shell, 1, 0);
    NavBar* b = bar(shell);
    if (b) {
        b->SetLabelsWhite(true, false, true);
        b->ShowWindowsIconLook(0);
    }
    if (shell.client().CurrentView == view::Desktop)
        SlideOut(shell.screen(1));
    if (shell.client().CurrentView == view::Navigation)
        SlideOut(shell.navigationScreen());
    shell.client().CurrentView = view::Discovery;
    if (b)
        b->CollapseBar();
}

void SwitchToWindowsDesktop(Shell& shell)
{
    // On this view already, screen 1 is left alone. From any other view it slides out and has its
    // left reset, even when the desktop screens are slid out again below.
    if (shell.client().CurrentView != view::WindowsDesktop)
        SlideScreenOne(shell, 0, 1);
    NavBar* b = bar(shell);
    if (b) {
        b->SetLabelsWhite(true, true, true);
        b->ShowWindowsIconLook(2);
    }
    if (shell.client().CurrentView == view::Desktop)
        slideOutScreens(shell);
    if (shell.client().CurrentView == view::Discovery)
        SlideOut(shell.find());
    if (shell.client().CurrentView == view::Navigation)
        SlideOut(shell.navigationScreen());
    shell.client().CurrentView = view::WindowsDesktop;
    if (b)
        b->CollapseBar();
}

void SwitchToView(Shell& shell, int v)
{
    switch (v) {
    case view::Desktop:
        SwitchToDesktop(shell);
        break;
    case view::Discovery:
        SwitchToDiscovery(shell);
        break;
    case view::Navigation:
        SwitchToNavigation(shell);
        break;
    // Any v that is not Desktop, Discovery or Navigation, whether view::WindowsDesktop or an
    // unknown number, leads to SwitchToWindowsDesktop.
    default:
        SwitchToWindowsDesktop(shell);
        break;
    }
}

} // namespace vela
