// The app window's page in a real web engine (under Xvfb): silenced dialogs in every frame, new
// windows kept in the window, no context menu, install requests only from the maker's site,
// blocked addresses, denied permissions, saved downloads, profiles per account, and the renderer
// going with a closed window.
#include "core/Client.h"
#include "desktop/AppWindow.h"
#include "desktop/ScreenWindow.h"
#include "shell/Shell.h"
#include "support/ClientFixture.h"
#include "web/AppPage.h"
#include "web/WebLayer.h"
#include "web/WebSchemes.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEngineProfile>
#include <QWebEngineView>
#include <unistd.h>

using namespace Qt::StringLiterals;
using vela::AppPage;
using vela::WebLayer;

namespace {

// A web server of fixed pages, each with its content type and extra headers; one server is one
// origin.
class PageServer final : public QObject
{
public:
    struct Page
    {
        QByteArray body;
        QByteArray type = "text/html; charset=utf-8";
        QByteArray headers;
    };
    PageServer()
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { answer(socket); });
            }
        });
    }
    void serve(const QByteArray& path, const QByteArray& body,
               const QByteArray& type = "text/html; charset=utf-8", const QByteArray& headers = {})
    {
        m_pages.insert(path, Page{body, type, headers});
    }
    void serve(const QByteArray& path, const QString& html) { serve(path, html.toUtf8()); }
    QUrl url(const QString& path) const
    {
        return QUrl(u"http://127.0.0.1:%1"_s.arg(m_server.serverPort()) + path);
    }
    QString origin() const { return u"127.0.0.1:%1"_s.arg(m_server.serverPort()); }

private:
    void answer(QTcpSocket* socket)
    {
        QByteArray& buffer = m_buffers[socket];
        buffer += socket->readAll();
        if (!buffer.contains("\r\n\r\n"))
            return;
        QByteArray path = buffer.split(' ').value(1);
        m_buffers.remove(socket);
        path = path.left(path.indexOf('?') < 0 ? path.size() : path.indexOf('?'));
        const auto found = m_pages.constFind(path);
        const Page page = found == m_pages.constEnd() ? Page{"not here", "text/plain", {}} : *found;
        socket->write(QByteArray(found == m_pages.constEnd() ? "HTTP/1.1 404 X\r\n" : "HTTP/1.1 200 OK\r\n") +
                      "Content-Type: " + page.type +
                      "\r\nContent-Length: " + QByteArray::number(page.body.size()) + "\r\n" + page.headers +
                      "Connection: close\r\n\r\n" + page.body);
        socket->disconnectFromHost();
    }
    QTcpServer m_server;
    QHash<QByteArray, Page> m_pages;
    QHash<QTcpSocket*, QByteArray> m_buffers;
};

QByteArray sourceFile(const QString& relative)
{
    QFile f(QStringLiteral(VELA_SOURCE_DIR "/") + relative);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Runs a script in the page's main frame and waits for its value.
QVariant run(QWebEnginePage* page, const QString& script)
{
    QVariant result;
    bool done = false;
    page->runJavaScript(script, [&](const QVariant& v) {
        result = v;
        done = true;
    });
    if (!QTest::qWaitFor([&] { return done; }, 20000))
        qWarning().noquote() << "script gave no answer:" << script;
    return result;
}

bool load(QWebEngineView* view, const QUrl& url)
{
    QSignalSpy finished(view, &QWebEngineView::loadFinished);
    view->load(url);
    return finished.wait(30000) && finished.last().value(0).toBool();
}

} // namespace

class TestWeb final : public QObject
{
    Q_OBJECT

    QTemporaryDir m_data;
    PageServer m_site;  // the maker's site
    PageServer m_other; // somebody else's
    std::unique_ptr<WebLayer> m_web;
    QWebEngineView* m_view = nullptr;

