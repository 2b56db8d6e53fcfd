// Starts the real vela-demo-server on a free port and checks what the client
// relies on: the Date of a HEAD, the store page's install links, the pages and
// pictures on their fixed paths, and that nothing outside the site is served.
#include "catalogue.h"
#include "demoserverprocess.h"
#include "siteroots.h"

#include <QBuffer>
#include <QDateTime>
#include <QFile>
#include <QImage>
#include <QJsonObject>
#include <QLocale>
#include <QMovie>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QSet>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Keeps only the parts of a reply the tests compare; status stays 0 when the reply carried no HTTP
// status attribute, as when no answer came.
struct Fetched
{
    int status = 0;
    QByteArray contentType;
    QByteArray date;
    QByteArray body;
};

} // namespace

// Every test talks to the one server started in initTestCase, either through QNetworkAccessManager
// (fetch) or through a hand-driven socket (rawRequest, connectTo, exchange) when the exact bytes
// on the wire matter.
class TestDemoServer final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void headGivesTodaysDate_data();
    void headGivesTodaysDate();
    void fixedPathsAreServed_data();
    void fixedPathsAreServed();
    void leafAnimationPlays();
    void appStoreListsEveryApp();
    void everyCatalogueAddressIsServed();
    void catalogueRowsAreComplete();
    void climbingOutIsRefused_data();
    void climbingOutIsRefused();
    void symlinkOutOfRootIsRefused();
    void bodiesAreJudgedBeforeTheyAreRead_data();
    void bodiesAreJudgedBeforeTheyAreRead();
    void oneRequestPerConnection();

private:
    Fetched fetch(const QByteArray& method, const QString& path);
    QByteArray rawRequest(const QByteArray& requestLine);
    bool connectTo(QTcpSocket& socket) const;
    static QByteArray exchange(QTcpSocket& socket, const QByteArray& bytes);

    // Started once in initTestCase and shared by all tests, so one test's requests reach the same
    // process as the next one's.
    DemoServerProcess m_server;
    // Base address of the running server; every request path is appended to it, and its host and
    // port drive the raw socket connections.
    QString m_site;
    QNetworkAccessManager m_network;
    // Empty until initTestCase loads it; the tests dereference it directly, relying on a failed
    // load having stopped the run.
    std::optional<Catalogue> m_catalogue;
};

// A QVERIFY failure here stops Qt Test from running any later test, so the catalogue and the
// server are guaranteed to exist for every test below.
void TestDemoServer::initTestCase()
{
    QString error;
    m_catalogue = Catalogue::load(QStringLiteral(VELA_DEMO_DIR "/catalogue.json"), &error);
    QVERIFY2(m_catalogue, qPrintable(error));

    const QString failure = m_server.start();
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    m_site = m_server.site();
}

// Blocks for at most 10 s on a QSignalSpy; the isFinished check covers a reply that is already
// done, where waiting on the spy would only time out.
Fetched TestDemoServer::fetch(const QByteArray& method, const QString& path)
{
    QNetworkRequest request(QUrl(m_site + path));
    // head() and get(), not a custom verb: only they tell Qt whether a body follows.
    QNetworkReply* reply = method == "HEAD" ? m_network.head(request) : m_network.get(request);
    QSignalSpy finished(reply, &QNetworkReply::finished);
    if (!reply->isFinished())
        finished.wait(10000);
    Fetched result;
    // Read from the attribute rather than parsed, so a failed connection gives 0 and the status
    // comparison fails instead of crashing.
    result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    result.contentType = reply->rawHeader("Content-Type");
    result.date = reply->rawHeader("Date");
    result.body = reply->readAll();
    // Headers and body are copied into result first, so deferring the delete leaves the caller
    // nothing that points into the reply.
    reply->deleteLater();
    return result;
}

