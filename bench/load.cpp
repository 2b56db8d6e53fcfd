// What many computers cost one shared PostgreSQL server. Each simulated computer signs in once (with
// its remember-me token, as an automatic sign-in does), starts its session, loads screen 1 and then
// idles as Vela and Parlo do: Vela's connection stays open and quiet, Parlo's checks go out at
// their intervals. Both programs' own store code runs, on a few threads, with a connection per
// program and computer as the programs keep them. The benchmark starts its own cluster (initdb,
// pg_ctl) and its own PgBouncer in a temporary folder on free loopback ports, and ends them.
// Run: build/bench/bench_load [--computers 100,500,1000,2000] [--window S] [--settle S]
//                             [--threads T] [--pool P] [--modes direct,pgbouncer] [--idle now|before]
// --idle before runs the companion's checks as they were before they were combined into one poll.
#include "Admin.h"
#include "OnlineTime.h"
#include "RelayChecks.h"
#include "RelayWindow.h"
#include "datastore/Accounts.h"
#include "datastore/DataStore.h"
#include "datastore/Schema.h"
#include "desktop/ScreenWindow.h"
#include "files/TokenFile.h"
#include "login/SignIn.h"
#include "shell/SessionWork.h"
#include "support/LocalServers.h"
#include "support/PgBouncer.h"
#include "values/Numbers.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <latch>
#include <memory>
#include <queue>
#include <thread>
#include <unistd.h>

using namespace Qt::StringLiterals;
using vela::ConnectionSettings;
using vela::DataStore;
using vela::DataStoreError;

namespace {

using Clock = std::chrono::steady_clock;

// Each seeded account has this many apps on screen 1, and each sign-in loads them.
constexpr int AppsOnScreen1 = 10;

// ---- the machine's processes ---------------------------------------------------------------

// Fields of /proc/<pid>/stat after the command's name (which may hold spaces): field 3 is the
// first of them.
QList<QByteArray> StatFields(pid_t pid)
{
    // A process that ended or cannot be read gives an empty list, which callers treat as no data.
    QFile f(u"/proc/%1/stat"_s.arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray line = f.readAll();
    // The last ')' is used because the command name itself may hold one; mid(close + 2) skips ")
    // ", so index 0 is field 3 and index 1 is field 4, the parent pid.
    const qsizetype close = line.lastIndexOf(')');
    return close < 0 ? QList<QByteArray>() : line.mid(close + 2).split(' ');
}

// Scans every numeric entry of /proc and keeps the direct children of parent; entries that vanish
// meanwhile give no fields and are skipped.
QList<pid_t> ChildrenOf(pid_t parent)
{
    QList<pid_t> out;
    const QStringList entries = QDir(u"/proc"_s).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& e : entries) {
        bool number = false;
        const pid_t pid = pid_t(e.toInt(&number));
        if (!number)
            continue;
        const QList<QByteArray> fields = StatFields(pid);
        if (fields.size() > 1 && fields.at(1).toInt() == parent)
            out << pid;
    }
    return out;
}

// CPU seconds of a server: the process, the children it waited for, and those alive now.
double CpuSeconds(pid_t root)
{
    // Clock ticks per second, used to turn the tick counts into seconds.
    const double tick = double(::sysconf(_SC_CLK_TCK));
    const QList<QByteArray> own = StatFields(root);
    // Index 14 must exist, so fewer than 15 fields gives 0.
    if (own.size() < 15)
        return 0;
    // utime, stime, cutime, cstime are fields 14-17: 11-14 here.
    double ticks =
        own.at(11).toDouble() + own.at(12).toDouble() + own.at(13).toDouble() + own.at(14).toDouble();
    // Live children add only their own user and system time; children already waited for sit in
    // the root's cutime and cstime, so a child that ends between two samples stays counted.
    for (pid_t child : ChildrenOf(root)) {
        const QList<QByteArray> f = StatFields(child);
        if (f.size() > 12)
            ticks += f.at(11).toDouble() + f.at(12).toDouble();
    }
    // 250 ticks at 100 ticks per second gives 2.5 s.
    return ticks / tick;
}

// Proportional set size of a server and its children, in megabytes.
double MemoryMb(pid_t root)
{
    // Proportional set sizes divide shared pages among their sharers, so summing them over the
    // server and its direct children counts shared memory once; unreadable processes are skipped.
    double kb = 0;
    QList<pid_t> all = ChildrenOf(root);
    all.prepend(root);
    for (pid_t pid : std::as_const(all)) {
        QFile f(u"/proc/%1/smaps_rollup"_s.arg(pid));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray& line : f.readAll().split('\n'))
            if (line.startsWith("Pss:"))
                kb += line.mid(4).trimmed().split(' ').constFirst().toDouble();
    }
    return kb / 1024;
}

// Reads MemAvailable in kB and returns megabytes; 0 when it is missing, which makes every direct
// run below be skipped for want of memory.
double AvailableMemoryMb()
{
    QFile f(u"/proc/meminfo"_s);
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("MemAvailable:"))
            return line.mid(13).trimmed().split(' ').constFirst().toDouble() / 1024;
    return 0;
}

