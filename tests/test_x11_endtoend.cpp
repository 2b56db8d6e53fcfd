// The whole system as a user meets it: the installed client and companion, the demo web server and
// a fresh database, driven through the real windows with the X test extension (xdotool).
#include "datastore/DataStore.h"
#include "files/InstallSettings.h"
#include "support/InstalledWorld.h"
#include "support/WindowManager.h"
#include "support/XInput.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

using vela::test::Click;
using vela::test::Key;
using vela::test::LoginPanelPoint;
using vela::test::Type;

class TestEndToEnd final : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_root;
    vela::test::WindowManager m_wm;
    QProcess m_server;
    QProcess m_client;
    std::unique_ptr<vela::DataStore> m_store;

    QString nubo(QStringView field) { return m_store->LookupFieldOrEmpty(u"nubo", u"id", u"00000"_s, field); }

    // Waits until the programs' shared log holds the line (their own word for a state the test
    // cannot see from outside, such as the end of an animation).
    bool waitForLog(const QByteArray& line, int timeoutMs = 20000)
    {
        const bool seen = QTest::qWaitFor(
            [&] {
                QFile log(m_dir.filePath(u"client.log"_s));
                return log.open(QIODevice::ReadOnly) && log.readAll().contains(line);
            },
            timeoutMs);
        if (!seen)
            qWarning().noquote() << "not in the log:" << line;
        return seen;
    }

