#include "Platform.h"

#include "values/Twips.h"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>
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

// Sets the EWMH window type of a created, not yet mapped X11 window to "desktop". Qt names no such
// type, so the property is written directly; elsewhere (another platform) nothing happens.
void MarkAsDesktopWindow(QWindow* window)
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection())
        return;
    xcb_connection_t* c = x11->connection();
    auto atom = [c](const char* name) {
        const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name);
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(c, cookie, nullptr);
        const xcb_atom_t a = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return a;
    };
    const xcb_atom_t type = atom("_NET_WM_WINDOW_TYPE");
    const xcb_atom_t desktop = atom("_NET_WM_WINDOW_TYPE_DESKTOP");
    if (type == XCB_ATOM_NONE || desktop == XCB_ATOM_NONE)
        return;
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, xcb_window_t(window->winId()), type, XCB_ATOM_ATOM, 32, 1,
                        &desktop);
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
        // Below every other window and off the taskbar; window managers without a "below"
        // layer simply keep it an ordinary frameless window.
        window->setFlags(window->flags() | Qt::FramelessWindowHint | Qt::WindowStaysOnBottomHint | Qt::Tool);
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