// Returns an empty array when the connection fails, which callers report as no answer.
QByteArray TestDemoServer::rawRequest(const QByteArray& requestLine)
{
    // Sent by hand so no client library tidies the path before the server sees it.
    QTcpSocket socket;
    if (!connectTo(socket))
        return {};
    // The blank line that ends the headers comes from the final "\r\n\r\n". For example, "HEAD
    // /../catalogue.json HTTP/1.1" goes out followed by Host set to the site's host:port and
    // Connection: close.
    return exchange(socket, requestLine + "\r\nHost: " + QUrl(m_site).authority().toLatin1() +
                                "\r\nConnection: close\r\n\r\n");
}

bool TestDemoServer::connectTo(QTcpSocket& socket) const
{
    socket.connectToHost(QUrl(m_site).host(), quint16(QUrl(m_site).port()));
    // Waits up to 5 s for the connection; callers treat false as a failed test, not a retry.
    return socket.waitForConnected(5000);
}

// Stops in one of four cases: 3 s pass with no new data, a HEAD's headers are complete, no
// Content-Length is announced, or the body reaches the announced length.
QByteArray TestDemoServer::exchange(QTcpSocket& socket, const QByteArray& bytes)
{
    socket.write(bytes);
    // Read until the announced body is complete; the server may keep the line open.
    QByteArray answer;
    while (socket.waitForReadyRead(3000)) {
        answer += socket.readAll();
        const qsizetype headerEnd = answer.indexOf("\r\n\r\n");
        // Until the blank line after the headers has arrived, no length can be read, so reading
        // goes on.
        if (headerEnd < 0)
            continue;
        const QRegularExpressionMatch length =
            QRegularExpression(u"content-length:\\s*(\\d+)"_s, QRegularExpression::CaseInsensitiveOption)
                .match(QString::fromLatin1(answer.left(headerEnd)));
        // Judged from the request that was sent, because a HEAD answer announces a length but
        // carries no body.
        const bool isHead = bytes.startsWith("HEAD");
        // With headers ending at index 100 and Content-Length 10, the answer is complete once it
        // holds 100 + 4 + 10 = 114 bytes.
        if (isHead || !length.hasMatch() || answer.size() - headerEnd - 4 >= length.captured(1).toLongLong())
            break;
    }
    return answer;
}

void TestDemoServer::headGivesTodaysDate_data()
{
    QTest::addColumn<QString>("path");
    // A path no page has must still answer HEAD with 200 and a Date, so the client can read the
    // time from any address.
    QTest::newRow("no such page") << u"/anything"_s;
    QTest::newRow("home") << u"/"_s;
    QTest::newRow("store") << u"/appstore"_s;
    QTest::newRow("a picture") << u"/api/nubo/loginbanner.png"_s;
}

void TestDemoServer::headGivesTodaysDate()
{
    QFETCH(QString, path);
    const Fetched head = fetch("HEAD", path);
    QCOMPARE(head.status, 200);
    QVERIFY(head.body.isEmpty());
    // RFC 7231 IMF-fixdate, read the way the client reads it.
    QVERIFY2(QRegularExpression(u"^[A-Z][a-z]{2}, \\d\\d [A-Z][a-z]{2} \\d{4} \\d\\d:\\d\\d:\\d\\d GMT$"_s)
                 .match(QString::fromLatin1(head.date))
                 .hasMatch(),
             head.date.constData());
    // The C locale makes the English day and month names parse whatever the machine's locale is.
    QDateTime when =
        QLocale::c().toDateTime(QString::fromLatin1(head.date), u"ddd, dd MMM yyyy hh:mm:ss 'GMT'"_s);
    // The literal 'GMT' is not read as a zone, so the parsed wall-clock time is marked as UTC
    // before it is compared.
    when.setTimeSpec(Qt::UTC);
    QVERIFY(when.isValid());
    // Allows 5 s of drift between the server's clock reading and the test's.
    QVERIFY2(qAbs(when.secsTo(QDateTime::currentDateTimeUtc())) <= 5, head.date.constData());
}