// ---- the benchmark's own PostgreSQL cluster ------------------------------------------------

// The server started here, which an interrupted or crashed run shuts down on its way out (the
// pooler ends by itself with the program).
std::atomic<pid_t> g_server{0};

// After asking the server to shut down, the default handler is restored and the signal raised
// again, so the program still ends as that signal normally ends it.
void StopServerAndLeave(int signal)
{
    if (const pid_t server = g_server.load())
        ::kill(server, SIGINT); // PostgreSQL's fast shutdown
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

QString PostgresBin()
{
    // Picks the highest-numbered version folder; comparing as numbers puts 16 after 9.6. No
    // folders gives an empty path, which start treats as not installed.
    QStringList versions = QDir(u"/usr/lib/postgresql"_s).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    std::sort(versions.begin(), versions.end(),
              [](const QString& a, const QString& b) { return a.toDouble() < b.toDouble(); });
    return versions.isEmpty() ? QString() : u"/usr/lib/postgresql/%1/bin"_s.arg(versions.constLast());
}

class Cluster
{
public:
    // The server is stopped before the temporary folder member removes its data.
    ~Cluster() { stop(); }

    // Order matters: the password file must exist and belong to the unprivileged user before
    // initdb reads it, and the configuration must be appended before pg_ctl starts the server.
    bool start(int maxConnections, QString* error)
    {
        m_bin = PostgresBin();
        if (m_bin.isEmpty() || !m_dir.isValid()) {
            *error = u"Debian's PostgreSQL server (package postgresql) is not installed"_s;
            return false;
        }
        m_user = vela::test::UnprivilegedUser();
        // The password is two random 64-bit values in hexadecimal; its file is readable only by
        // its owner and removed once initdb has read it.
        m_password = QString::fromLatin1(QByteArray::number(QRandomGenerator::system()->generate64(), 16) +
                                         QByteArray::number(QRandomGenerator::system()->generate64(), 16));
        const QString pwfile = m_dir.filePath(u"password"_s);
        {
            QFile f(pwfile);
            if (!f.open(QIODevice::WriteOnly))
                return fail(error, u"cannot write "_s + pwfile);
            f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            f.write(m_password.toLatin1() + '\n');
        }
        // initdb and pg_ctl run as this user (the last argument of RunToEnd), so it must own the
        // folder and the password file.
        if (!m_user.handOver({m_dir.path(), pwfile}))
            return fail(error, u"cannot hand the cluster's folder to an unprivileged user"_s);
        const QString data = m_dir.filePath(u"data"_s);
        // Creates the cluster with a superuser named vela and password authentication; --no-sync
        // skips flushing to disk, which only speeds up creating it.
        if (vela::test::RunToEnd(m_bin + u"/initdb"_s,
                                 {u"-D"_s, data, u"-U"_s, u"vela"_s, u"--auth=scram-sha-256"_s,
                                  u"--pwfile="_s + pwfile, u"-E"_s, u"UTF8"_s, u"--locale=C.UTF-8"_s,
                                  u"--no-sync"_s},
                                 m_dir.filePath(u"initdb.log"_s), m_user) != 0)
            return fail(error, u"initdb failed; see "_s + m_dir.filePath(u"initdb.log"_s));
        QFile::remove(pwfile);
        m_port = vela::test::FreeLoopbackPort();
        QFile conf(data + u"/postgresql.conf"_s);
        if (!conf.open(QIODevice::Append))
            return fail(error, u"cannot write postgresql.conf"_s);
        // Lines appended at the end override earlier ones in postgresql.conf; an empty socket
        // directory list leaves TCP on loopback as the only way in.
        conf.write("\nlisten_addresses = '127.0.0.1'\nport = " + QByteArray::number(m_port) +
                   "\nunix_socket_directories = ''\nmax_connections = " + QByteArray::number(maxConnections) +
                   "\n");
        conf.close();
        const QString log = m_dir.filePath(u"server.log"_s);
        // -w makes pg_ctl wait, for up to 120 s, until the server accepts connections.
        if (vela::test::RunToEnd(m_bin + u"/pg_ctl"_s,
                                 {u"-D"_s, data, u"-l"_s, log, u"-w"_s, u"-t"_s, u"120"_s, u"start"_s},
                                 m_dir.filePath(u"pg_ctl.log"_s), m_user) != 0)
            return fail(error, u"the server did not start; see "_s + log);
        // Marked running before the pid is read, so stop still shuts the server down if the pid
        // file cannot be read.
        m_running = true;
        QFile pidFile(data + u"/postmaster.pid"_s);
        // The first line of postmaster.pid is the server's pid; if it cannot be read, m_pid and
        // g_server stay 0 and the signal handler sends nothing.
        if (pidFile.open(QIODevice::ReadOnly))
            m_pid = pid_t(pidFile.readLine().trimmed().toInt());
        g_server = m_pid;
        return true;
    }

    // Stopping twice does nothing; g_server is cleared first so a signal during the stop sends no
    // second shutdown.
    void stop()
    {
        if (!m_running)
            return;
        m_running = false;
        g_server = 0;
        vela::test::RunToEnd(m_bin + u"/pg_ctl"_s,
                             {u"-D"_s, m_dir.filePath(u"data"_s), u"-m"_s, u"fast"_s, u"-w"_s, u"stop"_s},
                             m_dir.filePath(u"pg_ctl-stop.log"_s), m_user);
    }

    // The built-in postgres database, as the cluster's superuser.
    ConnectionSettings settings() const
    {
        ConnectionSettings s;
        s.kind = ConnectionSettings::Kind::PostgreSQL;
        s.host = u"127.0.0.1"_s;
        s.port = m_port;
        s.database = u"postgres"_s;
        s.user = u"vela"_s;
        s.password = m_password;
        return s;
    }
    pid_t pid() const { return m_pid; }
    // The name of the bin folder's parent: /usr/lib/postgresql/16/bin gives "16".
    QString version() const { return QDir::cleanPath(m_bin + u"/.."_s).section(u'/', -1); }

private:
    bool fail(QString* error, const QString& why)
    {
        *error = why;
        return false;
    }

    // The folder and everything in it are removed when the Cluster is destroyed, after the
    // destructor's stop.
    QTemporaryDir m_dir{QDir::tempPath() + u"/vela-load-XXXXXX"_s};
    QString m_bin;
    vela::test::RunAs m_user;
    QString m_password;
    quint16 m_port = 0;
    pid_t m_pid = 0;
    bool m_running = false;
};

// ---- the accounts, seeded once -----------------------------------------------------------

struct World
{
    // One subfolder per computer index, holding that computer's token.
    QTemporaryDir computers{QDir::tempPath() + u"/vela-load-computers-XXXXXX"_s};
    QStringList accounts;
    QString today = QDate::currentDate().toString(u"yyyy-MM-dd"_s);

    QString root(int i) const { return computers.filePath(QString::number(i)); }
};

// The catalogue, the operators' tip and message, and count accounts that each have AppsOnScreen1
// apps on screen 1 and a remember-me token on their computer. The first account is registered as
// the client registers one; the others are copies of its row (a password hash each would take
// minutes).
bool Seed(DataStore& store, World& world, int count, QTextStream& out)
{
    try {
        vela::admin::InitDatabase(store);
        QString ids;
        store.InTransaction([&] {
            DataStore::Batch batch(store);
            // Forty apps in one batch and one transaction; the first AppsOnScreen1 of them make
            // screen 1's id list.
            for (int k = 1; k <= 40; ++k) {
                const QString id = QString::number(10000 + k);
                batch.InsertRow(u"app", {{u"appid"_s, id},
                                         {u"appname"_s, u"应用%1"_s.arg(k)},
                                         {u"applogo"_s, u"http://127.0.0.1:9/logo/%1.png"_s.arg(k)},
                                         {u"appurl"_s, u"http://127.0.0.1:9/app/%1"_s.arg(k)},
                                         {u"appheight"_s, 600.0},
                                         {u"appwidth"_s, 800.0}});
                if (k <= AppsOnScreen1)
                    ids += id;
            }
            batch.UpdateFields(u"nubo", u"id", u"00000"_s,
                               {{u"topis"_s, u"周末活动开始啦"_s},
                                {u"topisurl"_s, u"http://127.0.0.1:9/tip"_s},
                                {u"rightfootname"_s, u"V+团队"_s},
                                {u"rightfootbiaoti"_s, u"新版本"_s},
                                {u"rightfootneirong"_s, u"快来看看新版本。"_s},
                                {u"rightfooturl"_s, u"http://127.0.0.1:9/new"_s}});
            batch.send();
        });
        // Only this account goes through the client's registration; the others copy its row.
        const QString first =
            vela::accounts::RegisterAccount(store, u"123456"_s, u"机器"_s, u"http://127.0.0.1:9"_s);
        QStringList fields;
        for (const vela::FieldDef& f : vela::FindTable(u"user")->fields)
            fields << f.name;
        // Every field of the first account's user row, in the order of fields, so row.at(f)
        // belongs to fields.at(f).
        const QStringList row = store.LookupFields(u"user", u"username", first, fields);
        for (int i = 0; i < count; ++i)
            world.accounts << (i == 0 ? first : QString::number(20000 + i));
        // Rows go in transactions of 500 accounts: a count of 1200 gives 0 to 499, 500 to 999 and
        // 1000 to 1199.
        for (int from = 0; from < count; from += 500) {
            store.InTransaction([&] {
                DataStore::Batch batch(store);
                for (int i = from; i < std::min(count, from + 500); ++i) {
                    const QString& account = world.accounts.at(i);
                    // Copies get their user and userapp rows inserted here, with the username
                    // replaced and empty values left out; account 0 keeps the rows its
                    // registration made.
                    if (i > 0) {
                        vela::FieldValues copy;
                        for (qsizetype f = 0; f < fields.size(); ++f)
                            if (!row.at(f).isEmpty())
                                copy.append(
                                    {fields.at(f), fields.at(f) == u"username"_s ? account : row.at(f)});
                        batch.InsertRow(u"user", copy);
                        batch.InsertRow(u"userapp", {{u"username"_s, account}});
                    }
                    // Every account, the first included, gets screen 1's ids and the matching
                    // count.
                    batch.UpdateFields(u"userapp", u"username", account, {{vela::AppIdsField(1), ids}});
                    batch.UpdateFields(u"user", u"username", account,
                                       {{vela::AppCountField(1), double(AppsOnScreen1)}});
                }
                batch.send();
            });
        }
        // Each account gets its own token, saved in its computer's folder, as the automatic
        // sign-in expects.
        for (int i = 0; i < count; ++i) {
            const QString token = vela::accounts::IssueToken(store, world.accounts.at(i));
            vela::accounts::SaveToken(world.root(i), {world.accounts.at(i), token});
        }
    } catch (const DataStoreError& e) {
        out << "seeding failed: " << e.toText() << '\n';
        return false;
    }
    return true;
}

// ---- one simulated computer ---------------------------------------------------------------

struct Computer
{
    QString root;
    QString account;
    // Vela's and Parlo's connections, each kept open as the programs keep them.
    std::unique_ptr<DataStore> vela;
    std::unique_ptr<DataStore> parlo;
    // The first poll also reads the thresholds and sets this, so later polls leave them out.
    bool thresholdsRead = false;
};

// What a computer does from its start to screen 1: the automatic sign-in with the token kept on
// this computer, the session's start (online count, the account's row, the day's award), screen 1's
// apps, and Parlo's check of the relayed login.
void SignIn(Computer& c, const QString& today)
{
    // An empty account name means the token did not open it; that becomes an error counted with
    // the sign-in failures.
    const QString account = vela::signin::Verify(*c.vela, c.root, c.account, QString(), true);
    if (account.isEmpty())
        throw DataStoreError(DataStoreError::BadRequest, u"the token did not open "_s + c.account);
    vela::signin::RememberThisComputer(*c.vela, c.root, account);
    const vela::session::SessionRow row = vela::session::ReadSessionRow(*c.vela, account);
    // Errors carried in the session row are thrown, so they count as failed sign-ins too.
    if (row.onlineError)
        throw *row.onlineError;
    if (row.rowError)
        throw *row.rowError;
    // The daily award is stored only when the row's third value is not today.
    if (row.row->at(2) != today)
        vela::session::StoreDailyAward(*c.vela, account, today);
    vela::ScreenWindow::FindApps(*c.vela, account, 1, 0);
    parlo::checks::StoredLoginProof(*c.parlo, account);
}

// Parlo's checks of an idle signed-in computer, each at its timer's interval.
struct IdleCheck
{
    const char* name;
    int intervalMs;
    void (*run)(Computer&);
};

// What Parlo does now: one poll every five seconds (the thresholds with the first), and the level
// raised only when the points reach the next threshold, which an idle computer's never do.
const std::vector<IdleCheck>& IdleChecks()
{
    // Built once on first use; this set has a single check.
    static const std::vector<IdleCheck> checks = {
        {"messages, account and balances", parlo::RelayWindow::PollIntervalMs,
         [](Computer& c) {
             parlo::checks::Poll(*c.parlo, c.account, !c.thresholdsRead);
             c.thresholdsRead = true;
         }},
    };
    return checks;
}

// What Parlo did before its checks were combined, statement for statement, for comparison
// (--idle before): the two pollers every five seconds and the level check every second.
const std::vector<IdleCheck>& EarlierIdleChecks()
{
    // Three checks: two at the poll interval and the level check at the online interval.
    static const std::vector<IdleCheck> checks = {
        {"messages to everybody", parlo::RelayWindow::PollIntervalMs,
         [](Computer& c) {
             c.parlo->LookupFields(u"nubo", u"id", QString::fromUtf16(vela::SettingsRowId),
                                   {u"topis"_s, u"topisurl"_s, u"rightfootbiaoti"_s, u"rightfooturl"_s,
                                    u"rightfootname"_s, u"rightfootneirong"_s});
         }},
        {"message to the account", parlo::RelayWindow::PollIntervalMs,
         [](Computer& c) {
             c.parlo->LookupFields(u"user", u"username", c.account,
                                   {u"userrightfootbiaoti"_s, u"userrightfooturl"_s, u"userrightfootname"_s,
                                    u"userrightfootneirong"_s});
         }},
        {"level", parlo::RelayWindow::OnlineIntervalMs,
         [](Computer& c) {
             const QStringList row = c.parlo->LookupFields(u"user", u"username", c.account,
                                                           {u"userlevel"_s, u"userjifen"_s, u"userebi"_s});
             // Only levels from 1 to just below MaxLevel look up the next threshold: level 3 reads
             // dianshu4.
             const int level = int(vela::NumericValue(row.at(0)));
             if (level >= 1 && level < parlo::OnlineTime::MaxLevel)
                 c.parlo->LookupFieldOrEmpty(u"nubo", u"id", QString::fromUtf16(vela::SettingsRowId),
                                             QString(u"dianshu"_s + QString::number(level + 1)));
         }},
    };
    return checks;
}

// Set by --idle before and read through Checks, so both the schedule and the printed list follow
// it.
bool EarlierChecks = false;

const std::vector<IdleCheck>& Checks()
{
    return EarlierChecks ? EarlierIdleChecks() : IdleChecks();
}

// ---- one run: N computers, with or without the pooler -----------------------------------

struct Options
{
    // Defaults, replaced by whatever the command line gives.
    QList<int> computers = {100, 500, 1000, 2000};
    int windowSeconds = 30;
    int settleSeconds = 10;
    int threads = 16;
    int poolSize = 10;
    bool direct = true;
    bool pooled = true;
};

struct Result
{
    int computers = 0;
    bool pooled = false;
    QString skipped;
    // Statements per second over the window, divided by the number of computers.
    double statementsPerSecond = 0; // per computer
    double roundTripsPerMinute = 0; // per computer
    int serverConnections = 0;
    double serverCpuPerMinute = 0;
    double poolerCpuPerMinute = 0;
    double p50 = 0, p99 = 0; // ms
    // Only checks due inside the measured window count.
    double onTime = 0;       // share of checks that went out within 100 ms of their tick
    double signInP50 = 0, signInP99 = 0;
    double signInSeconds = 0;
    double serverMemoryMb = 0;
    int errors = 0;
};

// Reorders v in place; the index p times the size is capped at the last element, so 200 values at
// 0.99 give index 198. Values are nanoseconds and the result is milliseconds.
double Percentile(std::vector<qint64>& v, double p)
{
    if (v.empty())
        return 0;
    const size_t i = std::min(v.size() - 1, size_t(p * double(v.size())));
    std::nth_element(v.begin(), v.begin() + qsizetype(i), v.end());
    return double(v[i]) / 1e6;
}

// A Qt connection of its own counts the server's client backends other than itself; -1 when it
// cannot connect or query.
int ServerConnections(const ConnectionSettings& server)
{
    int n = -1;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QPSQL"_s, u"load-monitor"_s);
        db.setHostName(server.host);
        db.setPort(server.port);
        db.setDatabaseName(server.database);
        db.setUserName(server.user);
        db.setPassword(server.password);
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec(u"SELECT count(*) FROM pg_stat_activity WHERE backend_type = 'client backend' "
                       u"AND pid <> pg_backend_pid()"_s) &&
                q.next())
                n = q.value(0).toInt();
        }
        // The handle leaves its block before removeDatabase, as Qt requires that no copy of the
        // connection is still in use.
        db.close();
    }
    QSqlDatabase::removeDatabase(u"load-monitor"_s);
    return n;
}

