// Sign-in and screen-load round trips and times on PostgreSQL behind a loopback latency proxy,
// and the longest stall of the user-interface thread during a sign-in.
// Run: VELA_TEST_PG="$(scripts/start-postgres.sh)" build/bench/bench_speed   (see bench/README.md)
#include "datastore/Accounts.h"
#include "desktop/ScreenWindow.h"
#include "login/LoginPanel.h"
#include "support/ClientFixture.h"
#include "support/HttpFixture.h"
#include "support/LatencyProxy.h"

#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QLabel>
#include <QTest>
#include <QTextStream>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

// Late firings of a 5 ms timer on the user-interface thread: the longest gap beyond its interval.
class StallMeter final : public QObject
{
public:
    // Each firing records the time since the previous firing minus the 5 ms interval. For example,
    // a firing 42 ms after the last one records a 37 ms stall.
    StallMeter()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(5);
        connect(&m_timer, &QTimer::timeout, this,
                [this] { m_longest = qMax(m_longest, m_clock.restart() - 5); });
    }
    void start()
    {
        m_longest = 0;
        m_clock.start();
        m_timer.start();
    }
    // The gap since the last firing is counted too, so a stall still going on when the meter stops
    // is not lost.
    qint64 stop()
    {
        m_timer.stop();
        return qMax(m_longest, m_clock.elapsed() - 5);
    }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_longest = 0;
};

struct Run
{
    quint64 trips = 0;
    double ms = 0;
    qint64 stall = 0;
};

// Whether the session's background steps are done (a client without them is done when the
// sign-in returns).
template <typename S> bool started(S& shell)
{
    // Chosen at compile time: a shell type without sessionStarted() counts as started.
    if constexpr (requires { shell.sessionStarted(); })
        return shell.sessionStarted();
    else
        return true;
}

// Sorts its own copy. For an even count it takes the upper middle: four values give index 2, the
// third smallest. An empty list gives 0.
double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v.at(v.size() / 2);
}

} // namespace