void TestDemoServer::fixedPathsAreServed_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("contentType");
    QTest::newRow("home") << u"/"_s << QByteArray("text/html");
    QTest::newRow("ad banner") << u"/api/nubo/ad1.htm"_s << QByteArray("text/html");
    QTest::newRow("points banner") << u"/nubo/api/banner.htm"_s << QByteArray("text/html");
    QTest::newRow("welcome") << u"/go"_s << QByteArray("text/html");
    QTest::newRow("community") << u"/community"_s << QByteArray("text/html");
    QTest::newRow("login banner") << u"/api/nubo/loginbanner.png"_s << QByteArray("image/png");
    QTest::newRow("leaf") << u"/api/tamo/leaf.gif"_s << QByteArray("image/gif");
    QTest::newRow("site style") << u"/css/site.css"_s << QByteArray("text/css");
}

void TestDemoServer::fixedPathsAreServed()
{
    QFETCH(QString, path);
    QFETCH(QByteArray, contentType);
    const Fetched got = fetch("GET", path);
    QCOMPARE(got.status, 200);
    // A prefix test, so a parameter such as "; charset=utf-8" after the type still passes.
    QVERIFY2(got.contentType.startsWith(contentType), got.contentType.constData());
    QVERIFY(!got.body.isEmpty());
    QVERIFY(!got.date.isEmpty());
    // For pictures, the body must also decode, not just carry the right type.
    if (contentType.startsWith("image/"))
        QVERIFY(!QImage::fromData(got.body).isNull());
}

void TestDemoServer::leafAnimationPlays()
{
    const Fetched got = fetch("GET", u"/api/tamo/leaf.gif"_s);
    QCOMPARE(got.status, 200);
    QBuffer buffer;
    buffer.setData(got.body);
    // QMovie reads the GIF from an in-memory buffer over the fetched body.
    QMovie movie(&buffer, "gif");
    QVERIFY(movie.isValid());
    QVERIFY2(movie.frameCount() > 8, qPrintable(QString::number(movie.frameCount())));
    // Jumping to the last frame makes every frame up to the end decode, so a truncated GIF fails
    // here.
    QVERIFY(movie.jumpToFrame(movie.frameCount() - 1));
    QVERIFY(movie.loopCount() == -1 || movie.loopCount() == 0); // loops for ever
}

void TestDemoServer::appStoreListsEveryApp()
{
    const Fetched store = fetch("GET", u"/appstore"_s);
    QCOMPARE(store.status, 200);
    QVERIFY(store.contentType.startsWith("text/html"));
    const QString page = QString::fromUtf8(store.body);
    // Built against m_site, so each logo address names this running server.
    const QList<CatalogueApp> apps = m_catalogue->apps(m_site);
    QVERIFY(apps.size() >= 12);
    for (const CatalogueApp& app : apps) {
        QVERIFY2(page.contains(u"href=\"NUBO:"_s + app.name + u'"'), qPrintable(app.name));
        // The logo is addressed on the server the store was reached through.
        QVERIFY2(page.contains(u"src=\""_s + app.logo + u'"'), qPrintable(app.logo));
    }
    // Together with the loop, every app has exactly one install link and the page has no extra
    // ones.
    QCOMPARE(page.count(u"href=\"NUBO:"_s), apps.size());
}

