// The app window's page in a real web engine (under Xvfb): silenced dialogs in every frame, new
// windows kept in the window, no context menu, install requests only from the maker's site and with
// their names as written, blocked addresses, denied permissions, choosers that stay closed, the
// client's own page for a site out of reach, downloads saved when the user agrees, profiles per
// account that keep their data through the end, the renderer going with a closed window, and page
// addresses logged by their host.
#include "core/Client.h"
#include "desktop/AppWindow.h"
#include "desktop/ScreenWindow.h"
#include "shell/Shell.h"
#include "support/ClientFixture.h"
#include "web/AppPage.h"
#include "web/LayerRoom.h"
#include "web/WebLayer.h"
#include "web/WebSchemes.h"

#include <QApplication>
#include <QColorDialog>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QMenu>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEngineProfile>
#include <QWebEngineView>
#include <cstdio>
#include <cstdlib>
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
    // One canned answer. The header bytes go into the response exactly as given, so each extra
    // header must end with its own CRLF, as the Content-Disposition line for "/file.txt" does.
    struct Page
    {
        QByteArray body;
        QByteArray type = "text/html; charset=utf-8";
        QByteArray headers;
    };
    // Port 0 lets the system pick a free port. A fixed port is passed only when a test must bring
    // a server back at an address a page has already tried, as in
    // anUnreachableSiteShowsTheClientsOwnPage.
    explicit PageServer(quint16 port = 0)
    {
        m_server.listen(QHostAddress::LocalHost, port);
        // One newConnection signal can stand for several waiting sockets, so the loop drains them
        // all. Each socket deletes itself later, once it disconnects.
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
                // The socket is the context object, so this connection ends with the socket.
                // Because a request can arrive in pieces, answer() may run more than once for it.
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { answer(socket); });
            }
        });
    }
    // Serving the same path again replaces the earlier page, because QHash::insert overwrites.
    void serve(const QByteArray& path, const QByteArray& body,
               const QByteArray& type = "text/html; charset=utf-8", const QByteArray& headers = {})
    {
        m_pages.insert(path, Page{body, type, headers});
    }
    // Stores the HTML as UTF-8 under the default type, which declares that charset.
    void serve(const QByteArray& path, const QString& html) { serve(path, html.toUtf8()); }
    QUrl url(const QString& path) const
    {
        return QUrl(u"http://127.0.0.1:%1"_s.arg(m_server.serverPort()) + path);
    }
    QString origin() const { return u"127.0.0.1:%1"_s.arg(m_server.serverPort()); }

private:
    // Collects a socket's bytes until the blank line that ends the headers. Nothing after that
    // line is read, so a POST is answered from its path alone.
    void answer(QTcpSocket* socket)
    {
        QByteArray& buffer = m_buffers[socket];
        buffer += socket->readAll();
        // The headers are incomplete: the bytes so far stay in the buffer until the next
        // readyRead.
        if (!buffer.contains("\r\n\r\n"))
            return;
        // A request line such as "GET /x?y HTTP/1.1", split on spaces, has its target at index 1.
        QByteArray path = buffer.split(' ').value(1);
        // The entry is dropped before replying, so no buffer outlives a socket that is about to
        // close and be deleted.
        m_buffers.remove(socket);
        // Drops the query, so "/apps/clock/index.html?from=nubo" finds the page that was
        // registered without it.
        path = path.left(path.indexOf('?') < 0 ? path.size() : path.indexOf('?'));
        const auto found = m_pages.constFind(path);
        // An unknown path gets a plain-text 404, so the engine still receives a real response
        // rather than a refused connection.
        const Page page = found == m_pages.constEnd() ? Page{"not here", "text/plain", {}} : *found;
        // Content-Length counts the bytes of the body. Connection: close matches the disconnect
        // that follows, giving one response per connection.
        socket->write(QByteArray(found == m_pages.constEnd() ? "HTTP/1.1 404 X\r\n" : "HTTP/1.1 200 OK\r\n") +
                      "Content-Type: " + page.type +
                      "\r\nContent-Length: " + QByteArray::number(page.body.size()) + "\r\n" + page.headers +
                      "Connection: close\r\n\r\n" + page.body);
        // disconnectFromHost lets the pending write go out before the socket closes. After that,
        // disconnected fires and deleteLater removes the socket.
        socket->disconnectFromHost();
    }
    QTcpServer m_server;
    // Keyed by path without its query string, matching how answer() trims the target.
    QHash<QByteArray, Page> m_pages;
    // Partial request bytes for each socket, kept only until its headers are complete.
    QHash<QTcpSocket*, QByteArray> m_buffers;
};

