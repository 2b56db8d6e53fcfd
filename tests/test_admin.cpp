/*
 * Tests the vela-admin command runner through admin(), which runs a command against a fresh
 * temporary install root and keeps its exit code and both outputs. The tests cover init and
 * seed-demo repeated safely, and making accounts and laying out their screens. They also cover the
 * operator commands that write settings and messages, and the database file's permissions. Further
 * tests check that no command but init creates a database, the exit codes for bad input (2 for
 * usage, 1 for values or state), settings-file errors, address joining, and the SQL Server ODBC
 * connection string.
 */
#include "Admin.h"
#include "datastore/DataStore.h"
#include "files/InstallSettings.h"
#include "support/Fixtures.h"
#include "values/Addresses.h"

#include <QFile>
#include <QTest>
#include <QTextStream>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

struct Result
{
    int code;
    QString out;
    QString err;
};

// Runs a command with its output and error streams writing into strings. Both streams are flushed
// so that buffered text reaches the strings before they are returned.
Result admin(const QString& root, const QStringList& args)
{
    QString out;
    QString err;
    QTextStream o(&out);
    QTextStream e(&err);
    const int code = vela::admin::Run(args, root, o, e);
    o.flush();
    e.flush();
    return {code, out, err};
}

// Returns the permission bits, including setuid, setgid and sticky, or -1 when the file cannot be
// stat'ed.
int fileMode(const QString& path)
{
    struct stat st = {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    return int(st.st_mode & 07777);
}

} // namespace

class TestAdmin final : public QObject
{
    Q_OBJECT
private slots:
    // Running init twice, then seeding twice from the test catalogue, must succeed every time. The
    // rows read afterwards must look as they would after one run.
    void initAndSeedAreIdempotent()
    {
        vela::test::TempInstallRoot root;
        QCOMPARE(admin(root.path(), {u"init"_s}).code, 0);
        QCOMPARE(admin(root.path(), {u"init"_s}).code, 0);
        const QString catalogue = QFINDTESTDATA("data/catalogue.json");
        QVERIFY(!catalogue.isEmpty());
        for (int i = 0; i < 2; ++i) {
            const Result r = admin(root.path(), {u"seed-demo"_s, catalogue});
            QVERIFY2(r.code == 0, qPrintable(r.err));
        }
        vela::DataStore store(root.sqlite());
        QCOMPARE(store.LookupField(u"app", u"appname", u"计算器"_s, u"appurl"),
                 u"http://127.0.0.1:9/apps/calculator/index.html"_s);
        QCOMPARE(store.LookupMany(u"app", u"appid", {u"00001"_s, u"00002"_s}, u"appname").size(), 2);
        QCOMPARE(store.LookupField(u"nubo", u"id", u"00000"_s, u"topisurl"), u"http://127.0.0.1:9/go"_s);
        QCOMPARE(store.LookupField(u"nubo", u"id", u"00000"_s, u"ver"), u"3.2"_s);
        QCOMPARE(store.LookupField(u"nubo", u"id", u"00000"_s, u"idlast"), u"10000"_s);
        QCOMPARE(store.LookupField(u"nubo", u"id", u"00000"_s, u"dianshu2"), u"100"_s);
        QCOMPARE(store.LookupField(u"nubo", u"id", u"00000"_s, u"dianshu25"), u"30000"_s);

        // Operators can make an account and lay out its screen from the catalogue.
        QCOMPARE(admin(root.path(), {u"add-account"_s, u"12"_s}).code, 1);
        // Both "12" and "12a4" are refused with code 1.
        QCOMPARE(admin(root.path(), {u"add-account"_s, u"12a4"_s}).code, 1);
        store.InsertRow(u"user", {{u"username"_s, u"10000"_s}}); // numbers already taken are skipped
        // 10000 is already taken, so the account gets 10001 and idlast moves to 10002.
        const Result made = admin(root.path(), {u"add-account"_s, u"123456"_s, u"演示"_s});
        QCOMPARE(made.code, 0);
        QCOMPARE(made.out.trimmed(), u"10001"_s);
        QCOMPARE(store.LookupField(u"nubo", u"id", u"00000"_s, u"idlast"), u"10002"_s);
        // Laying out screen 2 with apps 00002 then 00001 stores their ids concatenated in that
        // order, "0000200001", and the count 2.
        QCOMPARE(admin(root.path(), {u"user-apps"_s, u"10001"_s, u"2"_s, u"00002"_s, u"00001"_s}).code, 0);
        QCOMPARE(store.LookupField(u"user", u"username", u"10001"_s, u"usernickname"), u"演示"_s);
        QCOMPARE(store.LookupField(u"userapp", u"username", u"10001"_s, u"appid2"), u"0000200001"_s);
        QCOMPARE(store.LookupField(u"user", u"username", u"10001"_s, u"useryingyongshu2"), u"2"_s);
        // An unknown app (00009) and screen 6 are both refused. The check that follows shows the
        // earlier layout of screen 2 untouched.
        QCOMPARE(admin(root.path(), {u"user-apps"_s, u"10001"_s, u"2"_s, u"00009"_s}).code, 1);
        QCOMPARE(admin(root.path(), {u"user-apps"_s, u"10001"_s, u"6"_s, u"00001"_s}).code, 1);
        QCOMPARE(store.LookupField(u"userapp", u"username", u"10001"_s, u"appid2"), u"0000200001"_s);
    }

