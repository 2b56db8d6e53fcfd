#include "Admin.h"
#include "RelayMessages.h"
#include "RelayWindow.h"
#include "channel/ChannelServer.h"
#include "channel/CompanionWatchdog.h"
#include "channel/LoginRelay.h"
#include "datastore/DataStore.h"
#include "files/StateFiles.h"
#include "support/ChannelWaits.h"
#include "support/FakePlatform.h"
#include "support/Fixtures.h"

#include <QLocalServer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <memory>

using namespace Qt::StringLiterals;
using parlo::RelayWindow;
using vela::LocalChannel;
namespace relay = vela::relay;

namespace {

// An install root with a database holding two accounts: 10001 (password of 6) and 40000, beyond
// 16 bits (password of 8).
struct RelayFixture
{
    vela::test::TempInstallRoot root;
    // The test's own way into the database (what the client reads), beside the companion's store,
    // which answers only on its worker.
    vela::DataStore direct{root.sqlite()};
    vela::DataStore store{root.sqlite()};
    LocalChannel channel{root.path()};
    vela::FakePlatform platform;

    RelayFixture()
    {
        vela::admin::InitDatabase(direct);
        direct.InsertRow(u"user", {{u"username"_s, u"10001"_s}, {u"pwdweishu"_s, 6.0}});
        direct.InsertRow(u"user", {{u"username"_s, u"40000"_s}, {u"pwdweishu"_s, 8.0}});
    }

    // The client's side of a login: it reads the account's stored password length and relays the
    // account with it; true when the companion took the message.
    bool relayLogin(const QString& account)
    {
        const QString length = account.isEmpty()
                                   ? QString()
                                   : direct.LookupFieldOrEmpty(u"user", u"username", account, u"pwdweishu");
        return vela::test::RelayLoginAndWait(account, length, channel);
    }

    std::unique_ptr<RelayWindow> window()
    {
        return std::make_unique<RelayWindow>(
            parlo::RelayContext{root.path(), &store, channel, platform.platform()});
    }
};

} // namespace

class TestRelay final : public QObject
{
    Q_OBJECT
    // Every check the companion has handed to its store's worker so far has come back.
    static void settle(vela::DataStore& store, QObject* window)
    {
        bool done = false;
        store.Ask(
            window, [](vela::DataStore&) { return true; },
            [&done](const vela::DataStore::Answer<bool>&) { done = true; });
        QTRY_VERIFY(done);
    }

private slots:
    void accountsComeBackExactly_data()
    {
        QTest::addColumn<QString>("account");
        for (const char16_t* a : {u"10000", u"10001", u"32767", u"32768", u"99999999", u"12345678901"})
            QTest::newRow(qPrintable(QString::fromUtf16(a))) << QString::fromUtf16(a);
    }

    void accountsComeBackExactly()
    {
        QFETCH(QString, account);
        const QString field = relay::EncodeAccount(account);
        QVERIFY2(!field.contains(u'e'), qPrintable(field));
        QVERIFY(QString(field).remove(u'.').size() <= 15);
        QCOMPARE(relay::DecodeAccount(field), std::optional<QString>(account));
    }

    void messagesFromTheClient_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("account"); // relayed afterwards; empty: ignored
        QTest::addColumn<int>("sender");      // 0 the client that started the companion, 1 another
                                              // process of the user (a key of its own), 2 no seal