// Path is relative to the source tree named at build time. A file that can't be opened gives an
// empty body, which is then served as an empty page.
QByteArray sourceFile(const QString& relative)
{
    QFile f(QStringLiteral(VELA_SOURCE_DIR "/") + relative);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Runs a script in the page's main frame and waits for its value.
QVariant run(QWebEnginePage* page, const QString& script)
{
    // Filled in by the callback, which runs only from the event loop that qWaitFor below keeps
    // spinning.
    QVariant result;
    bool done = false;
    page->runJavaScript(script, [&](const QVariant& v) {
        result = v;
        done = true;
    });
    // After 20 seconds with no answer, the result stays an invalid QVariant. That reads as "" or
    // false, so the caller's own comparison is what fails.
    if (!QTest::qWaitFor([&] { return done; }, 20000))
        qWarning().noquote() << "script gave no answer:" << script;
    return result;
}

// True only if loadFinished came within 30 seconds and carried ok = true.
bool load(QWebEngineView* view, const QUrl& url)
{
    // The spy is made before load() so a quick loadFinished is not missed.
    QSignalSpy finished(view, &QWebEngineView::loadFinished);
    view->load(url);
    return finished.wait(30000) && finished.last().value(0).toBool();
}

// A real left click on the page at a point of its viewport, given again until the page says with
// seen (a script) that it had it: a page just loaded, or a frame in it, may not take input yet.
bool clickUntilSeen(QWebEngineView* view, QPoint point, const QString& seen)
{
    // Up to ten rounds of two seconds each: about twenty seconds before giving up.
    for (int attempt = 0; attempt < 10; ++attempt) {
        // Input goes to focusProxy, the widget the engine takes events from. The move before the
        // click gives the page a pointer position first.
        QTest::mouseMove(view->focusProxy(), point);
        QTest::mouseClick(view->focusProxy(), Qt::LeftButton, {}, point);
        if (QTest::qWaitFor([&] { return run(view->page(), seen).toBool(); }, 2000))
            return true;
    }
    return false;
}

// Dialogs that come up while it lives, and whether each reached the screen; those that did are
// turned down, so that no dialog's own loop holds a test up.
class DialogWatch final : public QObject
{
public:
    // A filter on the application sees Show events for every object in the process, including
    // dialogs that the web engine's handlers create.
    DialogWatch() { qApp->installEventFilter(this); }
    ~DialogWatch() override { qApp->removeEventFilter(this); }
    QStringList shown;
    QStringList onScreen;

protected:
    // Counts only top-level QDialogs at their Show event and records the class name, such as
    // "QColorDialog".
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* dialog = qobject_cast<QDialog*>(watched);
        if (dialog && event->type() == QEvent::Show && dialog->isWindow()) {
            const QString kind = QString::fromLatin1(dialog->metaObject()->className());
            shown << kind;
            // Dialogs marked WA_DontShowOnScreen are counted in shown but left alone. The others
            // get a queued reject, which runs after the show finishes and so ends any exec() loop
            // they started.
            if (!dialog->testAttribute(Qt::WA_DontShowOnScreen)) {
                onScreen << kind;
                QMetaObject::invokeMethod(dialog, &QDialog::reject, Qt::QueuedConnection);
            }
        }
        // Returning false lets the event through, so the dialog still shows normally.
        return false;
    }
};

// The other side of a test of the end: in its own process, stores a cookie and an item of local
// storage from a page of site, then closes the web profiles and ends the process as the client
// does, at once and with no cleaning up.
int StoreThenClose(const QString& folder, const QUrl& site)
{
    // Its own profile folder, downloads inside it, and no blocked addresses.
    WebLayer web(folder, QDir(folder).filePath(u"downloads"_s), site, {});
    // Account "10003" is also what the reading side uses, so both processes open the same
    // per-account profile folder.
    QWebEngineView* view = web.createAppView(nullptr, u"10003"_s);
    view->resize(400, 300);
    view->show();
    if (!load(view, site))
        return 2;
    const QString stored = run(view->page(), u"document.cookie = 'kept=yes; max-age=86400';"
                                             u"localStorage.setItem('kept', 'yes');"
                                             u"document.cookie + '/' + localStorage.getItem('kept')"_s)
                               .toString();
    // Exit codes 2 and 3 tell the parent which step failed. Only the close callback below ends the
    // process with 0.
    if (stored != u"kept=yes/yes"_s)
        return 3;
    // _Exit skips destructors and atexit handlers, the way the client ends. The streams are
    // flushed first so forwarded output is not lost. Whatever is found on disk afterwards must
    // have been written by closeProfiles before its callback.
    web.closeProfiles([] {
        std::fflush(nullptr);
        std::_Exit(0);
    });
    // Runs the event loop until closeProfiles calls back. That callback never returns.
    return QApplication::exec();
}

