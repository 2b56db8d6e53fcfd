#include "DesktopLayer.h"

#include "platform/Platform.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace vela {

namespace {

// Qt makes a window's native window anew when its surface changes (a web view joining it, for
// one); each new one enters the layer again before it is mapped. Each showing goes to the bottom.
class DesktopLayerKeeper final : public QObject
{
public:
    DesktopLayerKeeper(QWidget* window, DesktopShell& shell)
        : QObject(window), m_window(window), m_shell(shell)
    {
        window->installEventFilter(this);
    }
    void place()
    {
        if (QWindow* handle = m_window->windowHandle()) {
            m_shell.placeInDesktopLayer(handle);
            m_window->overrideWindowFlags(handle->flags());
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_window && event->type() == QEvent::WinIdChange && m_window->internalWinId())
            place();
        // Without a window manager nothing keeps the layer: a window shown goes on top of the
        // stack, so it is put at the bottom once it is up. A window manager keeps it there anyway.
        if (watched == m_window && event->type() == QEvent::Show) {
            ShowOnEveryWorkspace(m_window->windowHandle());
            QTimer::singleShot(0, m_window, [w = m_window] { w->lower(); });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget* m_window;
    DesktopShell& m_shell;
};

// The Show event comes before the window is mapped: what it writes is read at the mapping.
class WorkspaceKeeper final : public QObject
{
public:
    WorkspaceKeeper(QWidget* window, bool offTaskbar)
        : QObject(window), m_window(window), m_offTaskbar(offTaskbar)
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_window && event->type() == QEvent::Show) {
            if (m_offTaskbar)
                KeepOffTaskbar(m_window->windowHandle());
            ShowOnEveryWorkspace(m_window->windowHandle());
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget* m_window;
    bool m_offTaskbar;
};

} // namespace

void KeepOnEveryWorkspace(QWidget* window)
{
    new WorkspaceKeeper(window, false);
}

void EnterTopLayer(QWidget* window)
{
    // Not a tool window: Qt makes those transient for the program, and KWin puts such a window
    // on the workspace of the program's main windows, and no further. A plain window in the
    // "above" state stands on its own under every window manager.
    window->setWindowFlags((window->windowFlags() & ~Qt::WindowType_Mask) | Qt::Window |
                           Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    new WorkspaceKeeper(window, true);
}

void EnterDesktopLayer(QWidget* window, DesktopShell& shell)
{
    // Qt also makes the native window anew, at its next showing, when the stays-on-bottom state
    // changes after the window exists, and without a sign the new one would lose what the shell
    // writes; so the state is there before the window is made.
    window->setWindowFlags(window->windowFlags() | Qt::WindowStaysOnBottomHint);
    auto* keeper = new DesktopLayerKeeper(window, shell);
    window->winId(); // makes the native window, unmapped
    keeper->place();
}

} // namespace vela
