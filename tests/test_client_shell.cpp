/*
 * Drives the client's start-up and shut-down through ClientFixture, which supplies a shell, a
 * client, a store and a fake that records started processes and exit codes. Each test builds its
 * own fixture. The service status in the settings row, the database file and an already running
 * first copy decide whether the navigation bar starts up or is refused with a notice. The notice's
 * action or a quit then ends the process, which shows up in the fake's exit list.
 */
#include "desktop/ScreenWindow.h"
#include "navigation/NavBar.h"
#include "shell/SplashWindow.h"
#include "support/ClientFixture.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTest>

using namespace Qt::StringLiterals;
using vela::test::ClientFixture;

class TestClientShell final : public QObject
{
    Q_OBJECT
private slots:
    // The splash is ticked by hand rather than by its timer, so the test pins the exact tick that
    // closes it: after three ticks it is still visible and no bar exists, and the fourth tick
    // makes the bar.
    void splashClosesOnItsFourthTick()
    {
        ClientFixture f;
        f.shell->Start();
        auto* splash = f.shell->welcome();
        QCOMPARE(splash->objectName(), u"welcome"_s);
        QCOMPARE(splash->geometry(), QRect(0, 0, 1024, 768));
        for (int i = 0; i < 3; ++i)
            splash->onTick();
        QVERIFY(splash->isVisible());
        QVERIFY(!f.shell->hasNavbar());
        splash->onTick();
        QVERIFY(f.shell->hasNavbar());
        // The bar shows once the store has said the service runs.
        QTRY_VERIFY(f.shell->navbar()->isVisible());
        QCOMPARE(f.client->LoginHotKey, 2);
    }