// Debug lines of one logging category, while it lives.
class CapturedLog final
{
public:
    // Turns on debug output for this category by replacing the filter rules, and keeps the
    // previous handler so other messages can be passed on.
    explicit CapturedLog(const char* category) : m_category(category)
    {
        QLoggingCategory::setFilterRules(QString::fromLatin1(category) + u".debug=true"_s);
        s_current = this;
        m_previous = qInstallMessageHandler(&CapturedLog::handle);
    }
    ~CapturedLog()
    {
        qInstallMessageHandler(m_previous);
        s_current = nullptr;
        // Clearing the rules returns to default filtering, not to whatever rules were set before
        // this object.
        QLoggingCategory::setFilterRules(QString());
    }
    QStringList lines;

private:
    // Lines from the captured category are kept. All others go to the handler that was installed
    // before this one.
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& text)
    {
        if (s_current && context.category && qstrcmp(context.category, s_current->m_category) == 0)
            s_current->lines.append(text);
        else if (s_current && s_current->m_previous)
            s_current->m_previous(type, context, text);
    }
    // The handler is static and finds its instance through this pointer, so only one capture works
    // at a time.
    static inline CapturedLog* s_current = nullptr;
    // Holds the pointer, not a copy, so the string must outlive the object. The string literals
    // passed in do.
    const char* m_category;
    QtMessageHandler m_previous = nullptr;
};

} // namespace

// One WebLayer serves every test. init and cleanup give each test function a fresh view for
// account 10001.
class TestWeb final : public QObject
{
    Q_OBJECT

    QTemporaryDir m_data;
    // The two servers listen on different ports of one host, so the engine sees two origins.
    PageServer m_site;  // the maker's site
    PageServer m_other; // somebody else's
    // Made last in initTestCase, after both servers are listening, so their URLs and the blocked
    // prefix are known.
    std::unique_ptr<WebLayer> m_web;
    QWebEngineView* m_view = nullptr;

    // The AppPage behind the view of the current test.
    AppPage* page() const { return WebLayer::pageOf(m_view); }

private slots:
    void initTestCase()
    {
        // Fails rather than skips, so a run without a display is not taken for a pass.
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            QFAIL("needs an X display (run under xvfb-run)");
        // Lets QSignalSpy store downloadOffered's QWidget* argument, which the download test reads
        // back with value<QWidget*>().
        qRegisterMetaType<QWidget*>();
        m_site.serve("/samples/dialogs.html", sourceFile(u"demo/site/samples/dialogs.html"_s));
        m_site.serve("/samples/dialogs-frame.html", sourceFile(u"demo/site/samples/dialogs-frame.html"_s));
        m_site.serve("/apps/clock/index.html", u"<title>clock</title><p>clock</p>"_s);
        // A store page that links to the install scheme with an app name.
        m_site.serve("/appstore", u"<title>store</title><a id=add href=\"NUBO:天气\">添加</a>"_s);
        // The suggested name climbs a folder with "../". The download test requires that the saved
        // name has no slash and no leading dot.
        m_site.serve("/file.txt", "saved text", "text/plain",
                     "Content-Disposition: attachment; filename=\"../notes.txt\"\r\n");
        // The page collects, in got, whatever its frame posts to it.
        m_site.serve(
            "/with-foreign-frame",
            u"<title>framed</title><script>window.got=[];addEventListener('message',e=>got.push(e.data));"
            u"</script><iframe src=\"%1\"></iframe>"_s.arg(m_other.url(u"/frame"_s).toString()));
        // A frame from the other origin: it alerts, posts its MyVar value to the parent, then
        // tries an install through the scheme.
        m_other.serve("/frame", u"<script>alert('from a frame');"
                                u"parent.postMessage(document.getElementById('MyVar').value,'*');"
                                u"location.href='nubo:框架';</script>"_s);
        m_other.serve("/page", u"<title>other</title><p>other</p>"_s);
        // A store that frames a page of its own site or of another; the frame tells it when it is
        // pressed, and its three ways to navigate the whole page sit at fixed places.
        const QString framed =
            u"<title>store</title><style>body{margin:0}iframe{position:absolute;left:0;top:0;width:400px;"
            u"height:300px;border:0}</style><script>window.seen = []; addEventListener('message', "
            u"e => seen.push(e.data));</script><iframe src=\"%1\"></iframe>"_s;
        // The store page framing a navigator from its own origin. The line after frames one from
        // the other origin.
        m_site.serve("/store-framing-site", framed.arg(m_site.url(u"/top-navigator"_s).toString()));
        m_site.serve("/store-framing-other", framed.arg(m_other.url(u"/top-navigator"_s).toString()));
        // Each control is 40 pixels high, at tops 10, 60 and 110. The frame sits at 0,0 in a body
        // with no margin, so the points (50,30), (50,80) and (50,130) in the data table hit their
        // middles.
        const QString navigator =
            u"<style>body{margin:0}a,form,button{position:absolute;left:10px;width:150px;height:40px;"
            u"margin:0;padding:0}form button{left:0;top:0}</style>"
            u"<a style=\"top:10px\" target=_top href=\"NUBO:框架\">link</a>"
            u"<form style=\"top:60px\" target=_top action=\"NUBO:框架\" "
            u"method=post><button>form</button></form>"
            u"<button style=\"top:110px\" onclick=\"top.location.href = 'NUBO:框架'\">script</button>"
            u"<script>addEventListener('mousedown', () => parent.postMessage('pressed', '*'), true);"
            u"</script>"_s;
        m_site.serve("/top-navigator", navigator);
        m_other.serve("/top-navigator", navigator);
        // This path lies under the blocked prefix handed to WebLayer below.
        m_other.serve("/ads/banner", u"<title>ad</title>"_s);
        // The inputs are 40 pixels high at tops 10 and 70, so (50,30) and (50,90) in
        // choosersStayClosed_data land on them.
        m_site.serve(
            "/choosers",
            u"<style>body{margin:0}input{position:absolute;left:10px;width:150px;height:40px}</style>"
            u"<input id=colour type=color value=#112233 style=\"top:10px\">"
            u"<input id=file type=file style=\"top:70px\">"
            u"<script>window.pressed = []; addEventListener('mousedown', e => "
            u"pressed.push(e.target.id), true);</script>"_s);
        m_site.serve("/storage", u"<title>storage</title>"_s);
        // Arguments: the profile data folder, the downloads folder, the maker's site root, and the
        // blocked address prefixes.
        m_web = std::make_unique<WebLayer>(m_data.filePath(u"data"_s), m_data.filePath(u"downloads"_s),
                                           m_site.url(u"/"_s), QStringList{m_other.origin() + u"/ads"_s});
    }

