// Memory of the running programs as a user meets them: the proportional set size (PSS) of the
// client's process tree (Vela, Parlo and the web engine's processes) at the login panel, signed
// in on screen 1, with every view visited and five app windows open, and with those windows
// closed again; beside it, when Chromium is installed, Chromium showing the same five app pages
// as --app windows. Needs an X display (Xvfb) and xdotool; it starts openbox on it.
// Run: xvfb-run -a -s "-screen 0 1366x768x24" build/bench/bench_memory [BUILD_DIR]   (see the README)
// BUILD_DIR: another build tree whose programs are measured (an older version, say).
#include "support/InstalledWorld.h"
#include "support/WindowManager.h"
#include "support/XInput.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>
#include <algorithm>
#include <functional>
#include <unistd.h>

using namespace Qt::StringLiterals;
using vela::test::Click;
using vela::test::LoginPanelPoint;
using vela::test::Type;

namespace {

struct Tree
{
    double pssMb = 0;
    int processes = 0;
    int webProcesses = 0;
    double parloMb = 0; // of the sum, Parlo's
};

QByteArray readProc(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The processes and every process below them.
QList<qint64> TreeOf(const QList<qint64>& roots)
{
    QHash<qint64, qint64> parentOf;
    for (const QString& name : QDir(u"/proc"_s).entryList(QDir::Dirs)) {
        bool ok = false;
        const qint64 pid = name.toLongLong(&ok);
        if (!ok)
            continue;
        // "pid (comm) state ppid …": the name may hold spaces, so the fields start after the ')'.
        const QByteArray stat = readProc(u"/proc/"_s + name + u"/stat"_s);
        const qsizetype close = stat.lastIndexOf(')');
        const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
        if (close > 0 && fields.size() > 1)
            parentOf.insert(pid, fields.at(1).toLongLong());
    }
    QList<qint64> members = roots;
    for (qsizetype i = 0; i < members.size(); ++i)
        for (auto it = parentOf.cbegin(); it != parentOf.cend(); ++it)
            if (it.value() == members.at(i))
                members << it.key();
    return members;
}

// The megabytes of a "Pss:   1234 kB" line.
double PssMb(const QByteArray& line)
{
    return line.mid(4).trimmed().split(' ').first().toDouble() / 1024.0;
}

QByteArray ProcFile(qint64 pid, const char* name)
{
    return readProc(u"/proc/"_s + QString::number(pid) + u'/' + QLatin1String(name));
}

// The sum of the PSS of the processes and every process below them.
Tree MeasureTree(const QList<qint64>& roots)
{
    Tree tree;
    for (qint64 pid : TreeOf(roots)) {
        for (const QByteArray& line : ProcFile(pid, "smaps_rollup").split('\n'))
            if (line.startsWith("Pss:"))
                tree.pssMb += PssMb(line);
        ++tree.processes;
        if (ProcFile(pid, "comm").startsWith("QtWebEngineProc"))
            ++tree.webProcesses;
    }
    return tree;
}

// With VELA_BENCH_DETAIL set: each process's largest mappings by PSS, to see where memory goes.
void PrintDetail(const QList<qint64>& roots, QTextStream& out)
{
    if (qEnvironmentVariableIsEmpty("VELA_BENCH_DETAIL"))
        return;
    for (qint64 pid : TreeOf(roots)) {
        QHash<QString, double> byMapping;
        QString current;
        for (const QByteArray& line : ProcFile(pid, "smaps").split('\n')) {
            const QList<QByteArray> parts = line.simplified().split(' ');
            if (!parts.isEmpty() && parts.first().contains('-') && !line.endsWith(':'))
                current = parts.size() > 5 ? QString::fromUtf8(parts.at(5)) : u"[anon]"_s;
            else if (line.startsWith("Pss:"))
                byMapping[current] += PssMb(line);
        }
        QList<std::pair<double, QString>> sorted;
        for (auto it = byMapping.cbegin(); it != byMapping.cend(); ++it)
            sorted.append({it.value(), it.key()});
        std::sort(sorted.begin(), sorted.end(), std::greater<>());
        double total = 0;
        for (const QByteArray& line : ProcFile(pid, "smaps_rollup").split('\n'))
            if (line.startsWith("Pss:"))
                total += PssMb(line);
        QByteArray type;
        for (const QByteArray& arg : ProcFile(pid, "cmdline").split('\0'))
            if (arg.startsWith("--type="))
                type = ' ' + arg.mid(7);
        out << "  " << ProcFile(pid, "comm").trimmed() << type << ' ' << QString::number(total, 'f', 1)
            << ':';
        for (qsizetype i = 0; i < std::min<qsizetype>(6, sorted.size()); ++i)
            out << ' ' << QString::number(sorted.at(i).first, 'f', 1) << ' ' << sorted.at(i).second << ';';
        out << '\n';
    }
}

// Memory settles a while after a window has shown (pages load, caches fill): the reading is taken
// when two readings a second apart differ by less than 1 MB, or after 20 s.
Tree SettledTree(const std::function<QList<qint64>()>& roots)
{
    Tree last = MeasureTree(roots());
    for (int i = 0; i < 20; ++i) {
        QTest::qWait(1000);
        const Tree now = MeasureTree(roots());
        const bool settled = std::abs(now.pssMb - last.pssMb) < 1.0 && now.processes == last.processes;
        last = now;
        if (settled)
            break;
    }
    return last;
}

class World
{
public:
    QTemporaryDir dir;
    QString root = dir.filePath(u"vela"_s);
    QString site;
    QProcess server;
    QProcess client;

    ~World()
    {
        vela::test::StopPrograms(client, root, server);
        // The program folder is laid out read-only; the scratch folder goes all the same.
        vela::test::RunProgram(u"chmod"_s, {u"-R"_s, u"u+w"_s, dir.path()});
    }

    QString setUp(const QString& buildDir)
    {
        int code = 0;
        const QString installed =
            vela::test::RunProgram(u"cmake"_s, {u"--install"_s, buildDir, u"--prefix"_s, root}, &code, true);
        if (code != 0)
            return installed;
        site = vela::test::StartDemoServer(server);
        if (site.isEmpty() || !vela::test::PointAtSite(root, site))
            return u"the demo web server did not come up"_s;
        // The demo world with its account 10000; the welcome tip bar, which lies where the bar
        // is until closed, is switched off.
        for (const QStringList& args :
             {QStringList{u"demo-world"_s}, QStringList{u"set"_s, u"topis"_s, u"none"_s}}) {
            const QString said = vela::test::RunProgram(root + u"/vela-admin"_s, args, &code, true);
            if (code != 0)
                return said;
        }
        return {};
    }

    // Waits until the programs' log holds the line `times` times.
    bool waitForLog(const QByteArray& line, int times = 1, int timeoutMs = 60000)
    {
        return QTest::qWaitFor(
            [&] {
                QFile log(dir.filePath(u"client.log"_s));
                return log.open(QIODevice::ReadOnly) && log.readAll().count(line) >= times;
            },
            timeoutMs);
    }
};

// The centre of the bar's button of screen k (the expanded bar, centred at the top).
QPoint ScreenButton(int k)
{
    static constexpr int lefts[] = {0, 3960, 3585, 3195, 2820, 2400};
    const int barLeft = (vela::test::ScreenWidth - 6300 / 15) / 2;
    return {barLeft + (lefts[k] + 187) / 15, 20 + (120 + 187) / 15};
}

// The captions "导航" (on the expanded bar) and "Vela" (on the bar collapsed over the navigation
// screen).
QPoint NavigationCaption()
{
    const int barLeft = (vela::test::ScreenWidth - 6300 / 15) / 2;
    return {barLeft + (1440 + 300) / 15, 20 + (90 + 187) / 15};
}

QPoint DesktopCaption()
{
    const int barLeft = (vela::test::ScreenWidth - 2300 / 15) / 2;
    return {barLeft + (840 + 300) / 15, 20 + (90 + 187) / 15};
}

// Chromium showing each page in an --app window of its own; the tree of its first process.
Tree Chromium(const QString& chromium, const QList<QUrl>& pages)
{
    QTemporaryDir profile;
    QStringList common{u"--no-first-run"_s, u"--no-default-browser-check"_s,
                       u"--user-data-dir="_s + profile.path()};
    if (getuid() == 0)
        common << u"--no-sandbox"_s;
    QProcess first;
    // Chromium's own complaints about the virtual display are not the benchmark's output.
    first.setStandardOutputFile(QProcess::nullDevice());
    first.setStandardErrorFile(QProcess::nullDevice());
    first.start(chromium, common + QStringList{u"--app="_s + pages.value(0).toString()});
    first.waitForStarted();
    QTest::qWait(3000);
    for (qsizetype i = 1; i < pages.size(); ++i) { // each later start hands its window to the first
        QProcess more;
        more.setStandardOutputFile(QProcess::nullDevice());
        more.setStandardErrorFile(QProcess::nullDevice());
        more.start(chromium, common + QStringList{u"--app="_s + pages.at(i).toString()});
        more.waitForFinished(30000);
    }
    const qint64 pid = first.processId();
    const Tree tree = SettledTree([pid] { return QList<qint64>{pid}; });
    first.terminate();
    if (!first.waitForFinished(10000))
        first.kill();
    return tree;
}

struct App
{
    QString name;
    QUrl address;
};

// The first apps of the demo catalogue, which lie on the demo account's first screen in this order.
QList<App> DemoApps(const QString& site, int count)
{
    QFile file(QStringLiteral(VELA_SOURCE_DIR "/demo/catalogue.json"));
    file.open(QIODevice::ReadOnly);
    QList<App> apps;
    for (const QJsonValue& app : QJsonDocument::fromJson(file.readAll()).object().value(u"app"_s).toArray()) {
        if (apps.size() == count)
            break;
        const QJsonObject o = app.toObject();
        apps.append({o.value(u"appname"_s).toString(),
                     QUrl(o.value(u"appurl"_s).toString().replace(u"{site}"_s, site))});
    }
    return apps;
}

// The centre of icon i (1 onwards, after "+更多") in the first row of a desktop screen.
QPoint IconPoint(int i)
{
    return {(1500 + i * (720 + 1292)) / 15 + 24, 1500 / 15 + 24};
}

// Runs xdotool on the visible window titled exactly name; its output.
QString OnWindow(const QString& name, const QStringList& command)
{
    return vela::test::RunProgram(u"xdotool"_s,
                                  QStringList{u"search"_s, u"--sync"_s, u"--onlyvisible"_s, u"--name"_s,
                                              u"^"_s + QRegularExpression::escape(name) + u"$"_s} +
                                      command);
}

// The centre of the close button of an app window, at the top right corner.
QPoint CloseButton(const QString& name)
{
    QHash<QString, int> values;
    for (const QString& line : OnWindow(name, {u"getwindowgeometry"_s, u"--shell"_s}).split(u'\n'))
        values.insert(line.section(u'=', 0, 0), line.section(u'=', 1).toInt());
    return {values.value(u"X"_s) + values.value(u"WIDTH"_s) - 765 / 15 + 20, values.value(u"Y"_s) + 14};
}

QString Mb(double mb)
{
    return QString::number(mb, 'f', 1);
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        out << "needs an X display: run it under xvfb-run -a -s \"-screen 0 1366x768x24\"\n";
        return 2;
    }
    // A desktop as people have one: a window manager gives the clicked window the keyboard, where
    // a pop-up of the companion could otherwise take it (VELA_TEST_WM names another, or "none").
    if (qEnvironmentVariableIsEmpty("VELA_TEST_WM"))
        qputenv("VELA_TEST_WM", "openbox");
    vela::test::WindowManager wm;
    if (QString why; !wm.start(&why)) {
        out << why << '\n';
        return 1;
    }
    World w;
    const QString buildDir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(VELA_BUILD_DIR);
    if (const QString failure = w.setUp(buildDir); !failure.isEmpty()) {
        out << "setting up the installation failed: " << failure << '\n';
        return 1;
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"HOME"_s, w.dir.path());
    env.insert(u"XDG_RUNTIME_DIR"_s, w.dir.path());
    env.insert(
        u"QT_LOGGING_RULES"_s,
        u"vela.slide.debug=true\nparlo.relay.debug=true\nvela.navbar.debug=true\nvela.login.debug=true\n"
        u"vela.apps.debug=true"_s);
    if (getuid() == 0)
        env.insert(u"QTWEBENGINE_DISABLE_SANDBOX"_s, u"1"_s);
    w.client.setProcessEnvironment(env);
    w.client.setStandardOutputFile(w.dir.filePath(u"client.log"_s));
    w.client.setStandardErrorFile(w.dir.filePath(u"client.log"_s));
    w.client.start(w.root + u"/Vela"_s, {});
    if (!w.client.waitForStarted() || !w.waitForLog("\"main\" arrived")) {
        out << "the client did not come up\n";
        return 1;
    }
    // Vela and its web engine's processes; Parlo runs on its own (started detached), so it is
    // found by its program.
    const qint64 vela = w.client.processId();
    const QString parlo = w.root + u"/Parlo"_s;
    auto pid = [vela, parlo] { return QList<qint64>{vela} + vela::test::ProcessesOf(parlo); };
    auto row = [&out, &pid](const char* when, const Tree& t) {
        out << when << " | " << QString::number(t.pssMb, 'f', 1) << " | " << t.processes << " | "
            << t.webProcesses << '\n';
        PrintDetail(pid(), out);
        out.flush();
    };
    out << "when | PSS MB | processes | web-engine processes\n";
    Tree atPanel = SettledTree(pid);
    atPanel.parloMb = MeasureTree(vela::test::ProcessesOf(parlo)).pssMb;
    row("login panel", atPanel);

    Click(LoginPanelPoint(2520 + 600, 2400 + 150));
    Type(u"10000"_s);
    Click(LoginPanelPoint(2520 + 600, 3000 + 150));
    Type(u"123456"_s);
    vela::test::Key(u"Return"_s);
    if (!w.waitForLog("relayed account") || !w.waitForLog("bar expanded")) {
        QFile log(w.dir.filePath(u"client.log"_s));
        log.open(QIODevice::ReadOnly);
        out << "the sign-in did not end; the programs' log:\n" << log.readAll().right(3000) << '\n';
        return 1;
    }
    const Tree signedIn = SettledTree(pid);
    row("signed in, screen 1", signedIn);

    for (int k = 2; k <= 5; ++k) {
        Click(ScreenButton(k));
        if (!w.waitForLog("\"main" + QByteArray::number(k) + "\" arrived")) {
            out << "screen " << k << " did not arrive\n";
            return 1;
        }
        SettledTree(pid); // its banner page loads before the next switch
    }
    Click(NavigationCaption());
    if (!w.waitForLog("\"daohang\" arrived")) {
        out << "the navigation screen did not arrive\n";
        return 1;
    }
    SettledTree(pid); // the bar has collapsed long before this
    Click(DesktopCaption());
    if (!w.waitForLog("\"main\" arrived", 2)) {
        out << "screen 1 did not come back\n";
        return 1;
    }
    SettledTree(pid);

    // Five apps of screen 1, each window moved below the first row of icons once it shows, so the
    // next icon can be clicked.
    const QList<App> apps = DemoApps(w.site, 5);
    for (int i = 1; i <= apps.size(); ++i) {
        Click(IconPoint(i));
        if (!w.waitForLog("app window opened " + apps.at(i - 1).name.toUtf8()) ||
            !w.waitForLog("page loaded true", i)) {
            out << "app " << apps.at(i - 1).name << " did not open\n";
            return 1;
        }
        OnWindow(apps.at(i - 1).name,
                 {u"windowmove"_s, QString::number(40 * i), QString::number(200 + 20 * i)});
    }
    const Tree withApps = SettledTree(pid);
    row("every view, 5 app windows", withApps);

    // Closed by their close buttons, the window on top first.
    for (int i = 1; i <= apps.size(); ++i) {
        const QString& name = apps.at(apps.size() - i).name;
        bool gone = false;
        for (int attempt = 0; attempt < 3 && !gone; ++attempt) {
            OnWindow(name, {u"windowactivate"_s, u"--sync"_s});
            Click(CloseButton(name));
            gone = w.waitForLog("app window closed", i, 10000);
        }
        if (!gone) {
            out << "app " << name << " did not close\n";
            return 1;
        }
    }
    const Tree closed = SettledTree(pid);
    row("the 5 windows closed", closed);

    const QString chromium = QStandardPaths::findExecutable(u"chromium"_s);
    Tree browser;
    if (chromium.isEmpty()) {
        out << "Chromium is not installed: no comparison (apt-get install chromium)\n";
    } else {
        QList<QUrl> pages;
        for (const App& shown : apps)
            pages << shown.address;
        browser = Chromium(chromium, pages);
        out << "Chromium, " << pages.size() << " --app windows of the same pages | " << Mb(browser.pssMb)
            << " | " << browser.processes << '\n';
    }

    out << "\n| stage | PSS MB | goal |\n|---|---:|---:|\n";
    out << "| login panel (Vela + Parlo) | " << Mb(atPanel.pssMb) << " (Vela "
        << Mb(atPanel.pssMb - atPanel.parloMb) << ", Parlo " << Mb(atPanel.parloMb) << ") | ≤ 45 |\n";
    out << "| signed in, screen 1 | " << Mb(signedIn.pssMb) << " | ≤ 120 |\n";
    out << "| every view visited and 5 app windows open | " << Mb(withApps.pssMb);
    if (browser.pssMb > 0)
        out << " = " << QString::number(withApps.pssMb / browser.pssMb, 'f', 2) << " × Chromium's "
            << Mb(browser.pssMb);
    out << " | ≤ 0.5 × Chromium |\n";
    out << "| the 5 windows closed again | " << Mb(closed.pssMb - signedIn.pssMb)
        << " more than just after sign-in | ≤ 10 more |\n";
    return 0;
}
