// The installed companion on a real display: a message an operator sends to the signed-in account
// comes up as a pop-up window within a poll, above the message to everybody that is up, and
// closing it uses the message up.
#include "channel/ChannelServer.h"
#include "channel/CompanionWatchdog.h"
#include "channel/LoginRelay.h"
#include "datastore/DataStore.h"
#include "files/InstallSettings.h"
#include "platform/Platform.h"
#include "support/ChannelWaits.h"
#include "support/InstalledWorld.h"

#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

QString Run(const QString& program, const QStringList& args, int* code = nullptr)
{
    return vela::test::RunProgram(program, args, code, true);
}

// The visible window whose name is the given title, or 0.
qulonglong VisibleWindow(const QString& title)
{
    const QString found =
        Run(u"xdotool"_s, {u"search"_s, u"--onlyvisible"_s, u"--name"_s, u'^' + title + u'$'});
    return found.split(u'\n', Qt::SkipEmptyParts).value(0).toULongLong();
}

// Whether window lies above other in the stacking order of the root's children (which
// xwininfo lists from the top down).
bool StackedAbove(qulonglong window, qulonglong other)
{
    qsizetype windowAt = -1, otherAt = -1;
    const QStringList lines = Run(u"xwininfo"_s, {u"-root"_s, u"-children"_s}).split(u'\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const qulonglong id = lines.at(i).trimmed().section(u' ', 0, 0).toULongLong(nullptr, 16);
        if (id == window)
            windowAt = i;
        else if (id == other)
            otherAt = i;
    }
    return windowAt >= 0 && otherAt >= 0 && windowAt < otherAt;
}

QRect WindowGeometry(qulonglong window)
{
    QRect r;
    const QString shell = Run(u"xdotool"_s, {u"getwindowgeometry"_s, u"--shell"_s, QString::number(window)});
    for (const QString& line : shell.split(u'\n', Qt::SkipEmptyParts)) {
        const QString value = line.section(u'=', 1);
        if (line.startsWith(u"X="_s))
            r.moveLeft(value.toInt());
        else if (line.startsWith(u"Y="_s))
            r.moveTop(value.toInt());
        else if (line.startsWith(u"WIDTH="_s))
            r.setWidth(value.toInt());
        else if (line.startsWith(u"HEIGHT="_s))
            r.setHeight(value.toInt());
    }
    return r;
}

} // namespace

class TestRelayPopups final : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_root;
    std::unique_ptr<vela::DataStore> m_store;

private slots:
    void initTestCase()
    {
        if (QStandardPaths::findExecutable(u"xdotool"_s).isEmpty() || qEnvironmentVariableIsEmpty("DISPLAY"))
            QSKIP("needs an X display and xdotool (the project's scripts install both)");
        // The endpoints live in the runtime folder; keep this run's apart.
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_dir.path()));
        m_root = m_dir.filePath(u"vela"_s);
        const QString installFailure = vela::test::InstallRootAt(m_root);
        QVERIFY2(installFailure.isEmpty(), qPrintable(installFailure));
        int code = 0;
        QCOMPARE((Run(m_root + u"/vela-admin"_s, {u"init"_s}, &code), code), 0);
        m_store = std::make_unique<vela::DataStore>(vela::InstallSettings::load(m_root, nullptr)->database);
    }

    void accountMessageComesUpAndClosingUsesItUp()
    {
        int code = 0;
        const QString account =
            Run(m_root + u"/vela-admin"_s, {u"add-account"_s, u"246810"_s}, &code).trimmed();
        QCOMPARE(code, 0);
        // A new account comes with a welcome message; this test sends its own.
        m_store->UpdateFields(u"user", u"username", account, {{u"userrightfootbiaoti"_s, u"none"_s}});

        // This test plays the client: it answers on the client's topic and starts the installed
        // companion the way the client does, handing it this run's key.
        const vela::LocalChannel channel(m_root);
        vela::ChannelServer presence(channel, vela::endpoint::ClientPresence());
        QVERIFY(presence.publish());
        vela::CompanionWatchdog watchdog(channel, *vela::SystemPlatform().starter, m_root);
        QVERIFY(watchdog.StartCompanion());
        QTRY_VERIFY_WITH_TIMEOUT(vela::test::Probe(channel, vela::endpoint::RelayAuth()).ok(), 10000);
        QVERIFY(vela::test::RelayLoginAndWait(
            account, m_store->LookupField(u"user", u"username", account, u"pwdweishu"), channel));

        // A message to everybody comes first; the account's comes up right above it, not over it.
        const QString everybodyTitle = u"News-for-"_s + account;
        QCOMPARE((Run(m_root + u"/vela-admin"_s,
                      {u"message"_s, u"运营中心"_s, everybodyTitle, u"周末活动。"_s}, &code),
                  code),
                 0);
        qulonglong everybody = 0;
        QTRY_VERIFY_WITH_TIMEOUT((everybody = VisibleWindow(everybodyTitle)) != 0, 6000);
        const QString title = u"Reward-for-"_s + account;
        QCOMPARE((Run(m_root + u"/vela-admin"_s,
                      {u"user-message"_s, account, u"客服"_s, title, u"已到账50积分。"_s}, &code),
                  code),
                 0);
        qulonglong popup = 0;
        QTRY_VERIFY_WITH_TIMEOUT((popup = VisibleWindow(title)) != 0, 6000);
        const QRect below = WindowGeometry(everybody);
        QTRY_COMPARE_WITH_TIMEOUT(WindowGeometry(popup), below.translated(0, -below.height()), 3000);

        // A full-screen window mapped later, as the client's screens are, does not keep it covered.
        QWidget cover(nullptr, Qt::FramelessWindowHint);
        cover.setWindowTitle(u"cover"_s);
        cover.setGeometry(QGuiApplication::primaryScreen()->geometry());
        cover.show();
        QVERIFY(QTest::qWaitForWindowExposed(&cover));
        QTRY_VERIFY_WITH_TIMEOUT(StackedAbove(popup, cover.winId()), 6000);

        // The close button keeps its right edge on the pop-up's, at the top.
        const QRect at = WindowGeometry(popup);
        QVERIFY2(at.width() > 40, qPrintable(QString::number(at.width())));
        Run(u"xdotool"_s, {u"mousemove"_s, QString::number(at.right() - 20), QString::number(at.top() + 14),
                           u"click"_s, u"1"_s});
        QTRY_COMPARE_WITH_TIMEOUT(m_store->LookupField(u"user", u"username", account, u"userrightfootbiaoti"),
                                  u"none"_s, 5000);
        for (const char16_t* field : {u"userrightfootneirong", u"userrightfootname", u"userrightfooturl"})
            QCOMPARE(m_store->LookupField(u"user", u"username", account, QString::fromUtf16(field)),
                     u"none"_s);
        QTRY_COMPARE_WITH_TIMEOUT(VisibleWindow(title), 0ull, 5000);
        // The message to everybody stays where it was.
        QCOMPARE(WindowGeometry(everybody), below);

        // The client goes; so does the companion.
        presence.withdraw();
        QTRY_VERIFY_WITH_TIMEOUT(!vela::test::Probe(channel, vela::endpoint::RelayAuth()).ok(), 5000);
    }
};

QTEST_MAIN(TestRelayPopups)
#include "test_x11_relay_popups.moc"
