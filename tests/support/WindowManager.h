#pragma once

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryFile>
#include <QTest>
#include <csignal>
#include <unistd.h>

namespace vela::test {

// The window manager a test of real windows runs under, named by VELA_TEST_WM ("none", "openbox",
// "xfwm4", "mutter", "kwin"; none by default), started on the test's own display and running until
// the test ends. "mutter-wayland" is GNOME's compositor with XWayland, which the test runs inside
// (tests/support/under-wayland.sh): it is there before the test starts.
class WindowManager
{
public:
    static QString wanted() { return qEnvironmentVariable("VELA_TEST_WM", QStringLiteral("none")); }

    // False with a reason when the window manager could not be started or never took the display;
    // cannotRunHere() tells whether it ended by itself first (a container lacking what it needs).
    bool start(QString* why)
    {
        const QString name = wanted();
        if (name == u"none")
            return true;
        QStringList command;
        if (name == u"openbox")
            command = {QStringLiteral("openbox"), QStringLiteral("--sm-disable")};
        else if (name == u"xfwm4") // keeps its settings in xfconf, which wants a session bus
            command = {QStringLiteral("dbus-run-session"), QStringLiteral("--"), QStringLiteral("xfwm4"),
                       QStringLiteral("--compositor=off")};
        else if (name == u"mutter") // GNOME's, as an X11 window manager; it too wants a session bus
            command = {QStringLiteral("dbus-run-session"), QStringLiteral("--"),
                       QStringLiteral("mutter"),           QStringLiteral("--x11"),
                       QStringLiteral("--replace"),        QStringLiteral("--sm-disable")};
        else if (name == u"kwin") // KDE's
            command = {QStringLiteral("dbus-run-session"), QStringLiteral("--"), QStringLiteral("kwin_x11"),
                       QStringLiteral("--replace")};
        else if (name == u"mutter-wayland") {
            if (qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") || !managed()) {
                *why = QStringLiteral("not inside a Wayland session with XWayland (run it through "
                                      "tests/support/under-wayland.sh)");
                return false;
            }
            return true;
        } else {
            *why = QStringLiteral("unknown window manager ") + name;
            return false;
        }
        const QString program = command.first() == u"dbus-run-session" ? command.at(2) : command.first();
        if (QStandardPaths::findExecutable(program).isEmpty()) {
            *why = program + QStringLiteral(" is not installed (scripts/install-deps.sh installs it)");
            return false;
        }
        // Its own process group, so it and the helpers it starts (a session bus, a settings
        // daemon) end together; none of them holds the test's output open.
        m_process.setStandardOutputFile(QProcess::nullDevice());
        // Its complaints are kept for the reason given when it cannot run.
        if (m_log.open())
            m_process.setStandardErrorFile(m_log.fileName());
        else
            m_process.setStandardErrorFile(QProcess::nullDevice());
        m_process.setChildProcessModifier([] { ::setsid(); });
        // No accessibility bus to wait for: the window manager comes up without it.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("NO_AT_BRIDGE"), QStringLiteral("1"));
        // The density the test asks of its own windows is not the window manager's (KWin is a Qt
        // program too).
        environment.remove(QStringLiteral("QT_SCALE_FACTOR"));
        m_process.setProcessEnvironment(environment);
        m_process.start(command.first(), command.mid(1));
        if (!m_process.waitForStarted(10000)) {
            *why = name + QStringLiteral(" did not start");
            return false;
        }
        // It has taken the display once it names itself on the root window.
        const bool took =
            QTest::qWaitFor([this] { return managed() || m_process.state() == QProcess::NotRunning; },
                            60000) &&
            managed();
        if (!took && m_process.state() == QProcess::NotRunning) {
            m_cannotRun = true;
            QFile log(m_log.fileName());
            const QList<QByteArray> lines =
                log.open(QIODevice::ReadOnly) ? log.readAll().trimmed().split('\n') : QList<QByteArray>();
            *why = name + QStringLiteral(" ended before taking the display: ") +
                   QString::fromLocal8Bit(lines.mid(qMax(0, lines.size() - 3)).join(" / "));
            return false;
        }
        if (!took) {
            *why = name + QStringLiteral(" did not take the display");
            return false;
        }
        return true;
    }

    // True while a window manager that follows the EWMH runs on the display.
    static bool managed()
    {
        QProcess xprop;
        xprop.start(QStringLiteral("xprop"),
                    {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")});
        xprop.waitForFinished(5000);
        return xprop.readAllStandardOutput().contains("window id");
    }

    ~WindowManager()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        const pid_t group = pid_t(m_process.processId());
        ::kill(-group, SIGTERM);
        if (!m_process.waitForFinished(3000))
            ::kill(-group, SIGKILL);
        m_process.waitForFinished(3000);
    }

    bool cannotRunHere() const { return m_cannotRun; }

private:
    QProcess m_process;
    QTemporaryFile m_log{QDir::tempPath() + QStringLiteral("/vela-wm-XXXXXX.log")};
    bool m_cannotRun = false;
};

} // namespace vela::test