    void init()
    {
        // A fresh view per test for account 10001. cleanup deletes it.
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
        // The test expects the alert's text to end up in the page's MyVar field, while no dialog
        // reaches the screen.
        QCOMPARE(run(page(), u"alert('hi'); document.getElementById('MyVar').value"_s).toString(), u"hi"_s);
        QCOMPARE(run(page(), u"document.getElementById('MyVar').parentNode.tagName"_s).toString(), u"HEAD"_s);
        // With dialogs silenced, confirm is expected to give undefined and prompt to give null.
        QCOMPARE(run(page(), u"String(confirm('sure?')) + '/' + String(prompt('name?', 'x'))"_s).toString(),
                 u"undefined/null"_s);
        // A frame of the same site, and its own MyVar.
        QTRY_COMPARE_WITH_TIMEOUT(
            run(page(), u"document.getElementById('frame').contentDocument.readyState"_s).toString(),
            u"complete"_s, 20000);
        // The same check inside the same-site frame, which has its own MyVar.
        QCOMPARE(run(page(), u"var f = document.getElementById('frame'); f.contentWindow.alert('in frame');"
                             u"f.contentDocument.getElementById('MyVar').value"_s)
                     .toString(),
                 u"in frame"_s);
        // The test expects the page's silencedDialogs count to still read 0 after these calls.
        QCOMPARE(page()->silencedDialogs(), 0);
        QVERIFY(!QApplication::activeModalWidget());
    }

    void aForeignFrameIsSilencedAndCannotInstall()
    {
        QSignalSpy installs(m_web.get(), &WebLayer::installRequested);
        QVERIFY(load(m_view, m_site.url(u"/with-foreign-frame"_s)));
        // The frame's message arriving shows that its script, including the alert and the install
        // address, has run.
        QTRY_COMPARE_WITH_TIMEOUT(run(page(), u"got.join()"_s).toString(), u"from a frame"_s, 20000);
        QCOMPARE(page()->silencedDialogs(), 0);
        // The frame's install address went nowhere; a load after it shows the page is done with it.
        QVERIFY(load(m_view, m_site.url(u"/apps/clock/index.html"_s)));
        QCOMPARE(installs.size(), 0);
    }