    void serviceStatus_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QString>("content");
        // Expected notice for a status that contains "nonubo" but not "抱歉": two fixed sentences
        // joined by 29 spaces.
        const QString fixed =
            u"很抱歉，我们刚刚检测到服务器出了点问题，您暂时不能启动Vela了..."_s + QString(29, u' ') +
            u"这可能是您的网络连接不正常或太慢不适合启动Vela，亦或是我们的云服务暂停，请您稍后再试。"_s;
        QTest::newRow("normal") << u"服务正常"_s << false << QString();
        QTest::newRow("sorry") << u"抱歉，今晚维护"_s << true << u"抱歉，今晚维护"_s;
        QTest::newRow("nonubo") << u"status nonubo"_s << true << fixed;
        // A status holding both words expects the status text itself, so "抱歉" takes precedence
        // over "nonubo".
        QTest::newRow("both: the status text wins") << u"nonubo 抱歉"_s << true << u"nonubo 抱歉"_s;
    }
    void serviceStatus()
    {
        QFETCH(QString, status);
        QFETCH(bool, refused);
        ClientFixture f;
        f.store().UpdateFields(u"nubo", u"id", u"00000"_s, {{u"fuwuqi"_s, status}});
        auto* bar = f.shell->navbar();
        // Waits for either outcome, refused or fully started, so a wrong outcome fails on the
        // comparison below rather than on a timeout.
        QTRY_VERIFY(bar->refused() || f.shell->isStartedUp());
        QCOMPARE(bar->refused(), refused);
        if (refused) {
            QCOMPARE(f.client->lastNotice().title, u"致命错误！服务器连接失败！"_s);
            QCOMPARE(f.client->lastNotice().iconKind, 2);
            QTEST(f.client->lastNotice().content, "content");
            QCOMPARE(f.client->lastNotice().action, 0);
            // Running the notice's only action ends the process, and the fake records exit code 0.
            f.client->RunNoticeAction(0);
            QCOMPARE(f.fake.exits, QList<int>{0});
        } else {
            QVERIFY(f.client->lastNotice().title.isEmpty());
        }
    }

    void unreachableStoreEndsInANotice()
    {
        ClientFixture f;
        // Both the database and the web site point at loopback ports with nothing listening; the
        // 20 s limit lets the connection attempt give up first.
        f.root.writeSettings("[database]\ndriver=postgresql\n[postgresql]\nhost=127.0.0.1\nport=1\nname=x\n"
                             "[web]\nsite=http://127.0.0.1:9/\n");
        auto client = f.make();
        QTRY_VERIFY_WITH_TIMEOUT(client.shell->navbar()->refused(), 20000);
        QCOMPARE(client->lastNotice().iconKind, 2);
        QVERIFY(!client->lastNotice().content.isEmpty());
    }

    void missingDatabaseEndsInANoticeAndMakesNoFile()
    {
        ClientFixture f;
        const QString file = f.root.file(u"bin/vela.db"_s);
        // The embedded database file is removed before a new client is made; the last check makes
        // sure the failed open did not leave an empty file in its place.
        QVERIFY(QFile::remove(file));
        auto client = f.make();
        QTRY_VERIFY(client.shell->navbar()->refused());
        QCOMPARE(client->lastNotice().title, u"致命错误！服务器连接失败！"_s);
        QVERIFY2(client->lastNotice().content.contains(u"找不到数据库文件"_s),
                 qPrintable(client->lastNotice().content));
        QVERIFY(!QFile::exists(file));
    }

    void secondCopyShowsOnlyTheNotice()
    {
        ClientFixture f;
        // The second copy is made only after the first has fully started, so the refusal is
        // checked against a copy that is running.
        f.shell->navbar();
        QTRY_VERIFY(f.shell->isStartedUp());
        auto second = f.make();
        // Set before the second copy's bar is asked for, so the comparison below shows the refused
        // start-up left it unchanged.
        second->LoginHotKey = 1;
        auto* bar = second.shell->navbar();
        // No screen, no bar, no start-up: nothing covers the notice.
        QVERIFY(bar->refused());
        QVERIFY(!second.shell->existingScreen(1));
        QVERIFY(f.fake.started.size() == 1); // only the first copy started the companion
        QCOMPARE(second->LoginHotKey, 1);
        QCOMPARE(second->lastNotice().title, u"您已经启动了Vela！"_s);
        QCOMPARE(second->lastNotice().action, 0);
        // Only the second copy gets the notice; the first copy's last notice stays empty.
        QVERIFY(f.client->lastNotice().title.isEmpty());
        second->RunNoticeAction(0);
        QCOMPARE(f.fake.exits.size(), 1);
        QCOMPARE(f.nubo(u"zaixian"), u"0"_s);
    }

    void endings_data()
    {
        QTest::addColumn<bool>("restart");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QString>("zaixian");
        QTest::newRow("quit signed out") << false << false << u"5"_s;
        QTest::newRow("quit signed in") << false << true << u"4"_s;
        QTest::newRow("restart signed out") << true << false << u"5"_s;
        QTest::newRow("restart signed in") << true << true << u"4"_s;
    }
    void endings()
    {
        QFETCH(bool, restart);
        QFETCH(bool, signedIn);
        ClientFixture f;
        // zaixian starts at 5 so each row can tell whether ending lowered it: 4 when signed in,
        // still 5 when signed out.
        f.store().UpdateFields(u"nubo", u"id", u"00000"_s, {{u"zaixian"_s, 5.0}});
        f.client->files().write(vela::statefile::AutoLogin, u"1"_s);
        f.client->AutoLoginFlag = u"1"_s;
        f.client->setSignedIn(signedIn);
        QVERIFY(f.client->WriteMarker());
        QVERIFY(QFile::exists(f.client->markerPath()));
        // Screen 5 is shown here so the test can check that ending hides it.
        QWidget& screen = *f.shell->screen(5);
        screen.show();

        // Notice action 1 restarts and QuitClient quits. Both must remove the marker, hide the
        // screen and exit with 0. Restart also writes "0" to AutoLogin and starts the Vela program
        // from the install root exactly once.
        if (restart)
            f.client->RunNoticeAction(1);
        else
            f.client->QuitClient(f.shell->navbar());

        // The count goes down on the store's worker; the process ends once it has.
        QTRY_COMPARE(f.fake.exits, QList<int>{0});
        QTEST(f.nubo(u"zaixian"), "zaixian");
        QVERIFY(!QFile::exists(f.client->markerPath()));
        QVERIFY(!screen.isVisible());
        QCOMPARE(f.client->files().read(vela::statefile::AutoLogin), restart ? u"0"_s : u"1"_s);
        const QString vela = QDir(f.root.path()).filePath(u"Vela"_s);
        const auto startedVela = std::count_if(f.fake.started.begin(), f.fake.started.end(),
                                               [&](const auto& s) { return s.first == vela; });
        QCOMPARE(int(startedVela), restart ? 1 : 0);
    }

    void quittingEndsWhileTheStoreDoesNotAnswer()
    {
        ClientFixture f;
        f.client->setSignedIn(true);
        QElapsedTimer clock;
        // The test's own connection holds the database's write lock: the count cannot go down.
        bool ended = false;
        // The test's transaction locks the settings row, so the client's decrement cannot finish;
        // the process must still end within LeaveGraceMs plus 2 s of the quit.
        f.store().InTransaction([&] {
            f.store().LockRow(u"nubo", u"id", u"00000"_s);
            clock.start();
            f.client->QuitClient(nullptr);
            QVERIFY(f.fake.exits.isEmpty()); // never at once: the count goes down first
            ended = QTest::qWaitFor([&f] { return !f.fake.exits.isEmpty(); }, 8000);
        });
        QVERIFY(ended);
        QVERIFY2(clock.elapsed() < vela::Client::LeaveGraceMs + 2000,
                 qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(f.fake.exits, QList<int>{0});
    }

    void markerContentIsExact()
    {
        ClientFixture f;
        QVERIFY(f.client->WriteMarker());
        QFile marker(f.client->markerPath());
        QVERIFY(marker.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(marker.readAll()), vela::Client::MarkerText() + u"\r\n"_s);
    }

    void endAtOnceTouchesNothing()
    {
        ClientFixture f;
        f.client->setSignedIn(true);
        f.client->files().write(vela::statefile::AutoLogin, u"1"_s);
        QVERIFY(f.client->WriteMarker());
        // Action 7 ends at once with code 0 and leaves the marker, AutoLogin "1" and zaixian "0"
        // exactly as they were.
        f.client->RunNoticeAction(7);
        QCOMPARE(f.fake.exits, QList<int>{0});
        QVERIFY(QFile::exists(f.client->markerPath()));
        QCOMPARE(f.client->files().read(vela::statefile::AutoLogin), u"1"_s);
        QCOMPARE(f.nubo(u"zaixian"), u"0"_s);
    }
};

QTEST_MAIN(TestClientShell)
#include "test_client_shell.moc"