    AppPage* page() const { return WebLayer::pageOf(m_view); }

private slots:
    void initTestCase()
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            QFAIL("needs an X display (run under xvfb-run)");
        m_site.serve("/samples/dialogs.html", sourceFile(u"demo/site/samples/dialogs.html"_s));
        m_site.serve("/samples/dialogs-frame.html", sourceFile(u"demo/site/samples/dialogs-frame.html"_s));
        m_site.serve("/apps/clock/index.html", u"<title>clock</title><p>clock</p>"_s);
        m_site.serve("/appstore", u"<title>store</title><a id=add href=\"NUBO:天气\">添加</a>"_s);
        m_site.serve("/file.txt", "saved text", "text/plain",
                     "Content-Disposition: attachment; filename=\"../notes.txt\"\r\n");
        m_site.serve(
            "/with-foreign-frame",
            u"<title>framed</title><script>window.got=[];addEventListener('message',e=>got.push(e.data));"
            u"</script><iframe src=\"%1\"></iframe>"_s.arg(m_other.url(u"/frame"_s).toString()));
        m_other.serve("/frame", u"<script>alert('from a frame');"
                                u"parent.postMessage(document.getElementById('MyVar').value,'*');"
                                u"location.href='nubo:框架';</script>"_s);
        m_other.serve("/page", u"<title>other</title><p>other</p>"_s);
        m_other.serve("/ads/banner", u"<title>ad</title>"_s);
        m_web = std::make_unique<WebLayer>(m_data.filePath(u"data"_s), m_data.filePath(u"downloads"_s),
                                           m_site.url(u"/"_s), QStringList{m_other.origin() + u"/ads"_s});
    }

    void init()
    {
        m_view = m_web->createAppView(nullptr, u"10001"_s);
        m_view->resize(800, 600);
        m_view->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_view));
    }
    void cleanup() { delete m_view; }
    void cleanupTestCase() { m_web.reset(); }

    void dialogsShowNothingAndAlertReachesMyVar()
    {
        QVERIFY(load(m_view, m_site.url(u"/samples/dialogs.html"_s)));
        QCOMPARE(run(page(), u"alert('hi'); document.getElementById('MyVar').value"_s).toString(), u"hi"_s);
        QCOMPARE(run(page(), u"document.getElementById('MyVar').parentNode.tagName"_s).toString(), u"HEAD"_s);
        QCOMPARE(run(page(), u"String(confirm('sure?')) + '/' + String(prompt('name?', 'x'))"_s).toString(),
                 u"undefined/null"_s);
        // A frame of the same site, and its own MyVar.
        QTRY_COMPARE_WITH_TIMEOUT(
            run(page(), u"document.getElementById('frame').contentDocument.readyState"_s).toString(),
            u"complete"_s, 20000);
        QCOMPARE(run(page(), u"var f = document.getElementById('frame'); f.contentWindow.alert('in frame');"
                             u"f.contentDocument.getElementById('MyVar').value"_s)
                     .toString(),
                 u"in frame"_s);
        QCOMPARE(page()->silencedDialogs(), 0);
        QVERIFY(!QApplication::activeModalWidget());
    }

    void aForeignFrameIsSilencedAndCannotInstall()
    {
        QSignalSpy installs(m_web.get(), &WebLayer::installRequested);
        QVERIFY(load(m_view, m_site.url(u"/with-foreign-frame"_s)));
        QTRY_COMPARE_WITH_TIMEOUT(run(page(), u"got.join()"_s).toString(), u"from a frame"_s, 20000);
        QCOMPARE(page()->silencedDialogs(), 0);
        // The frame's install address went nowhere; a load after it shows the page is done with it.
        QVERIFY(load(m_view, m_site.url(u"/apps/clock/index.html"_s)));
        QCOMPARE(installs.size(), 0);
    }

    void newWindowsStayInTheWindow()
    {
        QVERIFY(load(m_view, m_site.url(u"/samples/dialogs.html"_s)));
        QCOMPARE(run(page(), u"String(window.open('/apps/clock/index.html'))"_s).toString(), u"null"_s);
        QCOMPARE(m_view->url(), m_site.url(u"/samples/dialogs.html"_s));
        // A real click on a link with target="_blank": the same view goes there.
        const QVariantList box =
            run(page(),
                u"var r = document.getElementById('blank').getBoundingClientRect(); [r.x + r.width / 2, r.y + r.height / 2]"_s)
                .toList();
        QCOMPARE(box.size(), 2);
        QWidget* surface = m_view->focusProxy();
        QVERIFY(surface);
        QSignalSpy finished(m_view, &QWebEngineView::loadFinished);
        QTest::mouseClick(surface, Qt::LeftButton, {}, QPoint(box[0].toInt(), box[1].toInt()));
        QTRY_COMPARE_WITH_TIMEOUT(m_view->url(), m_site.url(u"/apps/clock/index.html"_s), 20000);
        for (QWidget* w : QApplication::topLevelWidgets())
            QVERIFY(w == m_view || !qobject_cast<QWebEngineView*>(w) || w->isHidden());
    }

    void rightClickShowsNoMenu()
    {
        QVERIFY(load(m_view, m_site.url(u"/samples/dialogs.html"_s)));
        const QVariantList box =
            run(page(),
                u"var r = document.getElementById('menu').getBoundingClientRect(); [r.x + 20, r.y + 20]"_s)
                .toList();
        QTest::mouseClick(m_view->focusProxy(), Qt::RightButton, {}, QPoint(box[0].toInt(), box[1].toInt()));
        // The page saw the right-click, and no menu came up for it.
        QTRY_VERIFY_WITH_TIMEOUT(
            run(page(), u"document.getElementById('log').textContent"_s).toString().contains(u"收到右键"_s),
            20000);
        QCOMPARE(m_view->contextMenuPolicy(), Qt::NoContextMenu);
        QVERIFY(!QApplication::activePopupWidget());
        for (QWidget* w : QApplication::topLevelWidgets())
            QVERIFY(!qobject_cast<QMenu*>(w) || w->isHidden());
    }

    void installRequestsComeOnlyFromTheSite_data()
    {
        QTest::addColumn<bool>("fromSite");
        QTest::newRow("the maker's store") << true;
        QTest::newRow("another site") << false;
    }
    void installRequestsComeOnlyFromTheSite()
    {
        QFETCH(bool, fromSite);
        QSignalSpy installs(m_web.get(), &WebLayer::installRequested);
        const QUrl from = fromSite ? m_site.url(u"/appstore"_s) : m_other.url(u"/page"_s);
        QVERIFY(load(m_view, from));
        run(page(), u"location.href = 'NUBO:天气'"_s);
        if (fromSite) {
            QTRY_COMPARE_WITH_TIMEOUT(installs.size(), 1, 20000);
            QCOMPARE(installs.first().value(0).toString(), u"天气"_s);
        } else {
            QVERIFY(load(m_view, m_other.url(u"/page"_s)));
            QCOMPARE(installs.size(), 0);
        }
        QCOMPARE(m_view->url(), from);
    }

    void blockedAddressesDoNotLoad()
    {
        QVERIFY(load(m_view, m_site.url(u"/apps/clock/index.html"_s)));
        QSignalSpy finished(m_view, &QWebEngineView::loadFinished);
        m_view->load(m_other.url(u"/ads/banner"_s));
        QVERIFY(finished.wait(20000));
        QCOMPARE(m_view->url(), m_site.url(u"/apps/clock/index.html"_s));
        QCOMPARE(m_view->title(), u"clock"_s);
        QVERIFY(AppPage::IsBlocked(QUrl(u"about: blank"_s), {}));
        QVERIFY(!AppPage::IsBlocked(QUrl(u"about:blank"_s), {}));
    }

    void permissionsAreDenied()
    {
        QVERIFY(load(m_view, m_site.url(u"/apps/clock/index.html"_s)));
        run(page(), u"window.perm = 'asked'; Notification.requestPermission().then(p => window.perm = p)"_s);
        QTRY_COMPARE_WITH_TIMEOUT(run(page(), u"window.perm"_s).toString(), u"denied"_s, 20000);
        run(page(), u"window.where = 'asked'; navigator.geolocation.getCurrentPosition("
                    u"() => window.where = 'granted', e => window.where = 'refused ' + e.code)"_s);
        QTRY_COMPARE_WITH_TIMEOUT(run(page(), u"window.where"_s).toString(), u"refused 1"_s, 20000);
    }

    void downloadsAreSavedUnderTheirOwnName()
    {
        QVERIFY(load(m_view, m_site.url(u"/apps/clock/index.html"_s)));
        QSignalSpy saved(m_web.get(), &WebLayer::downloadSaved);
        m_view->load(m_site.url(u"/file.txt"_s));
        QVERIFY(saved.wait(30000));
        const QString name = saved.first().value(0).toString();
        QVERIFY(!name.contains(u'/'));
        QFile file(QDir(m_data.filePath(u"downloads"_s)).filePath(name));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("saved text"));
    }

    void oneProfilePerAccount()
    {
        QWebEngineProfile* a = m_web->profileFor(u"10001"_s);
        QWebEngineProfile* b = m_web->profileFor(u"10002"_s);
        QCOMPARE(m_web->profileFor(u"10001"_s), a);
        QVERIFY(a != b);
        QVERIFY(!a->isOffTheRecord() && !b->isOffTheRecord());
        QCOMPARE(a->persistentStoragePath(), m_data.filePath(u"data/web/10001"_s));
        QCOMPARE(b->persistentStoragePath(), m_data.filePath(u"data/web/10002"_s));
        QCOMPARE(a->persistentCookiesPolicy(), QWebEngineProfile::ForcePersistentCookies);
        // A name that is no folder name keeps nothing anywhere.
        QVERIFY(m_web->profileFor(u"../x"_s)->isOffTheRecord());
    }

    void closingAnAppWindowEndsItsRenderer()
    {
        vela::test::ClientFixture f(1366, 768, 40);
        f.client->CurrentAccount = u"10001"_s;
        f.shell->setWebLayer(m_web.get());
        vela::AppWindow* window = nullptr;
        connect(f.shell.get(), &vela::Shell::appWindowOpened, this,
                [&window](vela::AppWindow* w) { window = w; });
        QVERIFY(f.shell->OpenIcon(f.shell->screen(2), 0));
        QVERIFY(window);
        auto* view = qobject_cast<QWebEngineView*>(window->pageView());
        QVERIFY(view);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QTRY_VERIFY_WITH_TIMEOUT(view->page()->renderProcessPid() > 0, 30000);
        const qint64 pid = view->page()->renderProcessPid();
        QPointer<QWebEngineView> alive(view);
        window->close();
        QTRY_VERIFY_WITH_TIMEOUT(alive.isNull(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(u"/proc/%1"_s.arg(pid)), 30000);
    }
};

int main(int argc, char* argv[])
{
    vela::RegisterWebSchemes();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX") && ::getuid() == 0) {
        qInfo("Running as root: Chromium's sandbox cannot run, so it is switched off for this test.");
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    }
    QApplication app(argc, argv);
    TestWeb test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "test_x11_web.moc"