    void newWindowsStayInTheWindow()
    {
        QVERIFY(load(m_view, m_site.url(u"/samples/dialogs.html"_s)));
        // window.open is expected to return null and leave the view where it was.
        QCOMPARE(run(page(), u"String(window.open('/apps/clock/index.html'))"_s).toString(), u"null"_s);
        QCOMPARE(m_view->url(), m_site.url(u"/samples/dialogs.html"_s));
        // A real click on a link with target="_blank": the same view goes there.
        const QVariantList box =
            run(page(),
                u"var r = document.getElementById('blank').getBoundingClientRect(); [r.x + r.width / 2, r.y + r.height / 2]"_s)
                .toList();
        QCOMPARE(box.size(), 2);
        // The click must be real: a target="_blank" link is followed only through the engine's
        // new-window path.
        QWidget* surface = m_view->focusProxy();
        QVERIFY(surface);
        QSignalSpy finished(m_view, &QWebEngineView::loadFinished);
        QTest::mouseClick(surface, Qt::LeftButton, {}, QPoint(box[0].toInt(), box[1].toInt()));
        QTRY_COMPARE_WITH_TIMEOUT(m_view->url(), m_site.url(u"/apps/clock/index.html"_s), 20000);
        // No other web view may be left visible after the link was followed.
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
        // The right-click goes through focusProxy, like a user's would.
        QTest::mouseClick(m_view->focusProxy(), Qt::RightButton, {}, QPoint(box[0].toInt(), box[1].toInt()));
        // The page saw the right-click, and no menu came up for it.
        QTRY_VERIFY_WITH_TIMEOUT(
            run(page(), u"document.getElementById('log').textContent"_s).toString().contains(u"收到右键"_s),
            20000);
        // Besides the page's own log, the view must refuse context menus, and no menu widget may
        // be visible.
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
        // The script's value is not waited on, since the navigation may never finish.
        run(page(), u"location.href = 'NUBO:天气'"_s);
        if (fromSite) {
            QTRY_COMPARE_WITH_TIMEOUT(installs.size(), 1, 20000);
            QCOMPARE(installs.first().value(0).toString(), u"天气"_s);
        } else {
            // A completed load of the other page gives the scheme navigation time to have been
            // handled before the count is checked.
            QVERIFY(load(m_view, m_other.url(u"/page"_s)));
            QCOMPARE(installs.size(), 0);
        }
        // In either case, the install address must not move the view.
        QCOMPARE(m_view->url(), from);
    }

    void installNamesArriveAsWritten_data()
    {
        QTest::addColumn<QString>("written");
        QTest::addColumn<QString>("name");
        QTest::newRow("Chinese") << u"天气"_s << u"天气"_s;
        // Latin letters are expected upper-cased while everything else stays as written. For
        // example, "café" comes out as "CAFÉ" and "天气" is unchanged.
        QTest::newRow("spaces") << u"My  Clock 2"_s << u"MY  CLOCK 2"_s;
        QTest::newRow("a lone percent") << u"50%折扣"_s << u"50%折扣"_s;
        QTest::newRow("a percent at the end") << u"100%"_s << u"100%"_s;
        QTest::newRow("backslashes") << u"C:\\apps\\clock"_s << u"C:\\APPS\\CLOCK"_s;
        QTest::newRow("reserved characters") << u"a+b&c=d;e/f:g@h"_s << u"A+B&C=D;E/F:G@H"_s;
        QTest::newRow("a question and a hash") << u"what?#1"_s << u"WHAT?#1"_s;
        QTest::newRow("accents") << u"café"_s << u"CAFÉ"_s;
    }
    void installNamesArriveAsWritten()
    {
        QFETCH(QString, written);
        QSignalSpy installs(m_web.get(), &WebLayer::installRequested);
        QVERIFY(load(m_view, m_site.url(u"/appstore"_s)));
        // The page's own text, handed over without a script's escapes of its own.
        run(page(), u"location.href = 'NUBO:' + decodeURIComponent('%1')"_s.arg(
                        QString::fromLatin1(QUrl::toPercentEncoding(written))));
        QTRY_COMPARE_WITH_TIMEOUT(installs.size(), 1, 20000);
        QTEST(installs.first().value(0).toString(), "name");
        QCOMPARE(m_view->url(), m_site.url(u"/appstore"_s));
    }