Result RunOnce(const World& world, const Cluster& cluster, const vela::test::PgBouncer* pooler, int count,
               const Options& options)
{
    Result result;
    result.computers = count;
    result.pooled = pooler != nullptr;
    ConnectionSettings settings = cluster.settings();
    // Pooled runs differ only in the port: every store connects to the pooler instead of the
    // server.
    if (pooler)
        settings.port = pooler->port();

    // Two stores per computer, one for each program, so a direct run holds two server connections
    // per computer.
    std::vector<Computer> computers(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        computers[size_t(i)].root = world.root(i);
        computers[size_t(i)].account = world.accounts.at(i);
        computers[size_t(i)].vela = std::make_unique<DataStore>(settings);
        computers[size_t(i)].parlo = std::make_unique<DataStore>(settings);
    }
    // No more threads than computers.
    const int threads = std::min(options.threads, count);
    std::atomic<bool> measuring{false};
    std::atomic<int> errors{0};
    // One vector per thread, each written only by its own thread, so no lock is needed; they are
    // merged after the threads end.
    std::vector<std::vector<qint64>> latencies(static_cast<size_t>(threads));
    std::vector<std::vector<qint64>> signIns(static_cast<size_t>(threads));
    std::vector<qint64> checksDue(static_cast<size_t>(threads), 0),
        checksOnTime(static_cast<size_t>(threads), 0);
    for (int i = 0; i < count; ++i) {
        // Computer i belongs to thread i % threads, the same split each worker makes into mine.
        const size_t t = size_t(i % threads);
        // Round trips are recorded only while measuring is set, so sign-in and settling are left
        // out.
        const auto observe = [&measuring, &latencies, t](qint64 ns) {
            if (measuring.load(std::memory_order_relaxed))
                latencies[t].push_back(ns);
        };
        computers[size_t(i)].vela->setRoundTripObserver(observe);
        computers[size_t(i)].parlo->setRoundTripObserver(observe);
    }

    // Each worker counts signedIn down after its sign-ins; idleGo is released once by the main
    // thread, so all idling starts from one moment.
    std::latch signedIn(threads);
    std::atomic<qint64> idleStartNs{0};
    std::latch idleGo(1);
    const Clock::time_point epoch = Clock::now();
    const auto nowNs = [epoch] {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - epoch).count();
    };
    const qint64 settleNs = qint64(options.settleSeconds) * 1'000'000'000;
    const qint64 windowNs = qint64(options.windowSeconds) * 1'000'000'000;

    QList<QThread*> workers;
    for (int t = 0; t < threads; ++t) {
        // Each worker signs its computers in one after another, then runs their checks from a
        // single schedule until the window ends.
        workers << QThread::create([&, t] {
            std::vector<int> mine;
            for (int i = t; i < count; i += threads)
                mine.push_back(i);
            for (int i : mine) {
                const qint64 started = nowNs();
                try {
                    SignIn(computers[size_t(i)], world.today);
                } catch (const DataStoreError& e) {
                    // Every error is counted, but only the first three are printed.
                    if (errors++ < 3)
                        qWarning("sign-in of %s: %s", qPrintable(computers[size_t(i)].account), e.what());
                }
                // A sign-in's time is recorded even when it failed.
                signIns[size_t(t)].push_back(nowNs() - started);
            }
            signedIn.count_down();
            idleGo.wait();
            const qint64 idleStart = idleStartNs.load();
            const qint64 windowStart = idleStart + settleNs;
            const qint64 end = windowStart + windowNs;
            // Every check of every computer at its interval, from a phase of its own.
            struct Due
            {
                qint64 at;
                int computer;
                size_t check;
                bool operator>(const Due& o) const { return at > o.at; }
            };
            // A min-heap on the due time, so the earliest check is always next.
            std::priority_queue<Due, std::vector<Due>, std::greater<>> due;
            // A fixed seed per thread gives the same phases on every run.
            QRandomGenerator random(quint32(t + 1));
            for (int i : mine)
                for (size_t k = 0; k < Checks().size(); ++k)
                    due.push({idleStart + qint64(random.bounded(Checks()[k].intervalMs)) * 1'000'000, i, k});
            // The worker stops once the next check falls after the window's end.
            while (!due.empty() && due.top().at < end) {
                Due next = due.top();
                due.pop();
                const qint64 wait = next.at - nowNs();
                if (wait > 0)
                    std::this_thread::sleep_for(std::chrono::nanoseconds(wait));
                const qint64 started = nowNs();
                const IdleCheck& check = Checks()[next.check];
                try {
                    check.run(computers[size_t(next.computer)]);
                } catch (const DataStoreError& e) {
                    if (errors++ < 3)
                        qWarning("%s check: %s", check.name, e.what());
                }
                // A check due inside the window counts as on time if it started less than 100 ms
                // after its tick.
                if (next.at >= windowStart) {
                    ++checksDue[size_t(t)];
                    if (started - next.at < 100'000'000)
                        ++checksOnTime[size_t(t)];
                }
                // As in Parlo, a tick that comes while its check still waits starts nothing.
                const qint64 interval = qint64(check.intervalMs) * 1'000'000;
                // Ticks that passed while the check ran are skipped: with a 1 s interval, a tick
                // at 10 s and a check ending at 12.5 s, the next tick is 12 s and runs at once,
                // while 11 s is dropped.
                next.at += interval;
                while (next.at + interval <= nowNs())
                    next.at += interval;
                due.push(next);
            }
            // Each store keeps a connection per thread, so the worker gives its stores'
            // connections back before the thread ends.
            for (int i : mine) {
                computers[size_t(i)].vela->ReleaseThreadConnection();
                computers[size_t(i)].parlo->ReleaseThreadConnection();
            }
        });
    }
    // Time from starting the workers until every computer has signed in.
    QElapsedTimer rampClock;
    rampClock.start();
    for (QThread* w : std::as_const(workers))
        w->start();
    signedIn.wait();
    result.signInSeconds = double(rampClock.elapsed()) / 1000;
    // Stored before the latch opens, so every worker reads the same start after its wait.
    idleStartNs = nowNs();
    idleGo.count_down();

    // Totals over every store; read from the main thread while the workers run.
    const auto sumCounts = [&computers] {
        std::pair<quint64, quint64> sum{0, 0};
        for (const Computer& c : computers) {
            sum.first += c.vela->StatementCount() + c.parlo->StatementCount();
            sum.second += c.vela->RoundTripCount() + c.parlo->RoundTripCount();
        }
        return sum;
    };
    const auto sleepUntil = [&](qint64 at) {
        const qint64 wait = at - nowNs();
        if (wait > 0)
            std::this_thread::sleep_for(std::chrono::nanoseconds(wait));
    };
    // Settling passes before the baseline CPU and counters are taken.
    sleepUntil(idleStartNs + settleNs);
    const double serverCpu0 = CpuSeconds(cluster.pid());
    const double poolerCpu0 = pooler ? CpuSeconds(pooler->pid()) : 0;
    const auto counts0 = sumCounts();
    const qint64 window0 = nowNs();
    measuring = true;
    sleepUntil(idleStartNs + settleNs + windowNs / 2);
    // Halfway through the window the server's client connections are counted, directly on the
    // server even in pooled runs.
    result.serverConnections = ServerConnections(cluster.settings());
    sleepUntil(idleStartNs + settleNs + windowNs);
    measuring = false;
    // Seconds actually elapsed, which can exceed the window if a sleep overran.
    const double seconds = double(nowNs() - window0) / 1e9;
    const auto counts1 = sumCounts();
    // Scaled to a minute: 3 s of CPU over a 30 s window gives 6 s/min.
    result.serverCpuPerMinute = (CpuSeconds(cluster.pid()) - serverCpu0) / seconds * 60;
    result.poolerCpuPerMinute = pooler ? (CpuSeconds(pooler->pid()) - poolerCpu0) / seconds * 60 : 0;
    result.serverMemoryMb = MemoryMb(cluster.pid());
    result.statementsPerSecond = double(counts1.first - counts0.first) / seconds / count;
    result.roundTripsPerMinute = double(counts1.second - counts0.second) / seconds * 60 / count;

    // The workers end by themselves once their schedules reach the window's end.
    for (QThread* w : std::as_const(workers)) {
        w->wait();
        delete w;
    }
    std::vector<qint64> all, signInAll;
    qint64 dueCount = 0, onTime = 0;
    for (int t = 0; t < threads; ++t) {
        all.insert(all.end(), latencies[size_t(t)].begin(), latencies[size_t(t)].end());
        signInAll.insert(signInAll.end(), signIns[size_t(t)].begin(), signIns[size_t(t)].end());
        dueCount += checksDue[size_t(t)];
        onTime += checksOnTime[size_t(t)];
    }
    result.p50 = Percentile(all, 0.50);
    result.p99 = Percentile(all, 0.99);
    result.signInP50 = Percentile(signInAll, 0.50);
    result.signInP99 = Percentile(signInAll, 0.99);
    // No checks in the window gives 0 rather than a division by zero.
    result.onTime = dueCount ? double(onTime) / double(dueCount) : 0;
    result.errors = errors;
    return result;
}