void TestDemoServer::everyCatalogueAddressIsServed()
{
    // Whatever the seeded database points at on our server must be there, and
    // the skin pictures must have the sizes the skin centre shows them at.
    const QStringList tables = {u"nubo"_s, u"app"_s, u"news"_s, u"daohang"_s, u"skin"_s};
    int checked = 0;
    for (const QString& table : tables) {
        const QList<QJsonObject> rows = m_catalogue->rows(table);
        for (const QJsonObject& row : rows) {
            for (auto it = row.begin(); it != row.end(); ++it) {
                const QString value = it.value().toString();
                // Only values written against the {site}/ placeholder point at this server; any
                // other value is left unchecked.
                if (!value.startsWith(u"{site}/"_s))
                    continue;
                // Only the path is kept, because fetch prepends m_site itself.
                const QString path = QUrl(Catalogue::withSite(value, m_site)).path();
                const Fetched got = fetch("GET", path);
                QVERIFY2(got.status == 200, qPrintable(table + u' ' + it.key() + u' ' + value));
                ++checked;
                if (!got.contentType.startsWith("image/"))
                    continue;
                const QImage image = QImage::fromData(got.body);
                QVERIFY2(!image.isNull(), qPrintable(value));
                // The key is checked before the table, so a minipic or yulanpic field gets its own
                // size in any table, and only the remaining skin pictures must be 1920 x 1080.
                if (it.key() == u"minipic"_s)
                    QCOMPARE(image.size(), QSize(152, 80));
                else if (it.key() == u"yulanpic"_s)
                    QCOMPARE(image.size(), QSize(390, 241));
                else if (table == u"skin"_s)
                    QCOMPARE(image.size(), QSize(1920, 1080));
            }
        }
    }
    // Guards against a catalogue in which almost nothing matched the placeholder, which would let
    // the loop pass while checking little.
    QVERIFY(checked > 60);
}

void TestDemoServer::catalogueRowsAreComplete()
{
    const QJsonObject settings = m_catalogue->settings();
    // Starts at 0, so dianshu2 must be positive; values are stored as strings, and a missing or
    // non-numeric one becomes 0 and fails.
    int previous = 0;
    for (int level = 2; level <= 25; ++level) {
        const int threshold = settings.value(u"dianshu%1"_s.arg(level)).toString().toInt();
        QVERIFY2(threshold > previous, qPrintable(u"dianshu%1"_s.arg(level)));
        previous = threshold;
    }

    // Skins: group g holds pids 16(g − 1) + 1 … 16(g − 1) + picshu + 1.
    const int groups = settings.value(u"zongzushu"_s).toString().toInt();
    QVERIFY(groups >= 2);
    const QList<QJsonObject> skins = m_catalogue->rows(u"skin"_s);
    // Example: group 2 with picshu 3 must hold exactly the pids 17, 18, 19 and 20.
    for (int group = 1; group <= groups; ++group) {
        QList<int> pids;
        int picshu = -1;
        for (const QJsonObject& skin : skins) {
            if (skin.value(u"zushu"_s).toString().toInt() != group)
                continue;
            pids.append(skin.value(u"pid"_s).toString().toInt());
            // Taken from the last row seen in the group, so all rows of a group are expected to
            // share one picshu.
            picshu = skin.value(u"picshu"_s).toString().toInt();
            const int colour = skin.value(u"ziti1"_s).toString().toInt();
            // The client holds colours whole: any colour number, 0 … 0xFFFFFF.
            QVERIFY(colour > 0 && colour <= 0xFFFFFF);
        }
        // With all picshu + 1 required pids present and the count equal to picshu + 1, the group
        // can hold no extra or repeated pid.
        QCOMPARE(pids.size(), picshu + 1);
        for (int i = 0; i <= picshu; ++i)
            QVERIFY2(pids.contains(16 * (group - 1) + i + 1), qPrintable(QString::number(group)));
    }

    const QList<QJsonObject> apps = m_catalogue->rows(u"app"_s);
    QSet<QString> ids;
    for (const QJsonObject& app : apps) {
        const QString id = app.value(u"appid"_s).toString();
        QVERIFY2(QRegularExpression(u"^\\d{5}$"_s).match(id).hasMatch(), qPrintable(id));
        ids.insert(id);
        // Install requests arrive upper-cased, so a name must not change by it.
        const QString name = app.value(u"appname"_s).toString();
        QCOMPARE(name.toUpper(), name);
    }
    // Equal sizes mean no two apps share an appid.
    QCOMPARE(ids.size(), apps.size());
    // A screen keeps its apps as joined ids and finds one by substring, so no
    // id may appear across the joint of two others.
    for (const QString& first : std::as_const(ids)) {
        for (const QString& second : std::as_const(ids)) {
            const QString joined = first + second;
            // Example: 12345 joined with 67890 gives 1234567890, and the windows 23456, 34567,
            // 45678 and 56789 must not be ids; offsets 0 and 5 are the two ids themselves. Each id
            // is also joined with itself.
            for (int at = 1; at < 5; ++at)
                QVERIFY2(!ids.contains(joined.mid(at, 5)), qPrintable(joined));
        }
    }
    QCOMPARE(m_catalogue->rows(u"news"_s).size(), 4);
    QCOMPARE(m_catalogue->rows(u"daohang"_s).size(), 61);
}

