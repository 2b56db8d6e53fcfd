// The companion's pollers of the operators' messages, driven by a manual clock: the tip and the
// message to everybody, the message to the signed-in account, and what closing them records.
#include "MessagePollers.h"
#include "files/StateFiles.h"
#include "support/RelayFixture.h"
#include "support/StoreGate.h"
#include "ui/TipBar.h"

#include <QLabel>
#include <QMouseEvent>
#include <QTest>

using namespace Qt::StringLiterals;
using vela::test::RelayFixture;

namespace {

constexpr int PollMs = parlo::RelayWindow::PollIntervalMs;

void Click(QWidget* w)
{
    QVERIFY(w);
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
}

// What one poll showed: the tip bar and the pop-ups it put up. They are taken down again, so the
// next poll has to show its own.
struct Shown
{
    QString tip;
    QStringList popups;
};

Shown TakeShown(vela::MessageDesk& desk)
{
    Shown shown;
    if (vela::TipBar* bar = desk.tipBar()) {
        shown.tip = bar->text();
        delete bar;
    }
    for (vela::MessagePopup* p : desk.popups()) {
        shown.popups << p->message().title;
        delete p;
    }
    return shown;
}

} // namespace

class TestRelayPollers final : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { vela::test::QuietOffscreenWarnings(); }

    void containsRules_data()
    {
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("last");
        QTest::addColumn<bool>("isNew");
        QTest::newRow("new") << u"周末活动"_s << u"none"_s << true;
        QTest::newRow("the same") << u"周末活动"_s << u"周末活动"_s << false;
        QTest::newRow("containing the last") << u"周末活动开始啦"_s << u"周末活动"_s << false;
        QTest::newRow("part of the last") << u"周末"_s << u"周末活动"_s << true;
        QTest::newRow("none") << u"none"_s << u"周末活动"_s << false;
        QTest::newRow("containing none") << u"nonesuch"_s << u"周末活动"_s << false;
        QTest::newRow("empty current") << QString() << u"周末活动"_s << false;
        QTest::newRow("empty last") << u"周末活动"_s << QString() << true;
        QTest::newRow("case matters") << u"Sale"_s << u"sale"_s << true;
    }

    void containsRules()
    {
        QFETCH(QString, current);
        QFETCH(QString, last);
        QFETCH(bool, isNew);
        QCOMPARE(parlo::IsNewMessage(current, last), isNew);
    }

    // Per poll, what the settings row holds and what comes up.
    void messagesToEverybody_data()
    {
        QTest::addColumn<QString>("seenTip"); // the files of an earlier run
        QTest::addColumn<QString>("seenTitle");
        QTest::addColumn<QStringList>("tips");   // topis at each poll
        QTest::addColumn<QStringList>("titles"); // rightfootbiaoti at each poll
        QTest::addColumn<QStringList>("shownTips");
        QTest::addColumn<QStringList>("shownTitles");

        const QString n = u"none"_s;
        const QString x;
        QTest::newRow("tip none") << n << n << QStringList{n} << QStringList{n} << QStringList{x}
                                  << QStringList{x};
        QTest::newRow("the same tip twice")
            << n << n << QStringList{u"周末活动"_s, u"周末活动"_s} << QStringList{n, n}
            << QStringList{u"周末活动"_s, x} << QStringList{x, x};
        QTest::newRow("a new tip containing the old one")
            << n << n << QStringList{u"周末活动"_s, u"周末活动开始啦"_s} << QStringList{n, n}
            << QStringList{u"周末活动"_s, x} << QStringList{x, x};
        QTest::newRow("another tip") << n << n << QStringList{u"周末活动"_s, u"新版本"_s} << QStringList{n, n}
                                     << QStringList{u"周末活动"_s, u"新版本"_s} << QStringList{x, x};
        QTest::newRow("empty values")
            << n << n << QStringList{x, x} << QStringList{x, x} << QStringList{x, x} << QStringList{x, x};
        QTest::newRow("empty files of an earlier run")
            << x << x << QStringList{u"周末活动"_s} << QStringList{u"新版本"_s} << QStringList{u"周末活动"_s}
            << QStringList{u"新版本"_s};
        QTest::newRow("closed in an earlier run")
            << u"周末活动"_s << u"新版本"_s << QStringList{u"周末活动"_s} << QStringList{u"新版本"_s}
            << QStringList{x} << QStringList{x};
        QTest::newRow("a message then the same title again")
            << n << n << QStringList{n, n, n} << QStringList{u"新版本"_s, u"新版本"_s, u"新版本发布"_s}
            << QStringList{x, x, x} << QStringList{u"新版本"_s, x, x};
    }

    void messagesToEverybody()
    {
        QFETCH(QString, seenTip);
        QFETCH(QString, seenTitle);
        QFETCH(QStringList, tips);
        QFETCH(QStringList, titles);
        QFETCH(QStringList, shownTips);
        QFETCH(QStringList, shownTitles);

        RelayFixture f;
        const vela::StateFiles files(f.root.path());
        files.write(vela::statefile::LastTip, seenTip);
        files.write(vela::statefile::LastMessageTitle, seenTitle);
        f.start();
        for (int i = 0; i < tips.size(); ++i) {
            f.setSettings({{u"topis"_s, tips.at(i)},
                           {u"topisurl"_s, u"https://example.com/tip"_s},
                           {u"rightfootbiaoti"_s, titles.at(i)},
                           {u"rightfootname"_s, u"V+团队"_s},
                           {u"rightfootneirong"_s, u"内容"_s}});
            QVERIFY(f.advance(PollMs));
            const Shown shown = TakeShown(f.desk());
            QCOMPARE(shown.tip, shownTips.at(i));
            QCOMPARE(shown.popups,
                     shownTitles.at(i).isEmpty() ? QStringList() : QStringList{shownTitles.at(i)});
        }
    }

    void aGlobalMessageCarriesWhatTheRowSays()
    {
        RelayFixture f;
        f.start();
        f.setSettings({{u"topis"_s, u"周末活动"_s},
                       {u"topisurl"_s, u"https://example.com/tip"_s},
                       {u"rightfootbiaoti"_s, u"新版本"_s},
                       {u"rightfootname"_s, u"V+团队"_s},
                       {u"rightfootneirong"_s, u"快来看看"_s},
                       {u"rightfooturl"_s, u"https://example.com/new"_s}});
        QVERIFY(f.advance(PollMs - 1));
        QVERIFY(!f.desk().tipBar());
        QVERIFY(f.advance(1));
        QVERIFY(f.desk().tipBar());
        QCOMPARE(f.desk().state().tipLink, u"https://example.com/tip"_s);
        QCOMPARE(f.desk().popups().size(), 1);
        const vela::PopupMessage& m = f.desk().popups().constFirst()->message();
        QCOMPARE(m.kind, 1);
        QCOMPARE(m.sender, u"V+团队"_s);
        QCOMPARE(m.text, u"快来看看"_s);
        QCOMPARE(m.link, u"https://example.com/new"_s);
        QVERIFY(!f.desk()
                     .popups()
                     .constFirst()
                     ->findChild<QLabel*>(u"addresseeLabel"_s)
                     ->isVisibleTo(f.desk().popups().constFirst()));
        QCOMPARE(f.window->lastTipShown(), u"周末活动"_s);
        QCOMPARE(f.window->lastGlobalTitleShown(), u"新版本"_s);
    }

    void anUnreadableStoreShowsNothingAndIsTriedAgain()
    {
        RelayFixture f;
        f.start();
        f.relay();
        f.setSettings({{u"topis"_s, u"周末活动"_s}, {u"rightfootbiaoti"_s, u"新版本"_s}});
        f.setUser({{u"userrightfootbiaoti"_s, u"您的奖励"_s}});
        // The rows go away: nothing can be read, on every poll, for a minute.
        const vela::FieldValues settingsRow = {
            {u"id"_s, u"00000"_s}, {u"topis"_s, u"周末活动"_s}, {u"rightfootbiaoti"_s, u"新版本"_s}};
        f.direct.DeleteAllRows(u"nubo");
        f.direct.DeleteAllRows(u"user");
        vela::test::RelayLog log;
        for (int i = 0; i < 12; ++i)
            QVERIFY(f.advance(PollMs));
        const Shown nothing = TakeShown(f.desk());
        QVERIFY(nothing.tip.isEmpty());
        QVERIFY(nothing.popups.isEmpty());
        // One line per outage and poller, not one per poll.
        QCOMPARE(log.lines().size(), 2);
        QVERIFY(log.lines().at(0).contains(u"cannot read"_s));

        f.direct.InsertRow(u"nubo", settingsRow);
        QVERIFY(f.advance(PollMs));
        const Shown back = TakeShown(f.desk());
        QCOMPARE(back.tip, u"周末活动"_s);
        QCOMPARE(back.popups, QStringList{u"新版本"_s});
        QCOMPARE(log.lines().size(), 3);
    }

    void anUnreachableStoreShowsNothing()
    {
        RelayFixture f;
        vela::ConnectionSettings gone = f.root.sqlite();
        gone.database = f.root.file(u"no/such/folder/vela.sqlite"_s);
        vela::DataStore unreachable(gone);
        parlo::RelayWindow window(
            {f.root.path(), &unreachable, f.channel, f.platform.platform(), f.clock.factory()});
        vela::test::RelayLog log;
        for (int i = 0; i < 3; ++i) {
            f.clock.advance(PollMs);
            QVERIFY(window.pollers().isPolling());
            QTRY_VERIFY(!window.pollers().isPolling());
        }
        QVERIFY(!window.messages().desk().tipBar());
        QVERIFY(window.messages().desk().popups().isEmpty());
        QCOMPARE(log.lines().size(), 1);
    }

    void anAccountMessageShowsOnceAndClosingUsesItUp()
    {
        RelayFixture f;
        f.start();
        f.setUser({{u"userrightfootbiaoti"_s, u"您的奖励"_s},
                   {u"userrightfootname"_s, u"客服"_s},
                   {u"userrightfootneirong"_s, u"已到账50积分。"_s},
                   {u"userrightfooturl"_s, u"none"_s}});
        // Nothing for the account before a login is relayed.
        QVERIFY(f.advance(2 * PollMs));
        QVERIFY(f.desk().popups().isEmpty());

        f.relay();
        QVERIFY(f.advance(PollMs));
        QCOMPARE(f.desk().popups().size(), 1);
        vela::MessagePopup* popup = f.desk().popups().constFirst();
        QCOMPARE(popup->message().kind, 2);
        QCOMPARE(popup->message().sender, u"客服"_s);
        auto* addressee = popup->findChild<QLabel*>(u"addresseeLabel"_s);
        QVERIFY(addressee->isVisibleTo(popup));
        QCOMPARE(addressee->text(), u"亲爱的 10001 ，"_s);
        // The text sits 35 twips below the addressee line.
        QCOMPARE(popup->findChild<QLabel*>(u"textLabel"_s)->y(), addressee->geometry().bottom() + 1 + 2);

        // Link "none": the title opens nothing.
        Click(popup->findChild<QLabel*>(u"titleLabel"_s));
        QVERIFY(f.platform.opened.isEmpty());
        // Still the same title on the next polls: no second pop-up.
        for (int i = 0; i < 3; ++i)
            QVERIFY(f.advance(PollMs));
        QCOMPARE(f.desk().popups().size(), 1);

        popup->closeAndRecord();
        QTRY_COMPARE(f.user(u"userrightfootbiaoti"_s), u"none"_s);
        for (const char16_t* field :
             {u"userrightfootbiaoti", u"userrightfootneirong", u"userrightfootname", u"userrightfooturl"})
            QCOMPARE(f.user(QString::fromUtf16(field)), u"none"_s);
        const vela::StateFiles files(f.root.path());
        QCOMPARE(files.read(u"bin/app/10001/userrightfootbiaoti.txt"), u"您的奖励"_s);
        QTRY_VERIFY(f.desk().popups().isEmpty());
        QVERIFY(f.advance(2 * PollMs));
        QVERIFY(f.desk().popups().isEmpty());
    }

    // While the store is slow the ticks go on, but one poll is out at a time, and what it read is
    // shown once.
    void aSlowStoreDoesNotPilePollsUp()
    {
        RelayFixture f;
        f.start();
        f.setSettings({{u"topis"_s, u"周末活动"_s}, {u"rightfootbiaoti"_s, u"新版本"_s}});
        const quint64 before = f.store.StatementCount();
        {
            vela::test::StoreGate slow(f.store);
            f.clock.advance(6 * PollMs);
            QVERIFY(f.window->pollers().isPolling());
            QVERIFY(!f.desk().tipBar());
        }
        QVERIFY(f.settle());
        QCOMPARE(f.store.StatementCount() - before, quint64(1));
        const Shown shown = TakeShown(f.desk());
        QCOMPARE(shown.tip, u"周末活动"_s);
        QCOMPARE(shown.popups, QStringList{u"新版本"_s});

        // The store answers again: the next tick polls again, and shows nothing new.
        QVERIFY(f.advance(PollMs));
        QCOMPARE(f.store.StatementCount() - before, quint64(2));
        QVERIFY(TakeShown(f.desk()).popups.isEmpty());
    }

    // A poll of the account that was signed in when it went out, answered after another login
    // took its place, shows nothing: its message is not the new account's.
    void anAnswerForAReplacedAccountShowsNothing()
    {
        RelayFixture f;
        f.direct.InsertRow(u"user", {{u"username"_s, u"10002"_s}, {u"pwdweishu"_s, 6.0}});
        f.setUser({{u"userrightfootbiaoti"_s, u"您的奖励"_s}});
        f.start();
        f.relay();
        {
            vela::test::StoreGate slow(f.store);
            f.sendLogin(u"10002"_s);
            f.clock.advance(PollMs);
            QVERIFY(f.window->pollers().isPolling());
        }
        QVERIFY(f.settle());
        QCOMPARE(f.window->relayedAccount(), u"10002"_s);
        QVERIFY(f.desk().popups().isEmpty());
        QCOMPARE(f.window->lastAccountTitleShown(), u"none"_s);
    }
};

QTEST_MAIN(TestRelayPollers)
#include "test_relay_pollers.moc"
