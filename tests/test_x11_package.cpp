// The Debian package as people meet it: unpacked, started by two ordinary users of one computer
// from its read-only program folder, each signing in to an account of their own.
#include "support/InstalledWorld.h"
#include "support/XInput.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <sys/types.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

using vela::test::RunProgram;

// Every file of a folder with its size and time: what a program writing into it would change.
QStringList Snapshot(const QString& folder)
{
    QStringList out;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo f = it.nextFileInfo();
        out << QDir(folder).relativeFilePath(f.filePath()) + u' ' + QString::number(f.size()) + u' ' +
                   QString::number(f.lastModified().toMSecsSinceEpoch());
    }
    out.sort();
    return out;
}

QString Query(const QString& dbFile, const QString& sql)
{
    QString value;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"peek"_s);
        db.setDatabaseName(dbFile);
        db.setConnectOptions(u"QSQLITE_OPEN_READONLY"_s);
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec(sql) && q.next())
                value = q.value(0).toString().trimmed();
        }
    }
    QSqlDatabase::removeDatabase(u"peek"_s);
    return value;
}

struct User
{
    QString name;
    QString home;
    QString account;
    QString password;
    QString root() const { return home + u"/.local/share/Vela"_s; }
};

} // namespace

class TestPackage final : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_unpacked;
    QString m_programs;
    QString m_site;
    QString m_xauth;
    QProcess m_server;
    QList<User> m_users;

    // A command run as the user, with nothing of this process's environment but the display.
    QStringList asUser(const User& u, const QString& program, const QStringList& args) const
    {
        const QString runtime = m_dir.filePath(u"run-"_s + u.name);
        QStringList env = {
            u"HOME="_s + u.home,
            u"USER="_s + u.name,
            u"PATH=/usr/bin:/bin"_s,
            u"LANG=C.UTF-8"_s,
            u"DISPLAY="_s + qEnvironmentVariable("DISPLAY"),
            u"XAUTHORITY="_s + m_xauth,
            u"XDG_RUNTIME_DIR="_s + runtime,
            u"VELA_SYSTEM_SETTINGS="_s + m_unpacked + u"/etc/vela/vela.ini"_s,
            u"QTWEBENGINE_DISABLE_SANDBOX=1"_s,
            u"QT_LOGGING_RULES=vela.slide.debug=true\nvela.navbar.debug=true\nparlo.relay.debug=true"_s};
        return QStringList{u"-u"_s, u.name, u"--"_s, u"env"_s, u"-i"_s} + env + QStringList{program} + args;
    }

    QString runAs(const User& u, const QString& program, const QStringList& args, int* code)
    {
        return RunProgram(u"runuser"_s, asUser(u, program, args), code, true);
    }

    bool waitForLog(const QString& file, const QByteArray& line, int timeoutMs = 40000)
    {
        const bool seen = QTest::qWaitFor(
            [&] {
                QFile log(file);
                return log.open(QIODevice::ReadOnly) && log.readAll().contains(line);
            },
            timeoutMs);
        if (!seen)
            qWarning().noquote() << "not in" << file << ":" << line;
        return seen;
    }

