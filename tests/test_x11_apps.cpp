// The apps as a user meets them: the installed client, the demo web server and a fresh database.
// Sign in, open the store from "+更多", add an app from it, open that app from its new icon, and
// delete it through the icon menu; each step waits on the programs' log or the rows it changes.
#include "datastore/DataStore.h"
#include "files/InstallSettings.h"
#include "support/InstalledWorld.h"
#include "support/XInput.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

using vela::test::Click;
using vela::test::ClickButton;
using vela::test::LoginPanelPoint;
using vela::test::Type;

class TestApps final : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_root;
    QString m_account;
    QProcess m_server;
    QProcess m_client;
    std::unique_ptr<vela::DataStore> m_store;

    QString nubo(QStringView field) { return m_store->LookupFieldOrEmpty(u"nubo", u"id", u"00000"_s, field); }
    QString user(QStringView table, QStringView field)
    {
        return m_store->LookupFieldOrEmpty(table, u"username", m_account, field);
    }
    // Waits until the log holds the line, counting from the given number of earlier ones.
    bool waitForLog(const QByteArray& line, int times = 1, int timeoutMs = 30000)
    {
        const bool seen = QTest::qWaitFor(
            [&] {
                QFile log(m_dir.filePath(u"client.log"_s));
                return log.open(QIODevice::ReadOnly) && log.readAll().count(line) >= times;
            },
            timeoutMs);
        if (!seen) {
            QFile log(m_dir.filePath(u"client.log"_s));
            log.open(QIODevice::ReadOnly);
            const QList<QByteArray> lines = log.readAll().split('\n');
            qWarning().noquote() << "not in the log:" << line << "; its end:\n"
                                 << lines.mid(std::max<qsizetype>(0, lines.size() - 15)).join('\n');
        }
        return seen;
    }

private slots:
    void initTestCase()
    {
        if (QStandardPaths::findExecutable(u"xdotool"_s).isEmpty() || qEnvironmentVariableIsEmpty("DISPLAY"))
            QFAIL("needs an X display and xdotool (the project's scripts install both)");
        m_root = m_dir.filePath(u"vela"_s);
        const QString installFailure = vela::test::InstallRootAt(m_root);
        QVERIFY2(installFailure.isEmpty(), qPrintable(installFailure));
        int code = 0;
        const QString site = vela::test::StartDemoServer(m_server);
        QVERIFY2(!site.isEmpty(), "the demo web server did not come up");
        QVERIFY(vela::test::PointAtSite(m_root, site));
        const QString admin = m_root + u"/vela-admin"_s;
        vela::test::RunProgram(admin, {u"init"_s}, &code);
        QCOMPARE(code, 0);
        vela::test::RunProgram(admin, {u"seed-demo"_s}, &code);
        QCOMPARE(code, 0);
        m_account =
            vela::test::RunProgram(admin, {u"add-account"_s, u"135790"_s, u"应用"_s}, &code).trimmed();
        QCOMPARE(code, 0);
        m_store = std::make_unique<vela::DataStore>(vela::InstallSettings::load(m_root, nullptr)->database);
    }

    void cleanupTestCase() { vela::test::StopPrograms(m_client, m_root, m_server); }

    void addOpenAndDeleteAnApp()
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"HOME"_s, m_dir.path());
        env.insert(u"XDG_RUNTIME_DIR"_s, m_dir.path());
        env.insert(u"QT_LOGGING_RULES"_s,
                   u"vela.startup.debug=true\nvela.slide.debug=true\nvela.login.debug=true\n"
                   u"vela.apps.debug=true\nvela.menu.debug=true"_s);
        m_client.setProcessEnvironment(env);
        // One channel into the file: two would write over each other at their own offsets.
        m_client.setProcessChannelMode(QProcess::MergedChannels);
        m_client.setStandardOutputFile(m_dir.filePath(u"client.log"_s));
        m_client.start(m_root + u"/Vela"_s, {});
        QVERIFY(m_client.waitForStarted());
        QVERIFY(waitForLog("\"main\" arrived"));

        Click(LoginPanelPoint(2520 + 600, 2400 + 150));
        Type(m_account);
        Click(LoginPanelPoint(2520 + 600, 3000 + 150));
        Type(u"135790"_s);
        vela::test::RunProgram(u"xdotool"_s, {u"key"_s, u"Return"_s});
        QTRY_COMPARE_WITH_TIMEOUT(nubo(u"zaixian"), u"1"_s, 30000);
        // The day's first login has its award by the time the date is stored.
        const QString today = QDateTime::currentDateTimeUtc().date().toString(u"yyyy-MM-dd"_s);
        QTRY_COMPARE_WITH_TIMEOUT(user(u"user", u"lastdate"), today, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(user(u"user", u"userjifen").toInt() > 0, 10000);
        const int points = user(u"user", u"userjifen").toInt();

        // "+更多" opens the store in an app window, 4500 × 6000 twips smaller than the display.
        Click({100 + 24, 100 + 24});
        QVERIFY(waitForLog("app window opened 应用市场-加更多"));
        // Pages are logged by their host: the store is the first page from the site.
        QVERIFY(waitForLog("page loaded true 127.0.0.1\n"));

        // The first card's add link (计算器), in a window at (200, 150) pixels.
        Click({472, 344});
        QVERIFY(waitForLog("app installed 计算器 on screen 1"));
        QCOMPARE(user(u"userapp", u"appid1"), u"10001"_s);
        QCOMPARE(user(u"user", u"useryingyongshu1"), u"1"_s);
        QCOMPARE(nubo(u"anzhuang"), u"1"_s);
        QTRY_COMPARE_WITH_TIMEOUT(user(u"user", u"userjifen"), QString::number(points + 2), 10000);

        // The store goes; the new icon (after "+更多" in the first row) opens the app.
        Click({200 + (14490 - 765) / 15 + 20, 150 + 14});
        QVERIFY(waitForLog("app window closed"));
        const QPoint icon{(1500 + 720 + 1292) / 15 + 24, 100 + 24};
        Click(icon);
        QVERIFY(waitForLog("app window opened 计算器"));
        QVERIFY(waitForLog("page loaded true 127.0.0.1\n", 2));
        QTRY_COMPARE_WITH_TIMEOUT(nubo(u"shiyong"), u"1"_s, 10000);

        // Right press, delete: the icon goes, the rows change, 5 points go.
        ClickButton(icon, 3);
        QVERIFY(waitForLog("icon menu shown for icon 1"));
        QVERIFY(waitForLog("menu unrolled"));
        Click({icon.x() + 30, icon.y() + 720 / 15 + 8});
        QVERIFY(waitForLog("app deleted from screen 1"));
        QCOMPARE(user(u"userapp", u"appid1"), QString());
        QCOMPARE(user(u"user", u"useryingyongshu1"), u"0"_s);
        QCOMPARE(nubo(u"shanchu"), u"1"_s);
        QTRY_COMPARE_WITH_TIMEOUT(user(u"user", u"userjifen"), QString::number(points + 2 - 5), 10000);
    }
};

QTEST_GUILESS_MAIN(TestApps)
#include "test_x11_apps.moc"
