// The client with its database a slow network away (PostgreSQL behind a delay proxy): the
// interface keeps its pace while an install and an exchange wait for the store, the window they
// concern shows that it waits, and pressing again meanwhile starts nothing.
#include "Admin.h"
#include "core/PendingAction.h"
#include "datastore/Accounts.h"
#include "desktop/ScreenWindow.h"
#include "points/PointsCentre.h"
#include "support/ClientFixture.h"
#include "support/LatencyProxy.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

// The interface thread's pace: the longest gap between the firings of a 5 ms timer.
class Pace final : public QObject
{
public:
    Pace()
    {
        // A precise 5 ms timer fires on the interface thread. Any event that blocks that thread
        // shows up as a longer gap between two firings.
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(5);
        // restart() returns the time since the previous firing and starts a new measurement, so
        // m_longest keeps the largest gap seen.
        connect(&m_timer, &QTimer::timeout, this, [this] { m_longest = qMax(m_longest, m_clock.restart()); });
        m_clock.start();
        m_timer.start();
    }
    // Also counts the time since the last firing, so a stall that is still going on when the test
    // reads the value is counted as well.
    qint64 longestGap() const { return qMax(m_longest, m_clock.elapsed()); }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_longest = 0;
};

// A round trip to the store takes 200 ms here; a thread that waited for one would stop that long.
constexpr int DelayEachWay = 100;
// Each direction is delayed by 100 ms, so one round trip takes 200 ms. The 150 ms limit is below
// that: any call that blocked the interface for a single round trip would exceed it.
constexpr qint64 KeepsPace = 150;

// Account 10001 signed in on a client whose store is PostgreSQL behind the proxy.
struct SlowDesk
{
    vela::ConnectionSettings pg;
    std::unique_ptr<vela::test::LatencyProxy> proxy;
    vela::test::ClientFixture f;
    QStringList toasts;

    bool start()
    {
        // Returns false when no PostgreSQL server is available, and the tests then skip.
        const auto server = vela::test::Postgres(u"slow"_s);
        if (!server)
            return false;
        pg = *server;
        vela::test::DropSchema(pg);
        // The proxy starts with no delay so that setup and the first settling of the apps run at
        // full speed. The 100 ms delay is switched on only at the very end of start().
        proxy = std::make_unique<vela::test::LatencyProxy>(pg.host, quint16(pg.port), 0);
        vela::ConnectionSettings through = pg;
        through.port = proxy->port();
        f.root.writeSettings("[database]\ndriver=postgresql\n[postgresql]\nhost=127.0.0.1\nport=" +
                             QByteArray::number(proxy->port()) + "\nname=" + pg.database.toUtf8() +
                             "\nuser=" + pg.user.toUtf8() + "\npassword=" + pg.password.toUtf8() +
                             "\n[web]\nsite=http://127.0.0.1:9\n");
        // The direct store also connects through the proxy's port, so the reads that stored()
        // makes after start() are slowed down too.
        f.direct = std::make_unique<vela::DataStore>(through);
        vela::admin::InitDatabase(*f.direct);
        for (int i = 1; i <= 3; ++i)
            f.direct->InsertRow(u"app"_s, {{u"appid"_s, QString::number(10000 + i)},
                                           {u"appname"_s, QString(u"应用"_s + QString::number(i))}});
        f.direct->InsertRow(u"user"_s,
                            {{u"username"_s, u"10001"_s}, {u"userjifen"_s, 100}, {u"userebi"_s, 5}});
        f.direct->InsertRow(u"userapp"_s, {{u"username"_s, u"10001"_s}});
        f.restart();
        f.client->setMessageSinks([this](const QString& t) { toasts << t; }, {});
        f.client->setCurrentAccount(u"10001"_s);
        f.client->setSignedIn(true);
        f.client->setCurrentScreen(1);
        f.client->setCoinBalance(u"5"_s);
        f.client->setPointsBalance(u"100"_s);
        // Ads are replaced by a factory that returns a bare QLabel.
        f.shell->adFactory = [](QWidget* parent, const QUrl&) -> QWidget* { return new QLabel(parent); };
        vela::ScreenWindow* main = f.shell->screen(1);
        // start() fails when the main screen's apps never settle.
        if (!vela::test::AppsSettled(main))
            return false;
        proxy->setDelay(DelayEachWay);
        return true;
    }
    QString stored(QStringView table, QStringView key, const QString& value, QStringView field)
    {
        return f.direct->LookupField(table, key, value, field);
    }
};

} // namespace