private slots:
    void initTestCase()
    {
        if (::geteuid() != 0)
            QSKIP("makes two users of this computer: run as root (CI does)");
        if (QStandardPaths::findExecutable(u"xdotool"_s).isEmpty() || qEnvironmentVariableIsEmpty("DISPLAY"))
            QFAIL("needs an X display and xdotool (the project's scripts install both)");
        const QStringList debs = QDir(QStringLiteral(VELA_BUILD_DIR "/package")).entryList({u"vela_*.deb"_s});
        QVERIFY2(debs.size() == 1, "the package was not built (cpack into build/package)");
        const QString deb = QStringLiteral(VELA_BUILD_DIR "/package/") + debs.first();

        // Other users must reach the unpacked program folder.
        QFile::setPermissions(m_dir.path(), QFile::Permissions(0x755));
        m_unpacked = m_dir.filePath(u"root"_s);
        int code = 0;
        QString said = RunProgram(u"dpkg-deb"_s, {u"-x"_s, deb, m_unpacked}, &code, true);
        QVERIFY2(code == 0, qPrintable(said));
        m_programs = m_unpacked + u"/usr/lib/vela"_s;

        const QString site = vela::test::StartDemoServer(m_server);
        QVERIFY2(!site.isEmpty(), "the demo web server did not come up");
        m_site = site;
        // The display's key, readable by the two users.
        m_xauth = m_dir.filePath(u"xauth"_s);
        const QString xauth = qEnvironmentVariable("XAUTHORITY");
        if (!xauth.isEmpty())
            QVERIFY(QFile::copy(xauth, m_xauth));
        else
            QFile(m_xauth).open(QIODevice::WriteOnly);
        QFile::setPermissions(m_xauth, QFile::Permissions(0x644));

        m_users = {{u"velapkg1"_s, {}, {}, u"123456"_s}, {u"velapkg2"_s, {}, {}, u"135790"_s}};
        for (User& u : m_users) {
            // Left over from a run that was stopped half-way.
            RunProgram(u"pkill"_s, {u"-KILL"_s, u"-u"_s, u.name}, &code, true);
            RunProgram(u"userdel"_s, {u"-r"_s, u.name}, &code, true);
            QDir(u"/home/"_s + u.name).removeRecursively();
            said = RunProgram(u"useradd"_s, {u"-m"_s, u"-G"_s, u"users"_s, u"-s"_s, u"/bin/sh"_s, u.name},
                              &code, true);
            QVERIFY2(code == 0, qPrintable(said));
            u.home = u"/home/"_s + u.name;
            const QString runtime = m_dir.filePath(u"run-"_s + u.name);
            QVERIFY(QDir().mkpath(runtime));
            RunProgram(u"chown"_s, {u.name, runtime}, &code);
            QFile::setPermissions(runtime, QFile::Permissions(0x700));
        }
    }

    void cleanupTestCase()
    {
        for (const User& u : std::as_const(m_users)) {
            for (const QString& program : {u"/Vela"_s, u"/Parlo"_s})
                for (qint64 pid : vela::test::ProcessesOf(m_programs + program))
                    ::kill(pid_t(pid), SIGKILL);
            int code = 0;
            RunProgram(u"pkill"_s, {u"-KILL"_s, u"-u"_s, u.name}, &code, true);
            RunProgram(u"userdel"_s, {u"-r"_s, u.name}, &code, true);
        }
        m_server.kill();
        m_server.waitForFinished();
    }

    // What a package must carry: a menu entry and metadata that the desktop's tools accept, and
    // the libraries, drivers and font it needs.
    void packageIsWellFormed()
    {
        if (m_unpacked.isEmpty())
            QSKIP("nothing unpacked");
        int code = 0;
        const QString deb =
            QDir(QStringLiteral(VELA_BUILD_DIR "/package")).entryList({u"vela_*.deb"_s}).first();
        const QString depends = RunProgram(
            u"dpkg-deb"_s, {u"-f"_s, QStringLiteral(VELA_BUILD_DIR "/package/") + deb, u"Depends"_s}, &code);
        for (const QString& needed : {u"libqt6widgets6"_s, u"libqt6webenginewidgets6"_s, u"libsodium23"_s,
                                      u"libqt6sql6-sqlite"_s, u"libqt6sql6-psql"_s, u"fonts-wqy-microhei"_s})
            QVERIFY2(depends.contains(needed), qPrintable(needed + u" missing from: "_s + depends));
        // The web room, which the client loads from its own folder.
        QVERIFY(QFile::exists(m_unpacked + u"/usr/lib/vela/vela-web.so"_s));
        const QString entry = m_unpacked + u"/usr/share/applications/io.vela.Vela.desktop"_s;
        QVERIFY(QFile::exists(entry));
        QVERIFY(QFile::exists(m_unpacked + u"/etc/xdg/autostart/io.vela.Vela.desktop"_s));
        QVERIFY(QFile::exists(m_unpacked + u"/usr/share/icons/hicolor/scalable/apps/io.vela.Vela.svg"_s));
        if (!QStandardPaths::findExecutable(u"desktop-file-validate"_s).isEmpty()) {
            const QString said = RunProgram(u"desktop-file-validate"_s, {entry}, &code, true);
            QVERIFY2(code == 0 && said.trimmed().isEmpty(), qPrintable(said));
        }
        if (!QStandardPaths::findExecutable(u"appstreamcli"_s).isEmpty()) {
            const QString said = RunProgram(u"appstreamcli"_s,
                                            {u"validate"_s, u"--no-net"_s,
                                             m_unpacked + u"/usr/share/metainfo/io.vela.Vela.metainfo.xml"_s},
                                            &code, true);
            QVERIFY2(code == 0, qPrintable(said));
        }
        if (!QStandardPaths::findExecutable(u"lintian"_s).isEmpty()) {
            const QString said = RunProgram(
                u"lintian"_s, {u"--no-tag-display-limit"_s, QStringLiteral(VELA_BUILD_DIR "/package/") + deb},
                &code, true);
            QVERIFY2(!said.contains(QRegularExpression(u"(?m)^E: "_s)), qPrintable(said));
        }
        // The settings hold the database password: not for everybody's eyes.
        QVERIFY(!(QFile::permissions(m_unpacked + u"/etc/vela/vela.ini"_s) & QFile::ReadOther));
    }

    // Two people of one computer start the installed Vela, each signs in to their own account and
    // quits; each one's files are in their own data folder and the program folder is as installed.
    void twoUsersEachHaveTheirOwnRoot()
    {
        if (m_unpacked.isEmpty())
            QSKIP("nothing unpacked");
        // dpkg would make the settings readable by the group "users"; the unpacked copy is root's.
        int code = 0;
        RunProgram(u"chgrp"_s, {u"users"_s, m_unpacked + u"/etc/vela/vela.ini"_s}, &code);
        const QStringList before = Snapshot(m_unpacked);

        for (int n = 0; n < m_users.size(); ++n) {
            User& u = m_users[n];
            // The user's own settings point at the demo web server and override the system's.
            const QString config = u.home + u"/.config/vela"_s;
            QVERIFY(QDir().mkpath(config));
            QFile own(config + u"/vela.ini"_s);
            QVERIFY(own.open(QIODevice::WriteOnly));
            own.write(QStringLiteral("[web]\nsite=%1\ndateserver=%1\n").arg(m_site).toUtf8());
            own.close();
            RunProgram(u"chown"_s, {u"-R"_s, u.name, u.home + u"/.config"_s}, &code);

            // The first start lays out the user's root and fills the embedded database with the demo.
            QString said = runAs(u, m_unpacked + u"/usr/bin/vela-admin"_s, {u"demo-world"_s}, &code);
            QVERIFY2(code == 0 && said.contains(u"10000"_s), qPrintable(said));
            if (n == 0) {
                u.account = u"10000"_s;
            } else {
                // The second person signs in to an account of their own.
                u.account =
                    runAs(u, m_unpacked + u"/usr/bin/vela-admin"_s, {u"add-account"_s, u.password}, &code)
                        .trimmed();
                QCOMPARE(code, 0);
                QCOMPARE(u.account, u"10001"_s);
            }
            const QString log = m_dir.filePath(u.name + u".log"_s);
            QProcess client;
            client.setStandardOutputFile(log);
            client.setStandardErrorFile(log);
            client.start(u"runuser"_s, asUser(u, m_unpacked + u"/usr/bin/vela"_s, {}));
            QVERIFY(client.waitForStarted());
            QVERIFY(waitForLog(log, "\"main\" arrived"));
            vela::test::Click(vela::test::LoginPanelPoint(2520 + 600, 2400 + 150));
            vela::test::Type(u.account);
            vela::test::Click(vela::test::LoginPanelPoint(2520 + 600, 3000 + 150));
            vela::test::Type(u.password);
            vela::test::Key(u"Return"_s);
            QVERIFY(waitForLog(log, "relayed account \"" + u.account.toUtf8() + '"'));
            const QString today = QDateTime::currentDateTimeUtc().date().toString(u"yyyy-MM-dd"_s);
            QTRY_COMPARE_WITH_TIMEOUT(
                Query(u.root() + u"/bin/vela.db"_s,
                      u"select lastdate from \"user\" where username='%1'"_s.arg(u.account)),
                today, 20000);
            QVERIFY(waitForLog(log, "bar expanded"));
            vela::test::Click(vela::test::BarBackground(), 2);
            QVERIFY(client.waitForFinished(20000));
            QTRY_VERIFY_WITH_TIMEOUT(vela::test::ProcessesOf(m_programs + u"/Parlo"_s).isEmpty(), 5000);
        }

        for (const User& u : std::as_const(m_users)) {
            QFile last(u.root() + u"/bin/user/user.txt"_s);
            QVERIFY(last.open(QIODevice::ReadOnly));
            QCOMPARE(QString::fromUtf8(last.readAll()).trimmed(), u.account);
            QVERIFY(QFileInfo(u.root() + u"/bin/app/"_s + u.account).isDir());
            QCOMPARE(QFileInfo(u.root() + u"/bin/vela.db"_s).owner(), u.name);
            // The pictures come from the program folder; the skin's are the user's own copies.
            QVERIFY(QFileInfo(u.root() + u"/res/pic/png/close_normal.png"_s).isSymLink());
            QVERIFY(!QFileInfo(u.root() + u"/res/pic/skin/main/mainpic.jpg"_s).isSymLink());
        }
        QCOMPARE(Snapshot(m_unpacked), before);
    }
};

QTEST_GUILESS_MAIN(TestPackage)
#include "test_x11_package.moc"
