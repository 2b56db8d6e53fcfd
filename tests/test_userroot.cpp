// Where the programs find their install root: a developer's own, or for an installed package each
// user's root laid out from the read-only program folder, with the system's settings and the user's.
#include "files/UserRoot.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

bool Write(const QString& file, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(file).path());
    QFile f(file);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(content) == content.size();
}

QByteArray Read(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

const QByteArray SystemSettings = "[database]\ndriver=sqlite\n[sqlite]\nfile=bin/vela.db\n"
                                  "[web]\nsite=http://system.example\n";

} // namespace

class TestUserRoot final : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_program;

private slots:
    void init()
    {
        QVERIFY(m_dir.isValid());
        QDir(m_dir.path()).removeRecursively();
        QDir().mkpath(m_dir.path());
        m_program = m_dir.filePath(u"usr/lib/vela"_s);
        QVERIFY(Write(m_program + u"/Vela"_s, "program"));
        QVERIFY(Write(m_program + u"/res/pic/png/close_normal.png"_s, "picture"));
        QVERIFY(Write(m_program + u"/res/pic/png/loginbanner.png"_s, "banner"));
        QVERIFY(Write(m_program + u"/res/pic/skin/main/mainpic.jpg"_s, "shipped skin"));
        QVERIFY(Write(m_program + u"/bin/demo/catalogue.json"_s, "{}"));
        QVERIFY(Write(m_dir.filePath(u"etc/vela/vela.ini"_s), SystemSettings));
        qputenv("VELA_SYSTEM_SETTINGS", m_dir.filePath(u"etc/vela/vela.ini"_s).toUtf8());
        qputenv("XDG_DATA_HOME", m_dir.filePath(u"home/.local/share"_s).toUtf8());
        qputenv("XDG_CONFIG_HOME", m_dir.filePath(u"home/.config"_s).toUtf8());
    }

    void developerRootStaysAsItIs()
    {
        QVERIFY(Write(m_program + u"/bin/vela.ini"_s, SystemSettings));
        vela::InstallLocation at;
        QVERIFY(vela::LocateInstallRoot(m_program, &at, nullptr));
        QCOMPARE(at.root, m_program);
        QVERIFY(!at.perUser);
        QVERIFY(!QFileInfo::exists(m_dir.filePath(u"home/.local/share/Vela"_s)));
    }

    void packageGetsOneRootPerUser()
    {
        vela::InstallLocation at;
        QString error;
        QVERIFY2(vela::LocateInstallRoot(m_program, &at, &error), qPrintable(error));
        QVERIFY(at.perUser);
        const QString root = m_dir.filePath(u"home/.local/share/Vela"_s);
        QCOMPARE(at.root, root);
        // Read-only files are links into the program folder; what the programs write is a copy.
        QVERIFY(QFileInfo(root + u"/Vela"_s).isSymLink());
        QVERIFY(QFileInfo(root + u"/res/pic/png/close_normal.png"_s).isSymLink());
        for (const QString& own : {u"/res/pic/png/loginbanner.png"_s, u"/res/pic/skin/main/mainpic.jpg"_s,
                                   u"/bin/demo/catalogue.json"_s}) {
            QVERIFY2(QFileInfo(root + own).isFile() && !QFileInfo(root + own).isSymLink(), qPrintable(own));
        }

        // A skin the user applied stays through the next start; a picture a newer package no longer
        // ships goes, and a new one appears.
        QVERIFY(Write(root + u"/res/pic/skin/main/mainpic.jpg"_s, "applied skin"));
        QVERIFY(QFile::remove(m_program + u"/res/pic/png/close_normal.png"_s));
        QVERIFY(Write(m_program + u"/res/pic/png/close_mousemove.png"_s, "new picture"));
        QVERIFY(vela::LocateInstallRoot(m_program, &at, &error));
        QCOMPARE(Read(root + u"/res/pic/skin/main/mainpic.jpg"_s), QByteArray("applied skin"));
        QVERIFY(!QFileInfo(root + u"/res/pic/png/close_normal.png"_s).isSymLink());
        QCOMPARE(Read(root + u"/res/pic/png/close_mousemove.png"_s), QByteArray("new picture"));
        QCOMPARE(Read(m_program + u"/res/pic/skin/main/mainpic.jpg"_s), QByteArray("shipped skin"));
    }

    // The user's own file overrides the system-wide one key by key; relative paths stay below the
    // user's root.
    void settingsAreLayered()
    {
        vela::InstallLocation at;
        QVERIFY(vela::LocateInstallRoot(m_program, &at, nullptr));
        QString error;
        auto s = vela::LoadSettings(at, &error);
        QVERIFY2(s, qPrintable(error));
        QCOMPARE(s->site.host(), u"system.example"_s);
        QCOMPARE(s->database.database, at.root + u"/bin/vela.db"_s);

        QVERIFY(Write(m_dir.filePath(u"home/.config/vela/vela.ini"_s), "[web]\nsite=http://own.example\n"));
        s = vela::LoadSettings(at, &error);
        QVERIFY2(s, qPrintable(error));
        QCOMPARE(s->site.host(), u"own.example"_s);
        QCOMPARE(s->database.kind, vela::ConnectionSettings::Kind::SQLite);

        // A bad value in the user's file is reported, not replaced by the system's.
        QVERIFY(Write(m_dir.filePath(u"home/.config/vela/vela.ini"_s), "[web]\nsite=nowhere\n"));
        QVERIFY(!vela::LoadSettings(at, &error));
        QVERIFY(error.contains(u"web"_s));

        if (::geteuid() != 0) {
            QFile::setPermissions(m_dir.filePath(u"etc/vela/vela.ini"_s), QFile::WriteOwner);
            QVERIFY(!vela::LoadSettings(at, &error));
            QVERIFY(error.contains(u"users"_s));
        }
    }
};

QTEST_GUILESS_MAIN(TestUserRoot)
#include "test_userroot.moc"