    void operatorCommands()
    {
        vela::test::TempInstallRoot root;
        QCOMPARE(admin(root.path(), {u"init"_s}).code, 0);
        // The value, with its space and Chinese text, reads back unchanged through get.
        QCOMPARE(admin(root.path(), {u"set"_s, u"fuwuqi"_s, u"nonubo 维护中"_s}).code, 0);
        const Result got = admin(root.path(), {u"get"_s, u"fuwuqi"_s});
        QCOMPARE(got.out.trimmed(), u"nonubo 维护中"_s);
        QCOMPARE(admin(root.path(), {u"tip"_s, u"今晚维护"_s}).code, 0);
        QCOMPARE(
            admin(root.path(), {u"message"_s, u"运营"_s, u"标题"_s, u"内容"_s, u"https://x.org/"_s}).code, 0);

        vela::DataStore store(root.sqlite());
        QCOMPARE(store.LookupField(u"nubo", u"id", u"00000"_s, u"topis"), u"今晚维护"_s);
        // Setting a tip also sets topisurl to "none".
        QCOMPARE(store.LookupField(u"nubo", u"id", u"00000"_s, u"topisurl"), u"none"_s);
        QCOMPARE(store.LookupField(u"nubo", u"id", u"00000"_s, u"rightfooturl"), u"https://x.org/"_s);

        // A message to an account that does not exist fails, and the error names the account. Once
        // the row exists, the message's title goes into userrightfootbiaoti.
        const Result noUser = admin(root.path(), {u"user-message"_s, u"10001"_s, u"a"_s, u"b"_s, u"c"_s});
        QCOMPARE(noUser.code, 1);
        QVERIFY(noUser.err.contains(u"10001"_s));
        store.InsertRow(u"user", {{u"username"_s, u"10001"_s}});
        QCOMPARE(admin(root.path(), {u"user-message"_s, u"10001"_s, u"a"_s, u"b"_s, u"c"_s}).code, 0);
        QCOMPARE(store.LookupField(u"user", u"username", u"10001"_s, u"userrightfootbiaoti"), u"b"_s);
    }

    // -1 means no database exists before the run. The other rows use init to create the file, then
    // loosen its mode.
    void databaseFileIsOwnerOnly_data()
    {
        QTest::addColumn<int>("modeBefore"); // -1: no file yet
        QTest::newRow("made by init") << -1;
        QTest::newRow("readable by everybody") << 0644;
        QTest::newRow("writable by the group") << 0660;
    }
    void databaseFileIsOwnerOnly()
    {
        QFETCH(int, modeBefore);
        vela::test::TempInstallRoot root;
        const QString file = root.file(u"bin/vela.db"_s);
        if (modeBefore >= 0) {
            QCOMPARE(admin(root.path(), {u"init"_s}).code, 0);
            QCOMPARE(::chmod(QFile::encodeName(file).constData(), mode_t(modeBefore)), 0);
        }
        const Result r = admin(root.path(), {u"init"_s});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        // Whatever mode the file had, init leaves it at 0600.
        QCOMPARE(fileMode(file), 0600);
    }