    void aFrameInstallsOnlyForItsOwnSite_data()
    {
        QTest::addColumn<bool>("siteFrame");
        QTest::addColumn<QPoint>("control");
        const QPoint link(50, 30), form(50, 80), script(50, 130);
        QTest::newRow("another site's link to the top") << false << link;
        QTest::newRow("another site's form to the top") << false << form;
        QTest::newRow("another site's script on top.location") << false << script;
        QTest::newRow("the site's own link to the top") << true << link;
        QTest::newRow("the site's own script on top.location") << true << script;
    }
    void aFrameInstallsOnlyForItsOwnSite()
    {
        QFETCH(bool, siteFrame);
        QFETCH(QPoint, control);
        QSignalSpy installs(m_web.get(), &WebLayer::installRequested);
        const QUrl store = m_site.url(siteFrame ? u"/store-framing-site"_s : u"/store-framing-other"_s);
        QVERIFY(load(m_view, store));
        // Baseline, so that only a refusal from this click is counted.
        const int refused = page()->refusedInstalls();
        QVERIFY(clickUntilSeen(m_view, control, u"seen.includes('pressed')"_s));
        // Waits for either outcome, an install signal or one more refusal, then checks that the
        // right one happened.
        QTRY_VERIFY_WITH_TIMEOUT(!installs.isEmpty() || page()->refusedInstalls() > refused, 20000);
        QCOMPARE(installs.size(), siteFrame ? 1 : 0);
        QCOMPARE(page()->refusedInstalls(), refused + (siteFrame ? 0 : 1));
        if (siteFrame)
            QCOMPARE(installs.first().value(0).toString(), u"框架"_s);
        QCOMPARE(m_view->url(), store);
    }

    void blockedAddressesDoNotLoad()
    {
        QVERIFY(load(m_view, m_site.url(u"/apps/clock/index.html"_s)));
        QSignalSpy finished(m_view, &QWebEngineView::loadFinished);
        // The blocked banner is expected to finish without replacing the page, so the URL and
        // title stay those of the clock.
        m_view->load(m_other.url(u"/ads/banner"_s));
        QVERIFY(finished.wait(20000));
        QCOMPARE(m_view->url(), m_site.url(u"/apps/clock/index.html"_s));
        QCOMPARE(m_view->title(), u"clock"_s);
        // With an empty list, the test expects "about: blank" with a space to count as blocked and
        // plain "about:blank" not to.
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
        // Error code 1 is the Geolocation API's PERMISSION_DENIED.
        QTRY_COMPARE_WITH_TIMEOUT(run(page(), u"window.where"_s).toString(), u"refused 1"_s, 20000);
    }