void TestDemoServer::climbingOutIsRefused_data()
{
    QTest::addColumn<QByteArray>("requestLine");
    // Each row tries another way out of the site root: plain dots, percent-encoded dots, encoded
    // slashes, encoded backslashes, and a file lying beside the site folder.
    QTest::newRow("plain dots") << QByteArray("GET /../etc/passwd HTTP/1.1");
    QTest::newRow("deep dots") << QByteArray("GET /apps/../../../../etc/passwd HTTP/1.1");
    QTest::newRow("encoded dots") << QByteArray("GET /%2e%2e/%2e%2e/etc/passwd HTTP/1.1");
    QTest::newRow("encoded slash") << QByteArray("GET /..%2f..%2f..%2fetc%2fpasswd HTTP/1.1");
    QTest::newRow("backslash") << QByteArray("GET /..%5c..%5cetc%5cpasswd HTTP/1.1");
    QTest::newRow("catalogue beside the site") << QByteArray("GET /../catalogue.json HTTP/1.1");
    QTest::newRow("head too") << QByteArray("HEAD /../catalogue.json HTTP/1.1");
}

void TestDemoServer::climbingOutIsRefused()
{
    QFETCH(QByteArray, requestLine);
    const QByteArray answer = rawRequest(requestLine);
    QVERIFY2(!answer.isEmpty(), "no answer");
    const QByteArray statusLine = answer.left(answer.indexOf("\r\n"));
    // Any refusal status counts; what matters is that no file content comes back.
    QVERIFY2(statusLine.contains(" 403") || statusLine.contains(" 400") || statusLine.contains(" 404"),
             statusLine.constData());
    // "root:" would show the system password file, "\"daohang\"" the catalogue beside the site.
    QVERIFY(!answer.contains("root:"));
    QVERIFY(!answer.contains("\"daohang\""));
}

void TestDemoServer::symlinkOutOfRootIsRefused()
{
    // The secret lives in a second temporary folder, so the link inside root points out of the
    // site.
    QTemporaryDir outside;
    QTemporaryDir root;
    QVERIFY(outside.isValid() && root.isValid());
    QFile secret(outside.filePath(u"secret.txt"_s));
    QVERIFY(secret.open(QIODevice::WriteOnly));
    secret.write("secret");
    secret.close();
    QFile page(root.filePath(u"page.html"_s));
    QVERIFY(page.open(QIODevice::WriteOnly));
    page.close();
    QVERIFY(QFile::link(secret.fileName(), root.filePath(u"leak.txt"_s)));

    // SiteRoots is tested directly, without the server, so the refusal is pinned to path
    // resolution.
    const SiteRoots roots({root.path()});
    QCOMPARE(roots.resolve(u"/page.html"_s).outcome, SiteRoots::Outcome::Found);
    // An empty page.html still counts as found, and asking for /page without its extension finds
    // it too.
    QCOMPARE(roots.resolve(u"/page"_s).outcome, SiteRoots::Outcome::Found);
    QCOMPARE(roots.resolve(u"/leak.txt"_s).outcome, SiteRoots::Outcome::Refused);
    // A missing file must give NotFound, kept apart from Refused.
    QCOMPARE(roots.resolve(u"/missing.png"_s).outcome, SiteRoots::Outcome::NotFound);
}

