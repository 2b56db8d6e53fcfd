// Memory of the running programs as a user meets them: the proportional set size (PSS) of the
// client's process tree (Vela, Parlo and the web engine's processes) at the login panel, signed
// in, and after visiting the five screens and the navigation screen; beside it, when Chromium is
// installed, Chromium showing the same banner page in --app windows. Needs an X display (Xvfb);
// it starts openbox on it.
// Run: xvfb-run -a -s "-screen 0 1366x768x24" build/bench/bench_memory [BUILD_DIR]   (see the README)
// BUILD_DIR: another build tree whose programs are measured (an older version, say).
#include "support/InstalledWorld.h"
#include "support/WindowManager.h"
#include "support/XInput.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QProcess>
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
        out << "  " << ProcFile(pid, "comm").trimmed() << ':';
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
    bool waitForLog(const QByteArray& line, int times = 1)
    {
        return QTest::qWaitFor(
            [&] {
                QFile log(dir.filePath(u"client.log"_s));
                return log.open(QIODevice::ReadOnly) && log.readAll().count(line) >= times;
            },
            60000);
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

// Chromium showing the page in `windows` --app windows; the tree of its first process.
Tree Chromium(const QString& chromium, const QUrl& page, int windows)
{
    QTemporaryDir profile;
    const QStringList common{u"--no-first-run"_s, u"--no-default-browser-check"_s,
                             u"--user-data-dir="_s + profile.path(), u"--app="_s + page.toString()};
    QStringList extra;
    if (getuid() == 0)
        extra << u"--no-sandbox"_s;
    QProcess first;
    // Chromium's own complaints about the virtual display are not the benchmark's output.
    first.setStandardOutputFile(QProcess::nullDevice());
    first.setStandardErrorFile(QProcess::nullDevice());
    first.start(chromium, common + extra);
    first.waitForStarted();
    QTest::qWait(3000);
    for (int i = 1; i < windows; ++i) { // each later start hands its window to the first and ends
        QProcess more;
        more.setStandardOutputFile(QProcess::nullDevice());
        more.setStandardErrorFile(QProcess::nullDevice());
        more.start(chromium, common + extra);
        more.waitForFinished(30000);
    }
    const qint64 pid = first.processId();
    const Tree tree = SettledTree([pid] { return QList<qint64>{pid}; });
    first.terminate();
    if (!first.waitForFinished(10000))
        first.kill();
    return tree;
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
        u"vela.slide.debug=true\nparlo.relay.debug=true\nvela.navbar.debug=true\nvela.login.debug=true"_s);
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
    row("login panel", SettledTree(pid));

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
    row("signed in", SettledTree(pid));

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
    const Tree toured = SettledTree(pid);
    row("after every view", toured);

    const QString chromium = QStandardPaths::findExecutable(u"chromium"_s);
    if (chromium.isEmpty()) {
        out << "Chromium is not installed: no comparison (apt-get install chromium)\n";
        return 0;
    }
    const QUrl banner(w.site + u"/api/nubo/ad1.htm"_s);
    for (int windows : {1, 5}) {
        const Tree c = Chromium(chromium, banner, windows);
        out << "Chromium, " << windows << " --app window(s) on the banner page | "
            << QString::number(c.pssMb, 'f', 1) << " | " << c.processes << " | ratio after every view "
            << QString::number(toured.pssMb / c.pssMb, 'f', 2) << '\n';
        out.flush();
    }
    return 0;
}