    void downloadsAreSavedOnlyWhenTheUserAgrees_data()
    {
        QTest::addColumn<bool>("keep");
        QTest::newRow("saved") << true;
        QTest::newRow("refused") << false;
    }
    void downloadsAreSavedOnlyWhenTheUserAgrees()
    {
        QFETCH(bool, keep);
        const QDir folder(m_data.filePath(u"downloads"_s));
        // This list includes hidden files, so a hidden file left in progress would show in the
        // comparisons below.
        const QStringList before = folder.entryList(QDir::Files | QDir::Hidden);
        const QStringList visible = folder.entryList(QDir::Files);
        QVERIFY(load(m_view, m_site.url(u"/apps/clock/index.html"_s)));
        QSignalSpy offered(m_web.get(), &WebLayer::downloadOffered);
        QSignalSpy saved(m_web.get(), &WebLayer::downloadSaved);
        m_view->load(m_site.url(u"/file.txt"_s));
        QVERIFY(offered.wait(30000));
        // The download offer carries the question box as a QWidget*.
        auto* question = qobject_cast<QMessageBox*>(offered.first().value(0).value<QWidget*>());
        QVERIFY(question);
        QTRY_VERIFY(question->isVisible());
        QVERIFY2(question->text().contains(u"notes.txt"_s), qPrintable(question->text()));
        // Nothing under a name the user sees before the answer.
        QCOMPARE(folder.entryList(QDir::Files), visible);
        QPushButton* answer = nullptr;
        // The buttons are found by their text, the save label or the cancel label, depending on
        // the row.
        for (QAbstractButton* button : question->buttons())
            if (button->text() == (keep ? u"保存"_s : u"取消"_s))
                answer = qobject_cast<QPushButton*>(button);
        QVERIFY(answer);
        answer->click();
        if (keep) {
            QVERIFY(saved.wait(30000));
            const QString name = saved.first().value(0).toString();
            QVERIFY(!name.contains(u'/') && !name.startsWith(u'.'));
            QFile file(folder.filePath(name));
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), QByteArray("saved text"));
            // Exactly one file is added once the save finishes.
            QCOMPARE(folder.entryList(QDir::Files | QDir::Hidden).size(), before.size() + 1);
        } else {
            // After a refusal, every file, hidden ones included, must return to the starting list.
            QTRY_COMPARE_WITH_TIMEOUT(folder.entryList(QDir::Files | QDir::Hidden), before, 20000);
            QCOMPARE(saved.size(), 0);
        }
    }

    void choosersStayClosed_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QPoint>("where");
        QTest::newRow("colour") << u"colour"_s << QPoint(50, 30);
        QTest::newRow("file") << u"file"_s << QPoint(50, 90);
    }
    void choosersStayClosed()
    {
        QFETCH(QString, input);
        QFETCH(QPoint, where);
        DialogWatch dialogs;
        QVERIFY(load(m_view, m_site.url(u"/choosers"_s)));
        // Baseline for file choosers the page turns down.
        const int refused = page()->refusedFileChoosers();
        QVERIFY(clickUntilSeen(m_view, where, u"pressed.includes('%1')"_s.arg(input)));
        // The engine asked for a chooser: a colour dialog made and turned down, a file chooser
        // answered with nothing.
        if (input == u"colour"_s)
            QTRY_VERIFY_WITH_TIMEOUT(!dialogs.shown.isEmpty(), 20000);
        else
            QTRY_VERIFY_WITH_TIMEOUT(page()->refusedFileChoosers() > refused || !dialogs.onScreen.isEmpty(),
                                     20000);
        QCOMPARE(dialogs.onScreen, QStringList());
        QTRY_VERIFY_WITH_TIMEOUT(m_view->findChildren<QColorDialog*>().isEmpty() ||
                                     !m_view->findChildren<QColorDialog*>().first()->isVisible(),
                                 10000);
        // Neither input may have changed: the colour keeps its starting value and no file is
        // chosen.
        QCOMPARE(run(page(), u"document.getElementById('colour').value + '/' + "
                             u"document.getElementById('file').files.length"_s)
                     .toString(),
                 u"#112233/0"_s);
    }

    void anUnreachableSiteShowsTheClientsOwnPage()
    {
        quint16 port = 0;
        {
            // Opening and closing a listener gets a port that is free, and now has nothing
            // listening on it.
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
            port = probe.serverPort();
        }
        const QUrl address(u"http://127.0.0.1:%1/apps/clock/index.html?from=nubo"_s.arg(port));
        m_view->load(address);
        QTRY_COMPARE_WITH_TIMEOUT(m_view->title(), u"无法打开应用"_s, 30000);
        QVERIFY(run(page(), u"document.body.innerText"_s).toString().contains(u"请检查网络连接后重试"_s));
        // The error page keeps the address that was asked for, query included.
        QCOMPARE(m_view->url(), address);
        // The site is back: the retry goes there.
        PageServer back(port);
        back.serve("/apps/clock/index.html", u"<title>clock</title><p>clock</p>"_s);
        run(page(), u"document.getElementById('retry').click()"_s);
        QTRY_COMPARE_WITH_TIMEOUT(m_view->title(), u"clock"_s, 30000);
        QCOMPARE(m_view->url(), address);
    }

    void theEndKeepsWhatAppsStoredJustBefore()
    {
        QTemporaryDir data;
        QProcess other;
        other.setProcessChannelMode(QProcess::ForwardedChannels);
        QSignalSpy ended(&other, &QProcess::finished);
        // Runs this same program in the --store-then-close mode that main handles, with a fresh
        // folder and the storage page.
        other.start(QCoreApplication::applicationFilePath(),
                    {u"--store-then-close"_s, data.path(), m_site.url(u"/storage"_s).toString()});
        QVERIFY(ended.wait(60000));
        QCOMPARE(other.exitStatus(), QProcess::NormalExit);
        QCOMPARE(other.exitCode(), 0);
        // Same folder and account as the child process, so this profile reads what the child left
        // on disk.
        WebLayer again(data.path(), data.filePath(u"downloads"_s), m_site.url(u"/"_s), {});
        std::unique_ptr<QWebEngineView> view(again.createAppView(nullptr, u"10003"_s));
        view->resize(400, 300);
        view->show();
        QVERIFY(load(view.get(), m_site.url(u"/storage"_s)));
        QCOMPARE(run(view->page(), u"document.cookie + '/' + localStorage.getItem('kept')"_s).toString(),
                 u"kept=yes/yes"_s);
    }

    void oneProfilePerAccount()
    {
        QWebEngineProfile* a = m_web->profileFor(u"10001"_s);
        QWebEngineProfile* b = m_web->profileFor(u"10002"_s);
        QCOMPARE(m_web->profileFor(u"10001"_s), a);
        QVERIFY(a != b);
        QVERIFY(!a->isOffTheRecord() && !b->isOffTheRecord());
        // Each account's profile lives in data/web/<account>.
        QCOMPARE(a->persistentStoragePath(), m_data.filePath(u"data/web/10001"_s));
        QCOMPARE(b->persistentStoragePath(), m_data.filePath(u"data/web/10002"_s));
        QCOMPARE(a->persistentCookiesPolicy(), QWebEngineProfile::ForcePersistentCookies);
        // A name that is no folder name keeps nothing anywhere.
        QVERIFY(m_web->profileFor(u"../x"_s)->isOffTheRecord());
    }

    void pageAddressesAreLoggedByTheirHost()
    {
        vela::test::ClientFixture f(1366, 768, 40);
        // Points the client's web site setting at the maker's server. The restart below makes the
        // fixture read it.
        f.root.writeSettings("[database]\ndriver=sqlite\n[sqlite]\nfile=bin/vela.db\n[web]\nsite=" +
                             m_site.url(QString()).toEncoded() + "\n");
        f.restart();
        f.client->setCurrentAccount(u"10001"_s);
        // Gives the shell this test's WebLayer to open app pages in.
        vela::LayerRoom room(*m_web);
        f.shell->setWebRoom([&room] { return &room; });
        // Created before the icon is opened, so the page-loaded line is captured.
        CapturedLog log("vela.apps");
        vela::AppWindow* window = nullptr;
        connect(f.shell.get(), &vela::Shell::appWindowOpened, this,
                [&window](vela::AppWindow* w) { window = w; });
        // Opens the first icon on screen 2. The appWindowOpened handler above keeps the window for
        // cleanup.
        QVERIFY(f.shell->OpenIcon(f.shell->screen(2), 0));
        QTRY_VERIFY_WITH_TIMEOUT(log.lines.filter(u"page loaded"_s).size() == 1, 30000);
        const QString line = log.lines.filter(u"page loaded"_s).first();
        QVERIFY2(line.contains(u"127.0.0.1"_s), qPrintable(line));
        QVERIFY2(line.contains(u"true"_s), qPrintable(line));
        // A line with no colon carries no scheme and no port, and it must not contain the path
        // either: only the host.
        QVERIFY2(!line.contains(u"appstore"_s) && !line.contains(u':'), qPrintable(line));
        delete window;
    }

    void closingAnAppWindowEndsItsRenderer()
    {
        vela::test::ClientFixture f(1366, 768, 40);
        f.client->setCurrentAccount(u"10001"_s);
        vela::LayerRoom room(*m_web);
        f.shell->setWebRoom([&room] { return &room; });
        vela::AppWindow* window = nullptr;
        connect(f.shell.get(), &vela::Shell::appWindowOpened, this,
                [&window](vela::AppWindow* w) { window = w; });
        QVERIFY(f.shell->OpenIcon(f.shell->screen(2), 0));
        QVERIFY(window);
        auto* view = qobject_cast<QWebEngineView*>(window->pageView());
        QVERIFY(view);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        // Waits until the renderer process exists, then keeps its pid to check later that it ends.
        QTRY_VERIFY_WITH_TIMEOUT(view->page()->renderProcessPid() > 0, 30000);
        const qint64 pid = view->page()->renderProcessPid();
        // A QPointer goes null when the view is deleted, which shows closing the window destroyed
        // it.
        QPointer<QWebEngineView> alive(view);
        window->close();
        QTRY_VERIFY_WITH_TIMEOUT(alive.isNull(), 10000);
        // On Linux, the renderer's /proc entry disappears once the process ends.
        QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(u"/proc/%1"_s.arg(pid)), 30000);
    }
};

int main(int argc, char* argv[])
{
    // Custom URL schemes have to be registered before the application object is made.
    vela::RegisterWebSchemes();
    // QtWebEngine needs shared OpenGL contexts, and that attribute must be set before QApplication
    // is created.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // Chromium's sandbox cannot run as root, so it is switched off only then, and only if the
    // environment has not already set it.
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX") && ::getuid() == 0) {
        qInfo("Running as root: Chromium's sandbox cannot run, so it is switched off for this test.");
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    }
    QApplication app(argc, argv);
    // Child mode for theEndKeepsWhatAppsStoredJustBefore. It skips the test runner completely.
    if (argc == 4 && qstrcmp(argv[1], "--store-then-close") == 0)
        return StoreThenClose(QString::fromLocal8Bit(argv[2]), QUrl(QString::fromLocal8Bit(argv[3])));
    TestWeb test;
    // Lets QTest find data files relative to this source file.
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "test_x11_web.moc"