private slots:
    void initTestCase()
    {
        if (QStandardPaths::findExecutable(u"xdotool"_s).isEmpty() || qEnvironmentVariableIsEmpty("DISPLAY"))
            QFAIL("needs an X display and xdotool (the project's scripts install both)");
        QString why;
        if (!m_wm.start(&why) && m_wm.cannotRunHere())
            QSKIP(qPrintable(why));
        QVERIFY2(why.isEmpty(), qPrintable(why));
        m_root = m_dir.filePath(u"vela"_s);
        const QString installFailure = vela::test::InstallRootAt(m_root);
        QVERIFY2(installFailure.isEmpty(), qPrintable(installFailure));
        int code = 0;

        const QString site = vela::test::StartDemoServer(m_server);
        QVERIFY2(!site.isEmpty(), "the demo web server did not come up");
        QVERIFY(vela::test::PointAtSite(m_root, site));
        const QString admin = m_root + u"/vela-admin"_s;
        const QString initialised = vela::test::RunProgram(admin, {u"init"_s}, &code);
        QVERIFY2(code == 0 && initialised.contains(u"数据库"_s), qPrintable(initialised));
        const QString seeded = vela::test::RunProgram(admin, {u"seed-demo"_s}, &code);
        QVERIFY2(code == 0, qPrintable(seeded));
        // The welcome tip bar lies over the top of the screen, the bar's place, until it is closed;
        // the relay's own tests show and close it.
        vela::test::RunProgram(admin, {u"set"_s, u"topis"_s, u"none"_s}, &code);
        QCOMPARE(code, 0);
        m_store = std::make_unique<vela::DataStore>(vela::InstallSettings::load(m_root, nullptr)->database);
    }

    void cleanupTestCase() { vela::test::StopPrograms(m_client, m_root, m_server); }

    void registerSignInAndQuit()
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"HOME"_s, m_dir.path());
        env.insert(u"XDG_RUNTIME_DIR"_s, m_dir.path());
        env.insert(u"QT_LOGGING_RULES"_s,
                   u"parlo.relay.debug=true\nvela.startup.debug=true\nvela.slide.debug=true\n"
                   u"vela.login.debug=true\nvela.navbar.debug=true"_s);
        m_client.setProcessEnvironment(env);
        // The companion is started by the client and writes to the same log.
        m_client.setStandardOutputFile(m_dir.filePath(u"client.log"_s));
        m_client.setStandardErrorFile(m_dir.filePath(u"client.log"_s));
        m_client.start(m_root + u"/Vela"_s, {});
        QVERIFY(m_client.waitForStarted());

        // The splash goes after four seconds; the companion is running by then, and screen 1 slides in.
        QTRY_VERIFY_WITH_TIMEOUT(vela::test::ProcessesOf(m_root + u"/Parlo"_s).size() == 1, 20000);
        QVERIFY(waitForLog("\"main\" arrived"));

        // Registration: "没有账号？", then the password twice and a nickname.
        Click(LoginPanelPoint(5400 + 300, 2400 + 150));
        QVERIFY(waitForLog("panel settled in registration mode"));
        Click(LoginPanelPoint(2520 + 600, 2280 + 150));
        Type(u"246810"_s);
        Click(LoginPanelPoint(2520 + 600, 2760 + 150));
        Type(u"246810"_s);
        Click(LoginPanelPoint(2520 + 600, 3240 + 150));
        Type(u"e2e"_s);
        Click(LoginPanelPoint(3960 + 325 + 750, 3840 + 225));
        QTRY_COMPARE_WITH_TIMEOUT(nubo(u"idlast"), u"10001"_s, 20000);
        const QString account = u"10000"_s;
        QCOMPARE(nubo(u"yonghu"), u"1"_s);
        QVERIFY(m_store->LookupField(u"user", u"username", account, u"userpwd").startsWith(u"$argon2id$"_s));

        // An operator gives the new account three apps before it signs in.
        int code = 0;
        vela::test::RunProgram(m_root + u"/vela-admin"_s,
                               {u"user-apps"_s, account, u"1"_s, u"10001"_s, u"10006"_s, u"10005"_s}, &code);
        QCOMPARE(code, 0);

        // Five seconds later the panel is back in login mode with the new number filled in.
        QVERIFY(waitForLog("panel settled in login mode", 40000));
        Click(LoginPanelPoint(2520 + 600, 3000 + 150));
        Type(u"246810"_s);
        Key(u"Return"_s);

        QTRY_COMPARE_WITH_TIMEOUT(nubo(u"zaixian"), u"1"_s, 30000);
        const QString today = QDateTime::currentDateTimeUtc().date().toString(u"yyyy-MM-dd"_s);
        QTRY_COMPARE_WITH_TIMEOUT(m_store->LookupField(u"user", u"username", account, u"lastdate"), today,
                                  20000);
        // The daily award follows the date by one statement.
        QTRY_COMPARE_WITH_TIMEOUT(m_store->LookupField(u"user", u"username", account, u"userjifen"), u"25"_s,
                                  20000);
        QVERIFY(QFile::exists(m_dir.filePath(u"nubo.txt"_s)));
        // Screen 1 placed the three apps: their records and their logos from the web server.
        const QStringList names = {u"计算器"_s, u"贪吃蛇"_s, u"2048"_s};
        for (int i = 1; i <= 3; ++i) {
            const QString record = m_root + u"/bin/app/"_s + account + u'/' + QString::number(i) + u".txt"_s;
            QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(record), 20000);
            QFile f(record);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(QString::fromUtf8(f.readAll()).trimmed(), names.at(i - 1));
            QTRY_VERIFY_WITH_TIMEOUT(
                QFile::exists(m_root + u"/res/pic/app/applogo/"_s + names.at(i - 1) + u".png"_s), 20000);
        }
        // The companion has the account.
        QVERIFY(waitForLog("relayed account \"10000\""));

        // A double-click on the bar's background ends the client, and the companion follows.
        QVERIFY(waitForLog("bar expanded"));
        Click(vela::test::BarBackground(), 2);
        QVERIFY(m_client.waitForFinished(15000));
        QTRY_VERIFY_WITH_TIMEOUT(vela::test::ProcessesOf(m_root + u"/Parlo"_s).isEmpty(), 3000);
        QCOMPARE(nubo(u"zaixian"), u"0"_s);
        QVERIFY(!QFile::exists(m_dir.filePath(u"nubo.txt"_s)));
    }
};

QTEST_GUILESS_MAIN(TestEndToEnd)
#include "test_x11_endtoend.moc"