        const QString valid = relay::LoginMessage(u"10001"_s, u"48"_s);
        QTest::newRow("valid") << valid << u"10001"_s << 0;
        QTest::newRow("account beyond 16 bits")
            << relay::LoginMessage(u"40000"_s, u"64"_s) << u"40000"_s << 0;
        QTest::newRow("proof with decimals") << relay::LoginMessage(u"10001"_s, u"48.0"_s) << u"10001"_s << 0;
        QTest::newRow("kind 4") << u"4"_s + valid.mid(1) << QString() << 0;
        QTest::newRow("kind 31") << u"31"_s + valid.mid(1) << QString() << 0;
        QTest::newRow("empty string") << QString() << QString() << 0;
        QTest::newRow("proof off by one") << relay::LoginMessage(u"10001"_s, u"49"_s) << QString() << 0;
        QTest::newRow("another account's proof")
            << relay::LoginMessage(u"10001"_s, u"64"_s) << QString() << 0;
        QTest::newRow("empty proof") << relay::LoginMessage(u"10001"_s, QString()) << QString() << 0;
        QTest::newRow("account without a row") << relay::LoginMessage(u"55555"_s, u"48"_s) << QString() << 0;
        QTest::newRow("nobody signed in") << relay::LoginMessage(QString(), QString()) << QString() << 0;
        // An unreadable row reads as empty text, which must not pass for a zero-length password.
        QTest::newRow("account without a row, empty proof")
            << relay::LoginMessage(u"55555"_s, QString()) << QString() << 0;
        QTest::newRow("account without a row, proof 0")
            << relay::LoginMessage(u"55555"_s, u"0"_s) << QString() << 0;
        QTest::newRow("one separator") << u"3|"_s + relay::EncodeAccount(u"10001"_s) << QString() << 0;
        // Only the client that started the companion can tell it whom to act for.
        QTest::newRow("valid, from another process") << valid << QString() << 1;
        QTest::newRow("valid, without a seal") << valid << QString() << 2;
    }

    void messagesFromTheClient()
    {
        QFETCH(QString, message);
        QFETCH(QString, account);
        QFETCH(int, sender);

        RelayFixture f;
        auto window = f.window();
        QVERIFY(window->Publish());
        // Whatever the string and whoever sends it, the sender sees it accepted.
        const LocalChannel otherProcess(f.root.path());
        const vela::ChannelResult sent =
            sender == 0   ? vela::test::ExecuteSealed(f.channel, vela::endpoint::RelayAuth(), message)
            : sender == 1 ? vela::test::ExecuteSealed(otherProcess, vela::endpoint::RelayAuth(), message)
                          : vela::test::Execute(f.channel, vela::endpoint::RelayAuth(), message);
        QVERIFY(sent.ok());
        settle(f.store, window.get());
        QCOMPARE(window->relayedAccount(), account);
        QCOMPARE(window->onlineTicks->isActive(), !account.isEmpty());
    }

    void aSealFitsOnlyTheMessageItCameWith()
    {
        RelayFixture f;
        auto window = f.window();
        const QByteArray key = f.channel.runKey();
        const QString for10001 = relay::LoginMessage(u"10001"_s, u"48"_s);
        const QString for40000 = relay::LoginMessage(u"40000"_s, u"64"_s);

        // The client's seal on another account's text, while nobody is relayed yet.
        window->HandleExecute(for40000, LocalChannel::Seal(key, 1, for10001));
        settle(f.store, window.get());
        QVERIFY(window->relayedAccount().isEmpty());
        QVERIFY(!window->onlineTicks->isActive());

        window->HandleExecute(for10001, LocalChannel::Seal(key, 2, for10001));
        settle(f.store, window.get());
        QCOMPARE(window->relayedAccount(), u"10001"_s);
        // Naming another account than the one signed in, with anything but the client's seal: a
        // seal of another key, none, or the client's with its number changed to look new.
        window->HandleExecute(for40000,
                              LocalChannel::Seal(LocalChannel(f.root.path()).runKey(), 3, for40000));
        window->HandleExecute(for40000, {});
        vela::ChannelSeal renumbered = LocalChannel::Seal(key, 1, for40000);
        renumbered.sequence = 4;
        window->HandleExecute(for40000, renumbered);
        settle(f.store, window.get());
        QCOMPARE(window->relayedAccount(), u"10001"_s);
        QCOMPARE(window->messages().state().account, u"10001"_s);
    }

    // A program of the user's that took the relay topic for a while kept the client's login for
    // 10001 as it went over the wire. Sent again later, to the companion that took it or to one
    // started after it was sent, it names no account, though the channel still accepts it.
    void aLoginSentEarlierIsNotTakenAgain_data()
    {
        QTest::addColumn<bool>("passedOn"); // the taker handed it on to the companion at once
        QTest::newRow("taken, then a later login") << true;
        QTest::newRow("to a companion started afterwards") << false;
    }
    void aLoginSentEarlierIsNotTakenAgain()
    {
        QFETCH(bool, passedOn);
        RelayFixture f;
        std::unique_ptr<RelayWindow> window;
        if (passedOn)
            window = f.window(); // started, but not answering on its topic for the moment
        const QByteArray kept = vela::test::CaptureRequest(f.channel, vela::endpoint::RelayAuth(),
                                                           [&f] { QVERIFY(f.relayLogin(u"10001"_s)); });
        QVERIFY(!kept.isEmpty());
        if (!window)
            window = f.window();
        QVERIFY(window->Publish());
        if (passedOn) {
            QCOMPARE(vela::test::Resend(f.channel, vela::endpoint::RelayAuth(), kept), QByteArray("A"));
            QTRY_COMPARE(window->relayedAccount(), u"10001"_s);
            QVERIFY(f.relayLogin(u"40000"_s));
            QTRY_COMPARE(window->relayedAccount(), u"40000"_s);
        }

        QCOMPARE(vela::test::Resend(f.channel, vela::endpoint::RelayAuth(), kept), QByteArray("A"));
        settle(f.store, window.get());
        QCOMPARE(window->relayedAccount(), passedOn ? u"40000"_s : QString());
    }

    void theCompanionIsHandedTheKeyNotToldIt()
    {
        RelayFixture f;
        vela::CompanionWatchdog watchdog(f.channel, f.platform, f.root.path());
        QVERIFY(watchdog.StartCompanion());
        // Nobody answers: started again, with the same key.
        QSignalSpy checked(&watchdog, &vela::CompanionWatchdog::checked);
        watchdog.CheckCompanion();
        QTRY_COMPARE(checked.size(), 1);
        QVERIFY(checked.constFirst().constFirst().toBool());
        QCOMPARE(f.platform.started.size(), 2);
        const QString key = QString::fromLatin1(f.channel.runKey().toHex());
        for (int i = 0; i < 2; ++i) {
            QCOMPARE(f.platform.started.at(i).first, watchdog.companionPath());
            QVERIFY(f.platform.started.at(i).second.isEmpty());
            QCOMPARE(f.platform.handedTo.at(i).value(QString::fromLatin1(LocalChannel::RunKeyVariable)), key);
        }
        // And the number of the client's next sealed string, which a login sent in between moved on.
        const QString next = QString::fromLatin1(LocalChannel::NextSequenceVariable);
        QCOMPARE(f.platform.handedTo.at(0).value(next), u"1"_s);
        QVERIFY(!f.relayLogin(QString())); // nobody there to take it, but numbered all the same
        QVERIFY(watchdog.StartCompanion());
        QCOMPARE(f.platform.handedTo.at(2).value(next), u"2"_s);
    }

    void clientRelaysTheSignedInAccount()
    {
        RelayFixture f;
        vela::ChannelServer parlo(f.channel, vela::endpoint::RelayAuth());
        QStringList received;
        parlo.setExecuteHandler([&](const QString& c) {
            received << c;
            return true;
        });

        // Nobody there: the message is lost, and nothing happens to the session.
        QVERIFY(!f.relayLogin(u"10001"_s));
        QVERIFY(received.isEmpty());
        QVERIFY(parlo.publish());

        QVERIFY(f.relayLogin(u"10001"_s));
        QVERIFY(f.relayLogin(QString()));
        // A row that could not be read: the account goes with nothing to prove it.
        QVERIFY(f.relayLogin(u"55555"_s));
        // M = 7919, A = 52361, D = 8: (10001 * 7919 + 52361) / 8, (0 * 7919 + 52361) / 8 and
        // (55555 * 7919 + 52361) / 8.
        QCOMPARE(received, (QStringList{u"3|9906285|48"_s, u"3|6545.125|"_s, u"3|54999050.75|"_s}));
    }

    void relayEndToEndInOneProcess()
    {
        RelayFixture f;
        auto window = f.window();
        QVERIFY(window->Publish());
        QVERIFY(f.relayLogin(QString()));
        settle(f.store, window.get());
        QVERIFY(window->relayedAccount().isEmpty());
        QVERIFY(!window->onlineTicks->isActive());

        QVERIFY(f.relayLogin(u"10001"_s));
        QTRY_COMPARE(window->relayedAccount(), u"10001"_s);
        // A second login replaces the account; the timers keep running.
        QVERIFY(f.relayLogin(u"40000"_s));
        QTRY_COMPARE(window->relayedAccount(), u"40000"_s);
        QVERIFY(window->onlineTicks->isActive());
    }

    void startState()
    {
        RelayFixture f;
        const vela::StateFiles files(f.root.path());
        QVERIFY(files.write(vela::statefile::LastTip, u"周末活动"_s));
        QVERIFY(files.write(vela::statefile::LastMessageTitle, u"新版本"_s));
        QVERIFY(files.write(vela::statefile::LastAccountMessageTitle, u"旧消息"_s));

        auto window = f.window();
        QCOMPARE(window->objectName(), u"tlogin"_s);
        QCOMPARE(window->windowTitle(), u"Vela统一登录同步传输接口 VLAUTH1.0"_s);
        QCOMPARE(window->lastTipShown(), u"周末活动"_s);
        QCOMPARE(window->lastGlobalTitleShown(), u"新版本"_s);
        QCOMPARE(window->lastAccountTitleShown(), u"none"_s);
        QVERIFY(window->relayedAccount().isEmpty());

        QCOMPARE(window->findChild<QTimer*>(u"presenceTimer"_s), window->presenceTimer);
        QCOMPARE(window->presenceTimer->interval(), 1000);
        QVERIFY(window->presenceTimer->isActive());
        // The program's own ticks are real timers at the intervals of the design.
        const QList<std::tuple<parlo::TickSource*, QString, int, bool>> timers = {
            {window->pollTicks.get(), u"pollTicks"_s, 5000, true},
            {window->onlineTicks.get(), u"onlineTicks"_s, 1000, false},
        };
        for (const auto& [ticks, name, interval, active] : timers) {
            auto* timer = window->findChild<QTimer*>(name);
            QVERIFY(timer);
            QCOMPARE(ticks->name(), name);
            QCOMPARE(timer->interval(), interval);
            QCOMPARE(timer->isActive(), active);
            QCOMPARE(ticks->isActive(), active);
        }

        // Never on screen: the watchdog's tick hides it if anything showed it.
        QVERIFY(!window->isVisible());
        window->show();
        window->onPresenceTick();
        QVERIFY(!window->isVisible());
    }

    void watchdogOnTheClient_data()
    {
        QTest::addColumn<int>("client"); // 0 gone, 1 answers, 2 there but silent
        QTest::addColumn<bool>("ends");
        QTest::newRow("client answers") << 1 << false;
        QTest::newRow("client gone") << 0 << true;
        QTest::newRow("client slow to answer") << 2 << false;
    }

    void watchdogOnTheClient()
    {
        QFETCH(int, client);
        QFETCH(bool, ends);

        RelayFixture f;
        f.channel.setReplyTimeoutMs(300);
        auto window = f.window();
        QVERIFY(window->Publish());
        vela::ChannelServer presence(f.channel, vela::endpoint::ClientPresence());
        QLocalServer silent;
        if (client == 1)
            QVERIFY(presence.publish());
        if (client == 2)
            QVERIFY(silent.listen(f.channel.serverName(vela::endpoint::ClientPresence())));

        int connections = 0;
        QObject::connect(&silent, &QLocalServer::newConnection, &silent, [&connections] { ++connections; });
        // Ticks that come while the client has not answered yet ask nothing more, and the
        // companion ends once.
        window->onPresenceTick();
        QVERIFY(window->isCheckingClient());
        window->onPresenceTick();
        window->onPresenceTick();
        QTRY_VERIFY(!window->isCheckingClient());
        QCOMPARE(f.platform.exits, ends ? QList<int>{0} : QList<int>{});
        if (client == 2)
            QCOMPARE(connections, 1);
        // An ending companion leaves no endpoint behind.
        QCOMPARE(vela::test::Probe(f.channel, vela::endpoint::RelayAuth()).ok(), !ends);
    }
};

QTEST_MAIN(TestRelay)
#include "test_relay.moc"
