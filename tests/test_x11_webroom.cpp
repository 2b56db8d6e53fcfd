// The web room as the program meets it (under Xvfb): the programs link nothing of the web engine,
// the room's library brings it only when asked for, and a page of the site reaches the install
// callback although the application existed before the engine (the install scheme comes in time).
#include "core/WebRoom.h"

#include <QApplication>
#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// True once a library whose name contains libQt6WebEngine is mapped into this process, so it shows
// whether the web engine has been loaded; an unreadable maps file also gives false.
bool MapsWebEngine()
{
    QFile maps(u"/proc/self/maps"_s);
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libQt6WebEngine");
}

// Answers every request with one page.
class OnePageServer final : public QObject
{
public:
    explicit OnePageServer(QByteArray html) : m_html(std::move(html))
    {
        // Listens on loopback at a port the system picks; url() reads that port back.
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            // Takes every queued connection, because several can wait behind one newConnection
            // signal.
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    // Answers only when a read holds the blank line that ends HTTP headers. The
                    // method and path are ignored, so every URL gets the same page.
                    if (!socket->readAll().contains("\r\n\r\n"))
                        return;
                    // Content-Length and Connection: close tell the engine where the page ends.
                    // disconnectFromHost sends the pending bytes and then closes, and the
                    // disconnected signal deletes the socket.
                    socket->write(
                        "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " +
                        QByteArray::number(m_html.size()) + "\r\nConnection: close\r\n\r\n" + m_html);
                    socket->disconnectFromHost();
                });
            }
        });
    }
    QUrl url(const QString& path) const
    {
        return QUrl(u"http://127.0.0.1:%1"_s.arg(m_server.serverPort()) + path);
    }

private:
    QTcpServer m_server;
    QByteArray m_html;
};

} // namespace

class TestWebRoom : public QObject
{
    Q_OBJECT
private slots:
    void programsLinkNothingOfTheWeb_data()
    {
        QTest::addColumn<QString>("program");
        QTest::newRow("Vela") << u"client/Vela"_s;
        QTest::newRow("Parlo") << u"relay/Parlo"_s;
    }
    // Runs ldd on each built program. Requiring libQt6Widgets first means empty or failed ldd
    // output cannot pass the test just because nothing web-related is listed.
    void programsLinkNothingOfTheWeb()
    {
        QFETCH(QString, program);
        QProcess ldd;
        ldd.start(u"ldd"_s, {QStringLiteral(VELA_BUILD_DIR "/") + program});
        QVERIFY(ldd.waitForFinished(30000));
        const QByteArray libraries = ldd.readAllStandardOutput();
        QVERIFY2(libraries.contains("libQt6Widgets"), libraries.constData());
        for (const char* web : {"libQt6WebEngine", "libQt6Quick", "libQt6Qml", "libnss3"})
            QVERIFY2(!libraries.contains(web), web);
    }

    void roomLoadsWhenAskedAndReportsInstalls()
    {
        // Precondition: nothing has loaded the engine yet; otherwise the checks after room() would
        // prove nothing.
        QVERIFY(!MapsWebEngine());
        // 200 ms after loading, the page navigates to the custom scheme. The test expects the text
        // after the colon to reach onInstallRequested as the app name.
        OnePageServer site(
            u"<title>store</title><script>onload = () => setTimeout(() => location.href = 'NUBO:天气', 200)</script>"_s
                .toUtf8());
        QTemporaryDir data;
        // Building the loader must not load the library. Only the first room() call does, and a
        // second call returns the same room.
        vela::WebRoomLoader loader(QStringLiteral(VELA_BUILD_DIR "/client"),
                                   {data.path(), data.filePath(u"downloads"_s), site.url(u"/"_s), {}});
        QVERIFY(!loader.loaded());
        QVERIFY(!MapsWebEngine());
        vela::WebRoom* room = loader.room();
        QVERIFY(room);
        QVERIFY(MapsWebEngine());
        QCOMPARE(loader.room(), room);

        QStringList asked;
        room->onInstallRequested = [&asked](const QString& name, QWidget*) { asked << name; };
        // An app window, which closing the profiles takes with its view.
        QPointer<QWidget> window = new QWidget;
        window->resize(400, 300);
        const vela::WebAppView view = room->makeAppView(window, u"10001"_s);
        QVERIFY(view.widget);
        view.widget->resize(window->size());
        window->show();
        view.navigate(site.url(u"/appstore"_s));
        QTRY_COMPARE_WITH_TIMEOUT(asked, QStringList{u"天气"_s}, 30000);
        // The scheme navigation must leave the view on the store page rather than replacing it.
        QCOMPARE(view.address().path(), u"/appstore"_s);

        QWidget* banner = room->makeBanner(window, site.url(u"/ad"_s));
        QVERIFY(banner);
        QCOMPARE(banner->parent(), window.data());

        bool closed = false;
        // The window is expected to be gone as soon as closeProfiles returns, but its callback may
        // come later, hence the timed wait.
        room->closeProfiles([&closed] { closed = true; });
        QVERIFY(window.isNull());
        QTRY_VERIFY_WITH_TIMEOUT(closed, 10000);
    }
};

int main(int argc, char* argv[])
{
    // Chromium's sandbox cannot run as root. An explicit setting in the environment is left as it
    // is.
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX") && ::getuid() == 0) {
        qInfo("Running as root: Chromium's sandbox cannot run, so it is switched off for this test.");
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    }
    // As the program does: the only thing the engine needs before the application exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    TestWebRoom test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "test_x11_webroom.moc"
