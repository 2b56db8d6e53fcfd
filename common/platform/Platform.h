#pragma once

#include <QMap>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QUrl>

class QWindow;

namespace vela {

// The few things the programs ask of the desktop they run on, behind small interfaces so that
// tests run on any screen size without a real desktop.

// Timers that the windows run "as fast as possible" tick at this interval; speeds are per tick.
inline constexpr int AnimationTickMs = 15;

class ScreenMetrics
{
public:
    virtual ~ScreenMetrics() = default;
    // The whole primary screen, in twips.
    virtual QRect screenTwips() const = 0;
    // The desktop work area (the screen without the taskbar), in twips.
    virtual QRect workAreaTwips() const = 0;
};

class DesktopShell
{
public:
    virtual ~DesktopShell() = default;
    // Puts a window into the desktop layer behind all others, kept off the taskbar. Where the
    // desktop has no such layer the window stays an ordinary one.
    virtual void placeInDesktopLayer(QWindow* window) = 0;
    // Minimises every window so that the desktop shows.
    virtual void minimiseAll() = 0;
};

class ProgramStarter
{
public:
    virtual ~ProgramStarter() = default;
    // Values a program is handed in its environment, beside the ones it inherits. Never the
    // command line: other users can read a process's arguments.
    using Handed = QMap<QString, QString>;

    // Starts the program at path without waiting for it; false when it could not be started.
    virtual bool start(const QString& path, const QStringList& arguments = {}, const Handed& handed = {}) = 0;
};

class BrowserOpener
{
public:
    virtual ~BrowserOpener() = default;
    // Opens an http or https address in the default browser; anything else is refused (false).
    virtual bool open(const QUrl& url) = 0;
    static bool isOpenable(const QUrl& url);
};

class ProcessControl
{
public:
    virtual ~ProcessControl() = default;
    // Ends the process at once: no window's closing logic runs.
    virtual void exitNow(int code) = 0;
};

// The platform a program runs on: one of each.
struct Platform
{
    ScreenMetrics* screen = nullptr;
    DesktopShell* shell = nullptr;
    ProgramStarter* starter = nullptr;
    BrowserOpener* browser = nullptr;
    ProcessControl* process = nullptr;
};

// The real desktop (X11 and others through Qt). Lives as long as the program.
Platform SystemPlatform();

// Puts a window on every workspace (virtual desktop) of an X11 window manager, as the screens are;
// elsewhere nothing happens. Window managers forget the workspace of a window that was hidden, so
// this is said again before each showing.
void ShowOnEveryWorkspace(QWindow* window);

// Keeps a created, not yet mapped X11 window off the taskbar and the pager. Its type stays the
// ordinary one: xfwm4 takes a utility window without an owner for one of its program's dialogs
// and stacks it among the program's windows, whatever its "above" state says.
void KeepOffTaskbar(QWindow* window);

// The layers rest on the X11 window manager's protocol, and Wayland gives ordinary programs no
// desktop layer: in a Wayland session that has XWayland, a program runs through it (Qt's xcb
// platform) unless the user chose a platform. Called before the application object exists; the
// programs started from there inherit the choice.
void PreferX11InWaylandSession();

} // namespace vela