QString Row(const Result& r)
{
    const QString mode = r.pooled ? u"PgBouncer"_s : u"direct"_s;
    // A skipped run gets a short row with the reason.
    if (!r.skipped.isEmpty())
        return u"| %1 | %2 | not run: %3 |"_s.arg(r.computers).arg(mode, r.skipped);
    return u"| %1 | %2 | %3 | %4 | %5 | %6 | %7 | %8 / %9 | %10% | %11 | %12 s, %13 / %14 ms |"_s
               .arg(r.computers)
               .arg(mode)
               .arg(r.statementsPerSecond, 0, 'f', 3)
               .arg(r.roundTripsPerMinute, 0, 'f', 1)
               .arg(r.serverConnections)
               .arg(r.serverCpuPerMinute, 0, 'f', 1)
               .arg(r.pooled ? QString::number(r.poolerCpuPerMinute, 'f', 1) : u"-"_s)
               .arg(r.p50, 0, 'f', 2)
               .arg(r.p99, 0, 'f', 2)
               .arg(r.onTime * 100, 0, 'f', 1)
               .arg(r.serverMemoryMb, 0, 'f', 0)
               .arg(r.signInSeconds, 0, 'f', 1)
               .arg(r.signInP50, 0, 'f', 1)
               .arg(r.signInP99, 0, 'f', 1) +
           (r.errors ? u" %1 errors"_s.arg(r.errors) : QString());
}

