#include "Platform.h"

#include "values/Twips.h"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QWindow>
#include <cstdio>
#include <cstdlib>

using namespace Qt::StringLiterals;

namespace vela {

bool BrowserOpener::isOpenable(const QUrl& url)
{
    return url.isValid() && (url.scheme() == u"http"_s || url.scheme() == u"https"_s) &&
           !url.host().isEmpty();
}

namespace {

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