void TestDemoServer::bodiesAreJudgedBeforeTheyAreRead_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QByteArray>("status");
    const QByteArray get = "GET / HTTP/1.1\r\nHost: demo\r\n";
    const QByteArray post = "POST /upload HTTP/1.1\r\nHost: demo\r\n";
    QTest::newRow("a page, no body") << get + "\r\n" << QByteArray("200");
    // Only the headers are sent: an answer shows the body was never waited for.
    QTest::newRow("300 MB announced") << post + "Content-Length: 314572800\r\n\r\n" << QByteArray("413");
    // The first length the row name places over the limit, 65536 + 1.
    QTest::newRow("just over the limit") << post + "Content-Length: 65537\r\n\r\n" << QByteArray("413");
    // More digits than a 64-bit integer holds, so the length cannot be parsed as a number.
    QTest::newRow("a length beyond any number") << post + "Content-Length: 99999999999999999999999999\r\n\r\n"
                                                << QByteArray("413");
    QTest::newRow("a GET with a body") << get + "Content-Length: 5\r\n\r\nhello" << QByteArray("400");
    QTest::newRow("a HEAD with a chunked body")
        << QByteArray(
               "HEAD / HTTP/1.1\r\nHost: demo\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n")
        << QByteArray("400");
    QTest::newRow("a POST of unknown length") << post + "Transfer-Encoding: chunked\r\n\r\n"
                                              << QByteArray("411");
    QTest::newRow("two different lengths")
        << post + "Content-Length: 5\r\nContent-Length: 6\r\n\r\nhello" << QByteArray("400");
    QTest::newRow("a length that is no number")
        << post + "Content-Length: 5x\r\n\r\nhello" << QByteArray("400");
    QTest::newRow("headers that never end")
        << get + "X-Padding: " + QByteArray(20000, 'a') << QByteArray("431");
    // A small body where one may come reaches the server, which serves no POST.
    QTest::newRow("a small POST") << post + "Content-Length: 5\r\n\r\nhello" << QByteArray("405");
}

void TestDemoServer::bodiesAreJudgedBeforeTheyAreRead()
{
    QFETCH(QByteArray, request);
    QFETCH(QByteArray, status);
    QTcpSocket socket;
    QVERIFY(connectTo(socket));
    const QByteArray answer = exchange(socket, request);
    const QByteArray statusLine = answer.left(answer.indexOf("\r\n"));
    // The trailing space keeps a status such as "4130" from matching "413".
    QVERIFY2(statusLine.startsWith(QByteArray("HTTP/1.1 " + status + ' ')), statusLine.constData());
    // Even a refusal must carry a Date header.
    QVERIFY(answer.contains("\r\nDate: "));
    // Whether answered by the gate or the server, the connection ends with the answer.
    QVERIFY(socket.state() == QAbstractSocket::UnconnectedState || socket.waitForDisconnected(5000));
}

void TestDemoServer::oneRequestPerConnection()
{
    // A second request on a kept-alive connection would reach the server without being judged, so
    // the server closes the connection after each answer and the second one is never read.
    QTcpSocket socket;
    QVERIFY(connectTo(socket));
    // Both requests go in one write; exchange stops once the first answer's announced body is in,
    // and whatever arrives before the close is left for readAll.
    exchange(socket, "GET / HTTP/1.1\r\nHost: demo\r\n\r\n"
                     "POST /upload HTTP/1.1\r\nHost: demo\r\nContent-Length: 314572800\r\n\r\n");
    QVERIFY(socket.state() == QAbstractSocket::UnconnectedState || socket.waitForDisconnected(5000));
    const QByteArray rest = socket.readAll();
    // A second status line here would mean the oversized POST was answered on the same connection.
    QVERIFY2(!rest.contains("HTTP/1.1 "), rest.constData());
}

// QTEST_MAIN supplies main, which runs every private slot of the class in turn.
QTEST_MAIN(TestDemoServer)
#include "tst_demoserver.moc"