// For each app count and each one-way delay (0 or 25 ms), five runs are made on a freshly dropped
// schema. One line of medians is printed per pair; the RTT column is twice the delay.
int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTextStream out(stdout);
    auto pg = vela::test::Postgres(u"bench"_s);
    // Without a PostgreSQL server the benchmark ends with exit code 2.
    if (!pg) {
        out << "VELA_TEST_PG is not set: start the server with scripts/start-postgres.sh first\n";
        return 2;
    }
    constexpr int runs = 5;
    out << "apps | RTT ms | sign-in round trips (later / first of day) | sign-in s (later) | "
           "screen-load round trips | screen load s | splash end -> login panel s | longest UI stall ms\n";
    out.flush();
    for (int apps : {0, 5, 20, 60}) {
        for (int delay : {0, 25}) {
            QList<double> signInMs, loadMs, panelMs, stalls;
            quint64 tripsLater = 0, tripsFirst = 0, tripsLoad = 0;
            for (int run = 0; run < runs; ++run) {
                vela::test::DropSchema(*pg);
                vela::test::DateServer dates;
                // The proxy starts with no delay, so seeding and the first restart are not slowed.
                // The chosen delay is set only just before the measured steps.
                vela::test::LatencyProxy proxy(pg->host, quint16(pg->port), 0);
                // The server's settings with the proxy's port, so the fixture's direct store and
                // the seeding store both go through the proxy.
                vela::ConnectionSettings through = *pg;
                through.port = proxy.port();
                vela::test::ClientFixture f(1366, 768, 40);
                f.direct = std::make_unique<vela::DataStore>(through);
                f.root.writeSettings("[database]\ndriver=postgresql\n[postgresql]\nhost=127.0.0.1\nport=" +
                                     QByteArray::number(proxy.port()) + "\nname=" + pg->database.toUtf8() +
                                     "\nuser=" + pg->user.toUtf8() + "\npassword=" + pg->password.toUtf8() +
                                     "\n[web]\nsite=http://127.0.0.1:9\ndateserver=" + dates.url() + "\n");
                {
                    // Scoped so that seed is destroyed before the client restarts.
                    vela::DataStore seed(through);
                    vela::admin::InitDatabase(seed);
                }
                f.restart();
                auto& store = f.store();
                QString ids;
                for (int i = 1; i <= apps; ++i) {
                    const QString id = QString::number(10000 + i);
                    store.InsertRow(u"app"_s, {{u"appid"_s, id},
                                               {u"appname"_s, QString(u"应用"_s + QString::number(i))}});
                    ids += id;
                }
                const QString account =
                    vela::accounts::RegisterAccount(store, u"123456"_s, QString(), u"http://x"_s);
                store.UpdateFields(u"userapp"_s, u"username"_s, account, {{u"appid1"_s, ids}});
                store.UpdateFields(u"user"_s, u"username"_s, account,
                                   {{u"useryingyongshu1"_s, double(apps)}});
                // Only run 0 leaves lastdate unset, making it the first sign-in of the day. Later
                // runs set lastdate to today. Run 0 feeds tripsFirst only; its time is kept out of
                // signInMs.
                const bool firstOfDay = run == 0;
                if (!firstOfDay)
                    store.UpdateFields(u"user"_s, u"username"_s, account,
                                       {{u"lastdate"_s, QDate::currentDate().toString(u"yyyy-MM-dd"_s)}});
                QDir().mkpath(f.root.file(u"res/pic/app/applogo"_s));
                for (int i = 1; i <= apps; ++i) {
                    QFile logo(f.root.file(u"res/pic/app/applogo/应用"_s + QString::number(i) + u".png"_s));
                    logo.open(QIODevice::WriteOnly);
                }
                // A fresh client: its connection opens while the splash would show.
                f.restart();
                f.shell->adFactory = [](QWidget* parent, const QUrl&) -> QWidget* {
                    return new QLabel(parent);
                };
                proxy.setDelay(delay);
                // The connection is opened and given 1500 ms beforehand, so panelMs measures only
                // building the navigation bar and the login panel.
                f.client->store().Connect();
                QTest::qWait(1500); // the splash shows for four seconds; the connection is open by its end
                QElapsedTimer clock;
                clock.start();
                f.shell->navbar();
                auto* panel = f.shell->loginPanel();
                panelMs << clock.elapsed();

                panel->accountBox->setText(account);
                panel->passwordBox->setText(u"123456"_s);
                StallMeter meter;
                // Round trips are counted at the proxy, not as statements.
                quint64 before = proxy.roundTrips();
                meter.start();
                clock.restart();
                panel->signInButton->click();
                auto* main = f.shell->screen(1);
                // The wait gives up after 60 s. Its result is checked only after the screen load,
                // so a failed sign-in still goes on to the load before the run ends with exit code
                // 1.
                const bool signedIn = QTest::qWaitFor(
                    [&] {
                        return f.client->IconCount[1] >= apps && f.client->isSignedIn() &&
                               started(*f.shell) && !main->loadingTimer()->isActive();
                    },
                    60000);
                const double signIn = clock.elapsed();
                stalls << meter.stop();
                (firstOfDay ? tripsFirst : tripsLater) = proxy.roundTrips() - before;
                if (!firstOfDay)
                    signInMs << signIn;

                // The same screen load again from scratch, on its own.
                f.client->IconCount[1] = 0;
                before = proxy.roundTrips();
                clock.restart();
                main->LoadScreenApps();
                const bool loaded = QTest::qWaitFor(
                    [&] { return f.client->IconCount[1] >= apps && !main->loadingTimer()->isActive(); },
                    60000);
                if (!signedIn || !loaded) {
                    out << "the sign-in or the screen load did not end\n";
                    return 1;
                }
                loadMs << clock.elapsed();
                // Overwritten on each run, so the printed value is the last run's.
                tripsLoad = proxy.roundTrips() - before;
                QTest::qWait(1200); // the companion relay's timeout passes before the next client
            }
            out << apps << " | " << delay * 2 << " | " << tripsLater << " / " << tripsFirst << " | "
                << QString::number(median(signInMs) / 1000, 'f', 3) << " | " << tripsLoad << " | "
                << QString::number(median(loadMs) / 1000, 'f', 3) << " | "
                << QString::number(median(panelMs) / 1000, 'f', 3) << " | " << median(stalls) << '\n';
            out.flush();
        }
    }
    return 0;
}
