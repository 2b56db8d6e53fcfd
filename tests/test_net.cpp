/*
 * Tests the download helpers and the file-name check against a local web server. Each
 * single-download case writes "old" into the target file first, so a failed download must leave
 * that file as it was. The single-file cases go through downloadAndWait, which turns the
 * asynchronous completion callback into a blocking result. A batch case checks that two downloads
 * run side by side while timers keep firing. A table of names checks which ones IsSafeFileName
 * accepts.
 */
#include "net/Download.h"
#include "net/FileNames.h"
#include "test_net_server.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <optional>

using namespace Qt::StringLiterals;
using vela::test::LocalWebServer;

namespace {

// A download's end arrives later; the test waits for it.
bool downloadAndWait(const QString& url, const QString& file, int timeoutMs = vela::DefaultDownloadTimeoutMs)
{
    // Receiver for the callback; the download is tied to it, and it lives until the wait below is
    // over.
    QObject context;
    // Empty until the callback runs, so "not finished yet" is kept apart from "finished and
    // failed".
    std::optional<bool> ok;
    vela::DownloadToFile(
        url, file, &context, [&ok](bool done) { ok = done; }, timeoutMs);
    // Spins the event loop; the extra 5000 ms lets a download that honours its own timeout report
    // before this wait gives up. Both a wait that runs out and a failed download give false.
    return QTest::qWaitFor([&ok] { return ok.has_value(); }, timeoutMs + 5000) && *ok;
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    // An unreadable or missing file gives an empty array, which never equals "old", so a deleted
    // file fails the content check.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

class TestNet final : public QObject
{
    Q_OBJECT
private slots:
    void downloadToFile_data()
    {
        QTest::addColumn<QString>("path"); // on the test server; a full address when it has a scheme
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QByteArray>("content"); // the file afterwards; it held "old" before
        QTest::newRow("served") << u"/logo.png"_s << true << QByteArray("PNG bytes");
        QTest::newRow("not found keeps the old file") << u"/missing.png"_s << false << QByteArray("old");
        QTest::newRow("server error keeps the old file") << u"/broken.png"_s << false << QByteArray("old");
        // The server sends MaxDownloadBytes + 1 bytes, one past the limit.
        QTest::newRow("too large to be a picture") << u"/huge.png"_s << false << QByteArray("old");
        // The server never answers; the 400 ms timeout below has to end this case.
        QTest::newRow("stalled server times out") << u"/stall.png"_s << false << QByteArray("old");
        QTest::newRow("no local files through file:")
            << u"file:///etc/hostname"_s << false << QByteArray("old");
        // Neither of these two starts with '/', so they go to the download unchanged.
        QTest::newRow("not an address") << u"::nonsense"_s << false << QByteArray("old");
    }
    void downloadToFile()
    {
        QFETCH(QString, path);
        QFETCH(bool, ok);
        LocalWebServer server;
        server.serve("/logo.png", {200, "PNG bytes", false, 0});
        server.serve("/broken.png", {500, "oops", false, 0});
        server.serve("/stall.png", {200, {}, true, 0});
        // Each row reads only the path it names from these four; anything else gets the server's
        // 404.
        server.serve("/huge.png", {200, QByteArray(vela::MaxDownloadBytes + 1, 'x'), false, 0});
        QTemporaryDir dir;
        const QString file = dir.filePath(u"sub/logo.png"_s);
        // Only "sub" is made here, so the download's own folder creation is not what this test
        // covers.
        QDir().mkpath(dir.filePath(u"sub"_s));
        {
            QFile old(file);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("old");
        }
        const QString url = path.startsWith(u'/') ? server.url(path.toLatin1()) : path;
        QElapsedTimer clock;
        clock.start();
        // A 400 ms timeout keeps the stalled row short; the clock check then proves no case waited
        // much longer.
        QCOMPARE(downloadAndWait(url, file, 400), ok);
        QVERIFY(clock.elapsed() < 5000);
        QTEST(readAll(file), "content");
        // No temporary or partial file may be left next to the target after any outcome.
        QCOMPARE(QDir(dir.filePath(u"sub"_s)).entryList(QDir::Files), QStringList{u"logo.png"_s});
    }

    void downloadMakesTheFolder()
    {
        LocalWebServer server;
        server.serve("/a.png", {200, "A", false, 0});
        QTemporaryDir dir;
        // Four folder levels that do not exist yet; the default timeout is used here.
        const QString file = dir.filePath(u"res/pic/app/applogo/a.png"_s);
        QVERIFY(downloadAndWait(server.url("/a.png"), file));
        QCOMPARE(readAll(file), QByteArray("A"));
    }

    void timersRunWhileWaiting()
    {
        // Downloads that run side by side: the server answers only once both are asking.
        LocalWebServer server;
        // With holdUntil 2, neither request is answered until both have arrived, so a batch that
        // ran one download after the other could never finish.
        server.holdUntil = 2;
        server.serve("/a.png", {200, "A", false, 100});
        server.serve("/b.png", {200, "B", false, 100});
        QTemporaryDir dir;
        int ticks = 0;
        QTimer animation;
        // Counts ticks of a 5 ms timer; a nonzero count shows the event loop kept running during
        // the downloads.
        connect(&animation, &QTimer::timeout, this, [&ticks] { ++ticks; });
        animation.start(5);
        vela::DownloadBatch batch(3000);
        // add returns a handle that isFinished and succeeded take later.
        const int a = batch.add(QUrl(server.url("/a.png")), dir.filePath(u"a.png"_s));
        const int b = batch.add(QUrl(server.url("/b.png")), dir.filePath(u"b.png"_s));
        QTRY_VERIFY_WITH_TIMEOUT(batch.isFinished(a) && batch.isFinished(b), 5000);
        QVERIFY(batch.succeeded(a) && batch.succeeded(b));
        QCOMPARE(readAll(dir.filePath(u"a.png"_s)), QByteArray("A"));
        QCOMPARE(readAll(dir.filePath(u"b.png"_s)), QByteArray("B"));
        QVERIFY(ticks > 0);
    }

    void safeFileNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("safe");
        QTest::newRow("plain") << u"贪吃蛇"_s << true;
        QTest::newRow("with spaces and a dot") << u"2048 v1.2"_s << true;
        QTest::newRow("digits") << u"10001"_s << true;
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("blank") << u"   "_s << false;
        QTest::newRow("dot") << u"."_s << false;
        QTest::newRow("dot dot") << u".."_s << false;
        QTest::newRow("climbs out") << u"../../evil"_s << false;
        // ".." is refused anywhere in the name, not only as a whole path part.
        QTest::newRow("dots inside") << u"a..b"_s << false;
        QTest::newRow("slash") << u"a/b"_s << false;
        QTest::newRow("backslash") << u"a\\b"_s << false;
        // A colon is refused even without a separator.
        QTest::newRow("drive") << u"c:evil"_s << false;
        QTest::newRow("line break") << u"a\r\nb"_s << false;
        QTest::newRow("nul") << QString(QChar(0)) << false;
    }
    void safeFileNames()
    {
        QFETCH(QString, name);
        QTEST(vela::IsSafeFileName(name), "safe");
    }
};

QTEST_MAIN(TestNet)
#include "test_net.moc"
