// Time online and levels: a manual clock runs the companion's onlineTicks through hours of ticks.
#include "OnlineTime.h"
#include "files/StateFiles.h"
#include "support/RelayFixture.h"
#include "support/StoreGate.h"
#include "ui/Toast.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QTest>
#include <algorithm>

using namespace Qt::StringLiterals;
using vela::test::RelayFixture;

namespace {

constexpr qint64 Second = 1000;
constexpr qint64 Hour = 3600 * Second;

// Runs the clock a step at a time, letting the store work of each step come back, and collects
// the toasts that came up on the way (each is taken down at once, so a toast shown twice is
// counted twice).
QStringList ToastsDuring(RelayFixture& f, qint64 seconds, qint64 step = 1)
{
    QStringList toasts;
    for (qint64 done = 0; done < seconds; done += step) {
        if (!f.advance(std::min(step, seconds - done) * Second))
            return {u"the store did not answer"_s};
        if (vela::Toast* toast = f.window->messages().toaster().toast()) {
            toasts << toast->text();
            delete toast;
        }
    }
    return toasts;
}

} // namespace

class TestRelayOnline final : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { vela::test::QuietOffscreenWarnings(); }

    void nothingBeforeTheFullHour()
    {
        RelayFixture f;
        f.start();
        f.relay();
        QVERIFY(f.advance(3599 * Second));
        QCOMPARE(f.user(u"userjifen"_s), u"0"_s);
        QCOMPARE(f.window->onlineTime().seconds(), 3599);
        QVERIFY(f.advance(Second));
        QCOMPARE(f.user(u"userjifen"_s), u"3"_s);
        QCOMPARE(f.window->onlineTime().seconds(), 0);
        QCOMPARE(f.window->onlineTime().hours(), 1);
    }

    void nothingWithoutARelayedLogin()
    {
        RelayFixture f;
        f.start();
        QVERIFY(f.advance(4 * Hour));
        QCOMPARE(f.user(u"userjifen"_s), u"0"_s);
        QCOMPARE(f.window->onlineTime().seconds(), 0);
    }

    void hoursOnline_data()
    {
        QTest::addColumn<int>("meixiaoshi");
        QTest::addColumn<int>("sanxiaoshi");
        QTest::addColumn<int>("startCoins");
        QTest::addColumn<int>("hours");
        QTest::addColumn<QString>("points");
        QTest::addColumn<QString>("coins");
        QTest::addColumn<int>("toasts");

        // 3 points at hours 1, 2, 4, 5, 7, 8; 3 points and a coin at 3, 6, 9.
        QTest::newRow("nine hours") << 0 << 0 << 0 << 9 << u"27"_s << u"3"_s << 3;
        QTest::newRow("nine hours, caps at their limits") << 10 << 3 << 0 << 9 << u"27"_s << u"3"_s << 3;
        QTest::newRow("nine hours, meixiaoshi 11") << 11 << 0 << 0 << 9 << u"9"_s << u"3"_s << 3;
        QTest::newRow("nine hours, sanxiaoshi 4") << 0 << 4 << 0 << 9 << u"18"_s << u"0"_s << 0;
        QTest::newRow("nine hours, both caps shut") << 11 << 4 << 0 << 9 << u"0"_s << u"0"_s << 0;
        QTest::newRow("a coin balance of 7") << 11 << 0 << 7 << 3 << u"3"_s << u"8"_s << 1;
    }

    void hoursOnline()
    {
        QFETCH(int, meixiaoshi);
        QFETCH(int, sanxiaoshi);
        QFETCH(int, startCoins);
        QFETCH(int, hours);
        QFETCH(QString, points);
        QFETCH(QString, coins);
        QFETCH(int, toasts);

        RelayFixture f;
        f.setUser({{u"meixiaoshi"_s, meixiaoshi}, {u"sanxiaoshi"_s, sanxiaoshi}, {u"userebi"_s, startCoins}});
        f.start();
        f.relay();
        QElapsedTimer took;
        took.start();
        // An hour at a time: each step ends on a full hour, whose award comes back before the next.
        const QStringList shown = ToastsDuring(f, hours * 3600, 3600);
        qInfo("%d hours online took %lld ms", hours, took.elapsed());

        QCOMPARE(f.user(u"userjifen"_s), points);
        QCOMPARE(f.user(u"userebi"_s), coins);
        QCOMPARE(shown.size(), toasts);
        for (const QString& t : shown)
            QCOMPARE(
                t,
                u"Vela消息：恭喜您 10001 已在线满3小时，获得在本小时基本奖励3积分上累加1个V币奖励！继续努力吧！"_s);
    }

    void awardsAddToWhatTheClientStored()
    {
        RelayFixture f;
        f.start();
        f.relay();
        QVERIFY(f.advance(3599 * Second));
        // The client awards 5 points for the day's first login in the meantime.
        f.direct.AddToField(u"user", u"username", u"10001"_s, u"userjifen", 5);
        QVERIFY(f.advance(Second));
        QCOMPARE(f.user(u"userjifen"_s), u"8"_s);
    }

    void levels_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<int>("points");
        QTest::addColumn<int>("coins");
        QTest::addColumn<QVariant>("threshold"); // of the next level; null: cannot be read
        QTest::addColumn<QString>("levelAfter");

        QTest::newRow("at the threshold") << 1 << 100 << 0 << QVariant(100) << u"2"_s;
        QTest::newRow("coins count three times") << 4 << 70 << 10 << QVariant(100) << u"5"_s;
        QTest::newRow("below the threshold") << 1 << 99 << 0 << QVariant(100) << u"1"_s;
        QTest::newRow("threshold unreadable") << 1 << 0 << 0 << QVariant() << u"1"_s;
        QTest::newRow("from 24 to 25") << 24 << 500 << 0 << QVariant(500) << u"25"_s;
        QTest::newRow("25 is the top") << 25 << 999999 << 0 << QVariant(0) << u"25"_s;
    }

    void levels()
    {
        QFETCH(int, level);
        QFETCH(int, points);
        QFETCH(int, coins);
        QFETCH(QVariant, threshold);
        QFETCH(QString, levelAfter);

        RelayFixture f;
        f.setUser({{u"userlevel"_s, level}, {u"userjifen"_s, points}, {u"userebi"_s, coins}});
        if (level < 25)
            f.setSettings({{u"dianshu"_s + QString::number(level + 1), threshold}});
        f.start();
        f.relay();
        // Several polls: the level rises by one at most, since the next threshold is higher.
        for (int i = 0; i < 3; ++i)
            QVERIFY(f.advance(parlo::RelayWindow::PollIntervalMs));
        QCOMPARE(f.user(u"userlevel"_s), levelAfter);

        const QList<vela::MessagePopup*> popups = f.desk().popups();
        if (levelAfter.toInt() == level) {
            QVERIFY(popups.isEmpty());
            return;
        }
        QCOMPARE(popups.size(), 1);
        const vela::PopupMessage& m = popups.constFirst()->message();
        QCOMPARE(m.kind, 2);
        QCOMPARE(m.sender, u"Vela用户平台消息"_s);
        QCOMPARE(m.title, u"账号升级通知"_s);
        QCOMPARE(m.text, u"恭喜您升级至 "_s + levelAfter + u" 级！努力下去升到更高等级吧！"_s);
        QCOMPARE(m.link, u"none"_s);
        QCOMPARE(popups.constFirst()->findChild<QLabel*>(u"addresseeLabel"_s)->text(), u"亲爱的 10001 ，"_s);
    }

    // The level-up notice is the companion's own: closing it records nothing, so the operator's
    // message that came up beside it stays the last one shown, in memory, on disk and in the store.
    void closingALevelUpNoticeLeavesTheOperatorsMessageSeen()
    {
        RelayFixture f;
        f.setUser({{u"userjifen"_s, 100},
                   {u"userrightfootbiaoti"_s, u"您的奖励"_s},
                   {u"userrightfootname"_s, u"客服"_s},
                   {u"userrightfootneirong"_s, u"已到账50积分。"_s}});
        f.setSettings({{u"dianshu2"_s, 100}});
        f.start();
        f.relay();
        QVERIFY(f.advance(parlo::RelayWindow::PollIntervalMs));
        QCOMPARE(f.user(u"userlevel"_s), u"2"_s);
        const auto titles = [&f] {
            QStringList up;
            for (vela::MessagePopup* p : f.desk().popups())
                up << p->message().title;
            up.sort();
            return up;
        };
        QCOMPARE(titles(), (QStringList{u"您的奖励"_s, u"账号升级通知"_s}));

        const QList<vela::MessagePopup*> up = f.desk().popups();
        const auto notice = std::find_if(up.begin(), up.end(), [](const vela::MessagePopup* p) {
            return p->message().title == u"账号升级通知"_s;
        });
        (*notice)->closeAndRecord();
        QTRY_COMPARE(titles(), QStringList{u"您的奖励"_s});
        QVERIFY(f.settle());
        QCOMPARE(f.window->lastAccountTitleShown(), u"您的奖励"_s);
        QCOMPARE(vela::StateFiles(f.root.path()).read(u"bin/app/10001/userrightfootbiaoti.txt"), QString());
        QCOMPARE(f.user(u"userrightfootbiaoti"_s), u"您的奖励"_s);

        for (int i = 0; i < 2; ++i)
            QVERIFY(f.advance(parlo::RelayWindow::PollIntervalMs));
        QCOMPARE(titles(), QStringList{u"您的奖励"_s});
    }

    // An idle signed-in companion asks the store one round trip per poll: twelve a minute, the
    // thresholds with the first; points added elsewhere raise the level at the next poll.
    void anIdleMinuteCostsTwelveRoundTrips()
    {
        RelayFixture f;
        f.setUser({{u"userjifen"_s, 50}});
        f.setSettings({{u"dianshu2"_s, 100}});
        f.start();
        f.relay();
        const quint64 before = f.store.RoundTripCount();
        QCOMPARE(ToastsDuring(f, 60), QStringList{});
        QCOMPARE(f.store.RoundTripCount() - before, quint64(12));
        QCOMPARE(f.user(u"userlevel"_s), u"1"_s);

        // An operator adds the points: the next poll sees them and raises the level, in one more
        // round trip.
        f.direct.AddToField(u"user", u"username", u"10001"_s, u"userjifen", 50);
        QVERIFY(f.advance(parlo::RelayWindow::PollIntervalMs));
        QCOMPARE(f.user(u"userlevel"_s), u"2"_s);
        QCOMPARE(f.desk().popups().size(), 1);
        QCOMPARE(f.store.RoundTripCount() - before, quint64(12 + 1 + 1));
    }

    void theTopLevelToastOncePerHourMark()
    {
        RelayFixture f;
        f.setUser({{u"userlevel"_s, 25}});
        f.start();
        f.relay();
        const QString top = u"oh.god!您升级也太快了吧！25级是最高等级哦，亲！"_s;
        // A poll every five seconds, one toast in the first hour; the next with the first poll after
        // the hour mark.
        QCOMPARE(ToastsDuring(f, 5), QStringList{top});
        QCOMPARE(ToastsDuring(f, 3590, 5), QStringList{});
        QCOMPARE(ToastsDuring(f, 10), QStringList{top});
        QCOMPARE(ToastsDuring(f, 10), QStringList{});
        QCOMPARE(f.user(u"userlevel"_s), u"25"_s);
    }

    // While the store is slow, the ticks go on, but one poll waits at a time and each answer is
    // acted on once; an hour's award that comes while the last one waits is still paid.
    void aSlowStoreDoesNotPileChecksUp()
    {
        RelayFixture f;
        // Every poll reaches the next threshold: a poll acted on twice would raise twice.
        f.setUser({{u"userjifen"_s, 1000}});
        f.setSettings({{u"dianshu2"_s, 100}, {u"dianshu3"_s, 100}, {u"dianshu4"_s, 100}});
        f.start();
        f.relay();
        const quint64 before = f.store.StatementCount();
        {
            vela::test::StoreGate slow(f.store);
            // Two full hours of ticks while the store holds everything up.
            f.clock.advance(2 * Hour);
            QCOMPARE(f.window->onlineTime().seconds(), 0);
            QCOMPARE(f.window->onlineTime().hours(), 2);
            QVERIFY(f.window->pollers().isPolling());
            QVERIFY(f.window->onlineTime().isAwarding());
            QCOMPARE(f.user(u"userlevel"_s), u"1"_s);
        }
        QVERIFY(f.settle());
        // One poll, and the raise it asked for.
        QCOMPARE(f.user(u"userlevel"_s), u"2"_s);
        QCOMPARE(f.desk().popups().size(), 1);
        // Each hour's award once, one after the other: its cap and its points.
        QCOMPARE(f.user(u"userjifen"_s), u"1006"_s);
        // What went to the database for those two hours of ticks: that poll, its raise and the two
        // awards.
        QCOMPARE(f.store.StatementCount() - before, quint64(1 + 1 + 2 * 2));

        // The store answers again: the next poll raises again.
        QVERIFY(f.advance(parlo::RelayWindow::PollIntervalMs));
        QCOMPARE(f.user(u"userlevel"_s), u"3"_s);
        QCOMPARE(f.desk().popups().size(), 2);
    }
};

QTEST_MAIN(TestRelayOnline)
#include "test_relay_online.moc"
