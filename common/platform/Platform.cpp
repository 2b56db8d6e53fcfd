#include "Platform.h"

#include "values/Twips.h"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QList>
#include <QProcess>
#include <QScreen>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <xcb/xcb.h>

using namespace Qt::StringLiterals;

namespace vela {

bool BrowserOpener::isOpenable(const QUrl& url)
{
    return url.isValid() && (url.scheme() == u"http"_s || url.scheme() == u"https"_s) &&
           !url.host().isEmpty();
}

namespace {

// The X11 connection Qt draws on, or none on another platform.
xcb_connection_t* X11Connection()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t Atom(xcb_connection_t* c, const char* name)
{
    const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(c, cookie, nullptr);
    const xcb_atom_t a = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return a;
}

// Adds states to an unmapped window's _NET_WM_STATE; Qt adds its own to those it finds there
// when it maps the window.
void AddStates(xcb_connection_t* c, xcb_window_t id, std::initializer_list<xcb_atom_t> states)
{
    const xcb_atom_t property = Atom(c, "_NET_WM_STATE");
    xcb_get_property_reply_t* reply =
        xcb_get_property_reply(c, xcb_get_property(c, 0, id, property, XCB_ATOM_ATOM, 0, 64), nullptr);
    QList<xcb_atom_t> present;
    if (reply && reply->format == 32 && reply->type == XCB_ATOM_ATOM) {
        const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
        present = QList<xcb_atom_t>(atoms, atoms + reply->value_len);
    }
    std::free(reply);
    for (const xcb_atom_t state : states)
        if (state != XCB_ATOM_NONE && !present.contains(state))
            present << state;
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, property, XCB_ATOM_ATOM, 32, uint32_t(present.size()),
                        present.constData());
}

constexpr uint32_t FromApplication = 1; // the source of an EWMH request
constexpr uint32_t AddState = 1;

// Sends a mapped window's EWMH request to the window manager.
void AskWindowManager(xcb_connection_t* c, xcb_window_t id, xcb_atom_t type, std::array<uint32_t, 5> data)
{
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = id;
    event.type = type;
    std::copy(data.begin(), data.end(), event.data.data32);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    xcb_send_event(c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&event));
}

// Sets the EWMH window type of a created, not yet mapped X11 window to "desktop". Qt names no such
// type, so the property is written directly; elsewhere (another platform) nothing happens.
void MarkAsDesktopWindow(QWindow* window)
{
    xcb_connection_t* c = X11Connection();
    if (!c)
        return;
    const xcb_atom_t type = Atom(c, "_NET_WM_WINDOW_TYPE");
    const xcb_atom_t desktop = Atom(c, "_NET_WM_WINDOW_TYPE_DESKTOP");
    if (type == XCB_ATOM_NONE || desktop == XCB_ATOM_NONE)
        return;
    const xcb_window_t id = xcb_window_t(window->winId());
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, type, XCB_ATOM_ATOM, 32, 1, &desktop);
    // Off the taskbar and the pager, for window managers that list desktop windows all the same.
    AddStates(c, id, {Atom(c, "_NET_WM_STATE_SKIP_TASKBAR"), Atom(c, "_NET_WM_STATE_SKIP_PAGER")});
    xcb_flush(c);
}

class SystemScreen final : public ScreenMetrics
{
public:
    QRect screenTwips() const override
    {
        const QScreen* s = QGuiApplication::primaryScreen();
        return s ? PixelsToTwips(s->geometry()) : QRect();
    }
    QRect workAreaTwips() const override
    {
        const QScreen* s = QGuiApplication::primaryScreen();
        return s ? PixelsToTwips(s->availableGeometry()) : QRect();
    }
};

class SystemShell final : public DesktopShell
{
public:
    void placeInDesktopLayer(QWindow* window) override
    {
        if (!window)
            return;
        // Below every other window; window managers without a "below" layer simply keep it an
        // ordinary frameless window. Not a tool window: Qt makes those transient for the program,
        // and KWin keeps a transient above the program's other windows, the bar among them.
        window->setFlags((window->flags() & ~Qt::WindowType_Mask) | Qt::Window | Qt::FramelessWindowHint |
                         Qt::WindowStaysOnBottomHint);
        // The "below" state alone is not enough: window managers take an undecorated window of
        // the screen's size for a full-screen one and lift it over everything when it has focus.
        // The desktop window type is the layer the window managers keep under all others.
        MarkAsDesktopWindow(window);
    }
    void minimiseAll() override
    {
        for (QWindow* w : QGuiApplication::topLevelWindows()) {
            if (w->isVisible() && !(w->flags() & (Qt::WindowStaysOnBottomHint | Qt::WindowStaysOnTopHint)))
                w->showMinimized();
        }
    }
};

class SystemStarter final : public ProgramStarter
{
public:
    bool start(const QString& path, const QStringList& arguments, const Handed& handed) override
    {
        if (handed.isEmpty())
            return QProcess::startDetached(path, arguments);
        QProcess process;
        process.setProgram(path);
        process.setArguments(arguments);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (auto it = handed.cbegin(); it != handed.cend(); ++it)
            environment.insert(it.key(), it.value());
        process.setProcessEnvironment(environment);
        return process.startDetached();
    }
};

class SystemBrowser final : public BrowserOpener
{
public:
    bool open(const QUrl& url) override { return isOpenable(url) && QDesktopServices::openUrl(url); }
};

class SystemProcess final : public ProcessControl
{
public:
    void exitNow(int code) override
    {
        std::fflush(nullptr);
        std::_Exit(code);
    }
};

} // namespace

void ShowOnEveryWorkspace(QWindow* window)
{
    xcb_connection_t* c = X11Connection();
    if (!c || !window)
        return;
    const xcb_window_t id = xcb_window_t(window->winId());
    const xcb_atom_t desktop = Atom(c, "_NET_WM_DESKTOP");
    const xcb_atom_t sticky = Atom(c, "_NET_WM_STATE_STICKY");
    if (desktop == XCB_ATOM_NONE || sticky == XCB_ATOM_NONE)
        return;
    constexpr uint32_t EveryWorkspace = 0xFFFFFFFF;
    if (!window->isVisible()) {
        // Read when the window is mapped.
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, desktop, XCB_ATOM_CARDINAL, 32, 1, &EveryWorkspace);
        AddStates(c, id, {sticky});
    } else {
        // A mapped window's properties are the window manager's: it is asked instead.
        AskWindowManager(c, id, desktop, {EveryWorkspace, FromApplication, 0, 0, 0});
        AskWindowManager(c, id, Atom(c, "_NET_WM_STATE"), {AddState, sticky, 0, FromApplication, 0});
    }
    xcb_flush(c);
}

void KeepOffTaskbar(QWindow* window)
{
    xcb_connection_t* c = X11Connection();
    if (!c || !window || window->isVisible())
        return;
    const xcb_window_t id = xcb_window_t(window->winId());
    AddStates(c, id, {Atom(c, "_NET_WM_STATE_SKIP_TASKBAR"), Atom(c, "_NET_WM_STATE_SKIP_PAGER")});
    xcb_flush(c);
}

void PreferX11InWaylandSession()
{
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || qEnvironmentVariableIsEmpty("DISPLAY"))
        return;
    if (!qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") || qgetenv("XDG_SESSION_TYPE") == "wayland")
        qputenv("QT_QPA_PLATFORM", "xcb");
}

Platform SystemPlatform()
{
    static SystemScreen screen;
    static SystemShell shell;
    static SystemStarter starter;
    static SystemBrowser browser;
    static SystemProcess process;
    return {&screen, &shell, &starter, &browser, &process};
}

} // namespace vela