class TestSlowStore final : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { vela::test::QuietOffscreenWarnings(); }

    void anInstallWaitsWithoutStoppingTheInterface()
    {
        SlowDesk d;
        if (!d.start())
            QSKIP(vela::test::PostgresMissing().constData());
        vela::ScreenWindow* main = d.f.shell->screen(1);
        vela::PendingAction* waiting = main->action();
        Pace pace;
        d.f.shell->InstallRequested(u"应用2"_s);
        // A second request while the first waits starts nothing.
        d.f.shell->InstallRequested(u"应用3"_s);
        // The request is still pending right after the call returns, which shows that
        // InstallRequested did not wait for the store.
        QVERIFY(waiting->isPending());
        QTRY_VERIFY_WITH_TIMEOUT(waiting->showsBusy(), 2000);
        QTRY_VERIFY_WITH_TIMEOUT(!waiting->isPending(), 10000);
        QVERIFY2(pace.longestGap() < KeepsPace, qPrintable(QString::number(pace.longestGap())));
        QVERIFY(!waiting->showsBusy());
        // There is a single toast, and it names only 应用2, so the second request, made while the
        // first was waiting, started nothing.
        QCOMPARE(d.toasts, QStringList{u"应用 应用2 添加成功！"_s});
        QCOMPARE(d.stored(u"userapp", u"username", u"10001"_s, u"appid1"), u"10002"_s);
        QCOMPARE(d.stored(u"nubo", u"id", u"00000"_s, u"anzhuang"), u"1"_s);
        QCOMPARE(d.f.client->IconCount[1], 1);
        // Installing adds 2 points: 100 becomes 102.
        QCOMPARE(d.f.client->pointsBalance(), u"102"_s);
    }

    void anExchangeWaitsWithoutStoppingTheInterface()
    {
        SlowDesk d;
        if (!d.start())
            QSKIP(vela::test::PostgresMissing().constData());
        vela::PointsCentre* centre = d.f.shell->ShowPointsCentre();
        QVERIFY(d.f.settle());
        vela::PendingAction* waiting = vela::PendingAction::of(centre);
        centre->OpenExchange();
        // Exchanges 2 coins. The store expectations below show coins going from 5 to 7 and points
        // going from 100 to 40.
        centre->coinsBox->setText(u"2"_s);
        Pace pace;
        centre->ConfirmExchange();
        centre->ConfirmExchange(); // pressed again while the first waits
        QVERIFY(waiting->isPending());
        QTRY_VERIFY_WITH_TIMEOUT(waiting->showsBusy(), 2000);
        QTRY_VERIFY_WITH_TIMEOUT(!waiting->isPending(), 10000);
        QVERIFY2(pace.longestGap() < KeepsPace, qPrintable(QString::number(pace.longestGap())));
        // An exchange that goes through shows no toast.
        QVERIFY(d.toasts.isEmpty());
        QCOMPARE(d.stored(u"user", u"username", u"10001"_s, u"userebi"), u"7"_s);
        QCOMPARE(d.stored(u"user", u"username", u"10001"_s, u"userjifen"), u"40"_s);
        QCOMPARE(d.f.client->coinBalance(), u"7"_s);
        QVERIFY(!centre->exchangeShown());
    }
};

QTEST_MAIN(TestSlowStore)
#include "test_slow_store.moc"