bool ParseOptions(const QStringList& args, Options& o, QTextStream& err)
{
    // Every option takes the next argument as its value, which the ++i at the end skips; a missing
    // value is empty and fails to parse.
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString& a = args.at(i);
        const QString value = args.value(i + 1);
        bool ok = true;
        if (a == u"--computers"_s) {
            o.computers.clear();
            for (const QString& n : value.split(u',', Qt::SkipEmptyParts))
                o.computers << n.toInt(&ok);
        } else if (a == u"--window"_s) {
            o.windowSeconds = value.toInt(&ok);
        } else if (a == u"--settle"_s) {
            o.settleSeconds = value.toInt(&ok);
        } else if (a == u"--threads"_s) {
            o.threads = value.toInt(&ok);
        } else if (a == u"--pool"_s) {
            o.poolSize = value.toInt(&ok);
        } else if (a == u"--idle"_s) {
            // Any value other than now or before is refused.
            ok = value == u"now"_s || value == u"before"_s;
            EarlierChecks = value == u"before"_s;
        } else if (a == u"--modes"_s) {
            // A list naming neither mode turns both runs off.
            o.direct = value.split(u',').contains(u"direct"_s);
            o.pooled = value.split(u',').contains(u"pgbouncer"_s);
        } else {
            err << "unknown option " << a << '\n';
            return false;
        }
        // Checked after every option, so a bad value is named by the option that set it.
        if (!ok || o.threads < 1 || o.poolSize < 1 || o.windowSeconds < 1) {
            err << "bad value for " << a << '\n';
            return false;
        }
        ++i;
    }
    // Sorting makes the last entry the largest count; an empty list or a count below 1 is refused.
    std::sort(o.computers.begin(), o.computers.end());
    return !o.computers.isEmpty() && o.computers.constFirst() > 0;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    // On these signals the server started here is shut down before the program ends.
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGABRT, SIGSEGV})
        std::signal(signal, StopServerAndLeave);
    QTextStream out(stdout);
    QTextStream err(stderr);
    Options options;
    if (!ParseOptions(app.arguments(), options, err)) {
        err << "usage: bench_load [--computers 100,500,1000,2000] [--window SECONDS] [--settle SECONDS] "
               "[--threads T] [--pool P] [--modes direct,pgbouncer] [--idle now|before]\n";
        return 2;
    }
    // The cluster, seeding and pooler are sized for the largest count; smaller runs use its first
    // accounts.
    const int most = options.computers.constLast();
    // Without the pooler program the pooled runs are dropped and the direct ones still run.
    if (options.pooled && vela::test::PgBouncerProgram().isEmpty()) {
        err << "pgbouncer is not installed (Debian's package pgbouncer): the runs through it are left out\n";
        options.pooled = false;
    }

    Cluster cluster;
    QString error;
    // Vela's and Parlo's connections of every computer, and a few of the benchmark's own.
    if (!cluster.start(2 * most + 20, &error)) {
        err << error << '\n';
        return 1;
    }
    World world;
    {
        // The largest count is seeded once; every run reuses those accounts and tokens.
        DataStore seeding(cluster.settings());
        if (!Seed(seeding, world, most, out))
            return 1;
        // Returns this thread's connection before the runs start.
        seeding.ReleaseThreadConnection();
    }
    std::unique_ptr<vela::test::PgBouncer> pooler;
    if (options.pooled) {
        vela::test::PgBouncer::Config config;
        const ConnectionSettings server = cluster.settings();
        config.serverHost = server.host;
        config.serverPort = server.port;
        config.user = server.user;
        config.password = server.password;
        config.poolSize = options.poolSize;
        // Clients sized as the server's connections, so the largest run fits through the pooler.
        config.maxClients = 2 * most + 20;
        pooler = std::make_unique<vela::test::PgBouncer>(config);
        if (!pooler->isRunning()) {
            err << pooler->error() << '\n';
            return 1;
        }
    }

    // Only the one-minute load average is printed.
    double loads[3] = {};
    ::getloadavg(loads, 3);
    out << "bench_load: " << QThread::idealThreadCount() << " cores (load average " << loads[0]
        << " at the start), PostgreSQL " << cluster.version() << " in a cluster of its own"
        << (pooler ? u", PgBouncer in transaction mode with %1 server connections"_s.arg(options.poolSize)
                   : QString())
        << "\nEach computer signs in with its token, starts its session, loads screen 1 (" << AppsOnScreen1
        << " apps) and idles: Vela's connection open and quiet, Parlo's checks at their intervals (";
    for (const IdleCheck& c : Checks())
        out << c.name << " every " << c.intervalMs << " ms" << (&c == &Checks().back() ? "" : ", ");
    out << ").\n"
        << options.threads << " threads run the computers. Measured per N and mode: " << options.windowSeconds
        << " s of idle after " << options.settleSeconds
        << " s of settling; latency is that of each round trip in that window, on time the share of checks "
           "sent within 100 ms of their tick.\n\n"
        << "| computers | to the server | statements/s per computer | round trips/min per computer | server "
           "connections | server CPU s/min | PgBouncer CPU s/min | latency p50 / p99 ms | on time | server "
           "memory MB | sign-in of all: time, p50 / p99 |\n"
        << "|---|---|---|---|---|---|---|---|---|---|---|\n";
    out.flush();

    // Server memory per connection, raised by each direct run that measures more.
    double backendMb = 3; // a guess until the first direct run has measured it
    for (int count : std::as_const(options.computers)) {
        // For each count the direct run comes before the pooled one, so the pooled run starts with
        // the estimate the direct run just updated.
        for (const bool pooled : {false, true}) {
            if ((pooled && !options.pooled) || (!pooled && !options.direct))
                continue;
            Result r;
            r.computers = count;
            r.pooled = pooled;
            // Two backends per computer: 1000 computers at 3 MB each need about 6000 MB, and the
            // run goes ahead only with that plus 2048 MB available.
            const double needMb = pooled ? 0 : 2.0 * count * backendMb;
            if (!pooled && needMb + 2048 > AvailableMemoryMb()) {
                r.skipped = u"%1 server processes would need about %2 MB, with %3 MB free"_s.arg(2 * count)
                                .arg(needMb, 0, 'f', 0)
                                .arg(AvailableMemoryMb(), 0, 'f', 0);
            } else {
                r = RunOnce(world, cluster, pooled ? pooler.get() : nullptr, count, options);
                // Memory per backend from this run's total divided by its connections, kept only
                // if larger than the estimate.
                if (!pooled && r.serverConnections > 0)
                    backendMb = std::max(backendMb, r.serverMemoryMb / r.serverConnections);
            }
            out << Row(r) << '\n';
            out.flush();
        }
    }
    // The pooler goes first, so its server connections end before the server shuts down.
    pooler.reset();
    cluster.stop();
    return 0;
}