    void commandsOtherThanInitMakeNoDatabase_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("get") << QStringList{u"get"_s, u"fuwuqi"_s};
        QTest::newRow("tip") << QStringList{u"tip"_s, u"维护"_s};
        QTest::newRow("add-account") << QStringList{u"add-account"_s, u"123456"_s};
    }
    // Without a prior init, each of these commands exits with 1, points to "vela-admin init", and
    // creates no database file.
    void commandsOtherThanInitMakeNoDatabase()
    {
        QFETCH(QStringList, args);
        vela::test::TempInstallRoot root;
        const Result r = admin(root.path(), args);
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains(u"vela-admin init"_s), qPrintable(r.err));
        QVERIFY(!QFile::exists(root.file(u"bin/vela.db"_s)));
    }

    // Code 2 is for a missing or unknown command and a missing value. Code 1 is for values the
    // command cannot use, such as an unknown or non-settable field or a missing catalogue.
    void badInputGivesClearErrors_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("code");
        QTest::newRow("no command") << QStringList{} << 2;
        QTest::newRow("unknown command") << QStringList{u"drop"_s} << 2;
        QTest::newRow("unknown field") << QStringList{u"set"_s, u"nosuch"_s, u"1"_s} << 1;
        QTest::newRow("id is not settable") << QStringList{u"set"_s, u"id"_s, u"1"_s} << 1;
        QTest::newRow("missing value") << QStringList{u"set"_s, u"fuwuqi"_s} << 2;
        QTest::newRow("missing catalogue") << QStringList{u"seed-demo"_s, u"/nonexistent.json"_s} << 1;
    }
    void badInputGivesClearErrors()
    {
        QFETCH(QStringList, args);
        vela::test::TempInstallRoot root;
        QCOMPARE(admin(root.path(), {u"init"_s}).code, 0);
        const Result r = admin(root.path(), args);
        QTEST(r.code, "code");
        // Every failure explains itself on the error stream.
        QVERIFY(!r.err.isEmpty());
    }

    void settingsFileProblems_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("mentions");
        QTest::newRow("missing") << QByteArray() << u"找不到设置文件"_s;
        QTest::newRow("bad driver") << QByteArray("[database]\ndriver=oracle\n[web]\nsite=http://a/\n")
                                    << u"oracle"_s;
        QTest::newRow("bad site")
            << QByteArray("[database]\ndriver=sqlite\n[sqlite]\nfile=x.db\n[web]\nsite=ftp://a/\n")
            << u"site"_s;
        QTest::newRow("server without host")
            << QByteArray(
                   "[database]\ndriver=sqlserver\n[sqlserver]\ncatalogue=orrin\n[web]\nsite=http://a/\n")
            << u"地址"_s;
        // A value that is there but unusable is reported like a missing one, never replaced by a
        // default.
        QTest::newRow("sqlite without file")
            << QByteArray("[database]\ndriver=sqlite\n[sqlite]\nfile=\n[web]\nsite=http://a/\n")
            << u"[sqlite] file 缺少或无效"_s;
        // Letters, trailing letters, 70000 and -1 are all refused as ports.
        QTest::newRow("port is not a number")
            << QByteArray("[database]\ndriver=postgresql\n[postgresql]\nhost=db\nport=abc\nname=vela\n"
                          "[web]\nsite=http://a/\n")
            << u"[postgresql] port 缺少或无效"_s;
        QTest::newRow("port with trailing letters")
            << QByteArray("[database]\ndriver=postgresql\n[postgresql]\nhost=db\nport=5432x\nname=vela\n"
                          "[web]\nsite=http://a/\n")
            << u"[postgresql] port 缺少或无效"_s;
        QTest::newRow("port out of range")
            << QByteArray("[database]\ndriver=sqlserver\n[sqlserver]\nhost=db\nport=70000\ncatalogue=orrin\n"
                          "[web]\nsite=http://a/\n")
            << u"[sqlserver] port 缺少或无效"_s;
        QTest::newRow("negative port")
            << QByteArray("[database]\ndriver=sqlserver\n[sqlserver]\nhost=db\nport=-1\ncatalogue=orrin\n"
                          "[web]\nsite=http://a/\n")
            << u"[sqlserver] port 缺少或无效"_s;
        QTest::newRow("bad date server")
            << QByteArray("[database]\ndriver=sqlite\n[sqlite]\nfile=x.db\n[web]\nsite=http://a/\n"
                          "dateserver=nonsense\n")
            << u"[web] dateserver 缺少或无效"_s;
    }
    void settingsFileProblems()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, mentions);
        vela::test::TempInstallRoot root;
        // An empty body means the settings file is removed altogether.
        if (body.isEmpty())
            QFile::remove(root.file(u"bin/vela.ini"_s));
        else
            root.writeSettings(body);
        QString error;
        // Loading the settings and running init must report the same problem.
        QVERIFY(!vela::InstallSettings::load(root.path(), &error));
        QVERIFY2(error.contains(mentions), qPrintable(error));
        const Result r = admin(root.path(), {u"init"_s});
        QCOMPARE(r.code, 1);
        QVERIFY(r.err.contains(mentions));
    }

    // An empty port, unlike "abc", loads and is taken as 0.
    void serverPortIsOptional()
    {
        vela::test::TempInstallRoot root;
        root.writeSettings("[database]\ndriver=postgresql\n[postgresql]\nhost=db\nport=\nname=vela\n"
                           "[web]\nsite=http://a/\n");
        const auto s = vela::InstallSettings::load(root.path(), nullptr);
        QVERIFY(s);
        QCOMPARE(s->database.port, 0); // the driver's own
    }

    // Exactly one slash joins the site and the path. Doubled slashes on either side collapse, and
    // an empty path gives the site's root. A site folder and a query string are kept.
    void siteAddressesHaveOneSlash_data()
    {
        QTest::addColumn<QString>("site");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("address");
        QTest::newRow("site with slash, path with slash")
            << u"http://host:8642/"_s << u"/go"_s << u"http://host:8642/go"_s;
        QTest::newRow("neither has one") << u"http://host:8642"_s << u"go"_s << u"http://host:8642/go"_s;
        QTest::newRow("site without, path with")
            << u"http://host:8642"_s << u"/appstore"_s << u"http://host:8642/appstore"_s;
        QTest::newRow("site with, path without")
            << u"http://host:8642/"_s << u"go"_s << u"http://host:8642/go"_s;
        QTest::newRow("empty path is the root")
            << u"http://host:8642"_s << QString() << u"http://host:8642/"_s;
        QTest::newRow("root path") << u"http://host:8642/"_s << u"/"_s << u"http://host:8642/"_s;
        QTest::newRow("doubled slashes on both sides")
            << u"http://host//"_s << u"//go"_s << u"http://host/go"_s;
        QTest::newRow("site in a folder")
            << u"http://host/vela/"_s << u"/api/nubo/ad1.htm"_s << u"http://host/vela/api/nubo/ad1.htm"_s;
        QTest::newRow("path with a query")
            << u"https://host/"_s << u"/go?from=vela"_s << u"https://host/go?from=vela"_s;
    }
    void siteAddressesHaveOneSlash()
    {
        QFETCH(QString, site);
        QFETCH(QString, path);
        QTEST(vela::JoinAddress(site, path), "address");

        // The settings' own site goes through the same join.
        vela::test::TempInstallRoot root;
        // The settings file's site must join exactly as JoinAddress does.
        root.writeSettings("[database]\ndriver=sqlite\n[sqlite]\nfile=x.db\n[web]\nsite=" + site.toUtf8() +
                           "\n");
        const auto settings = vela::InstallSettings::load(root.path(), nullptr);
        QVERIFY(settings);
        QTEST(settings->siteAddress(path), "address");
    }

    // The sqlserver driver maps to QODBC with FreeTDS. The server and database are wrapped in
    // braces, and the port stands between them.
    void sqlServerSettingsBuildTheOdbcConnection()
    {
        vela::test::TempInstallRoot root;
        root.writeSettings("[database]\ndriver=sqlserver\n[sqlserver]\nhost=db.example\nport=1433\n"
                           "catalogue=orrin\nuser=orrin\npassword=802615047\n[web]\nsite=http://a/\n");
        const auto s = vela::InstallSettings::load(root.path(), nullptr);
        QVERIFY(s);
        QCOMPARE(s->database.qtDriverName(), u"QODBC"_s);
        QCOMPARE(s->database.user, u"orrin"_s);
        QCOMPARE(s->database.password, u"802615047"_s);
        const QString odbc = s->database.odbcConnectionString();
        QVERIFY(odbc.contains(u"DRIVER={FreeTDS}"_s));
        QVERIFY(odbc.contains(u"SERVER={db.example};PORT=1433;DATABASE={orrin}"_s));
        QVERIFY(!odbc.contains(u"802615047"_s)); // the password travels separately, never in the string
    }
};

// These tests need no GUI application object.
QTEST_GUILESS_MAIN(TestAdmin)
#include "test_admin.moc"
