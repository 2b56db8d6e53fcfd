// The window layers as the X server holds them, under the window manager VELA_TEST_WM names (or
// none): the screens lie below every other window, an ordinary program's window above them, and
// the bar, the tip bar and the toast above both; keyboard and pointer reach what they should.
// What is on top is read from the server's stacking order and from the screen's pixels.
#include "Admin.h"
#include "core/Client.h"
#include "desktop/ScreenWindow.h"
#include "kit/Slider.h"
#include "login/LoginPanel.h"
#include "navigation/NavBar.h"
#include "shell/Shell.h"
#include "shell/Switching.h"
#include "support/FakePlatform.h"
#include "support/Fixtures.h"
#include "support/WindowManager.h"
#include "ui/MessageDesk.h"
#include "ui/TipBar.h"
#include "ui/Toast.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QProcess>
#include <QScreen>
#include <QTest>
#include <QtGui/qguiapplication_platform.h>
#include <memory>
#include <xcb/xcb.h>

using namespace Qt::StringLiterals;

namespace {

void xdotool(const QStringList& args)
{
    QProcess p;
    p.start(u"xdotool"_s, args);
    p.waitForFinished(10000);
}

// The top-level X window that holds a window of ours: the window itself, or the frame a
// reparenting window manager put around it.
xcb_window_t topLevelOf(xcb_connection_t* c, xcb_window_t w, xcb_window_t root)
{
    for (;;) {
        xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, w), nullptr);
        if (!tree)
            return w;
        const xcb_window_t parent = tree->parent;
        std::free(tree);
        if (parent == root || parent == XCB_NONE)
            return w;
        w = parent;
    }
}

// The root's children, bottom to top: the X server's own stacking order.
QList<xcb_window_t> stacking()
{
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* c = x11->connection();
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    QList<xcb_window_t> order;
    if (xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr)) {
        const xcb_window_t* children = xcb_query_tree_children(tree);
        order = QList<xcb_window_t>(children, children + xcb_query_tree_children_length(tree));
        std::free(tree);
    }
    return order;
}

// Where a window stands in the stacking order (higher is nearer the top).
qsizetype stackPositionOf(xcb_window_t w)
{
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* c = x11->connection();
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    return stacking().indexOf(topLevelOf(c, w, root));
}
qsizetype stackPosition(const QWidget* w)
{
    return stackPositionOf(xcb_window_t(w->winId()));
}

// True when the screen shows, at a global point, what the window itself draws there.
bool showsOnScreen(QWidget* w, QPoint global)
{
    const QImage own = w->grab().toImage();
    const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    const QPoint local = w->mapFromGlobal(global);
    if (!own.rect().contains(local) || !screen.rect().contains(global))
        return false;
    const QColor a = own.pixelColor(local);
    const QColor b = screen.pixelColor(global);
    return qAbs(a.red() - b.red()) + qAbs(a.green() - b.green()) + qAbs(a.blue() - b.blue()) < 24;
}

} // namespace

class TestLayers final : public QObject
{
    Q_OBJECT

    vela::test::WindowManager m_wm;
    std::unique_ptr<vela::test::TempInstallRoot> m_root;
    QTemporaryDir m_home;
    vela::FakePlatform m_fake;
    std::unique_ptr<vela::Client> m_client;
    std::unique_ptr<vela::Shell> m_shell;
    QProcess m_ordinary; // an ordinary program: xlogo, magenta
    xcb_window_t m_ordinaryWindow = XCB_NONE;

    vela::ScreenWindow* arrivedScreen(int n)
    {
        vela::ScreenWindow* s = m_shell->screen(n);
        if (!QTest::qWaitFor([s] { return s->isVisible() && vela::Slider::of(s)->left() == 0.0f; }, 20000))
            return nullptr;
        return QTest::qWaitForWindowExposed(s) ? s : nullptr;
    }

    // A point on the bar's own background, between its pictures and captions.
    QPoint barBackground() const
    {
        const QRect bar = m_shell->navbar()->geometry();
        return {bar.center().x(), bar.bottom() - 4};
    }

private slots:
    void initTestCase()
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY") ||
            !qGuiApp->nativeInterface<QNativeInterface::QX11Application>())
            QFAIL("needs an X display (run under xvfb-run)");
        QString why;
        QVERIFY2(m_wm.start(&why), qPrintable(why));
        QCOMPARE(vela::test::WindowManager::managed(), vela::test::WindowManager::wanted() != u"none"_s);

        m_root = std::make_unique<vela::test::TempInstallRoot>();
        {
            vela::DataStore store(m_root->sqlite());
            vela::admin::InitDatabase(store);
        }
        // The real screen and desktop layers; programs, browser and the end of the process are
        // recorded instead.
        vela::ClientConfig config;
        config.installRoot = m_root->path();
        config.settings = *vela::InstallSettings::load(m_root->path(), nullptr);
        config.platform = vela::SystemPlatform();
        config.platform.starter = &m_fake;
        config.platform.browser = &m_fake;
        config.platform.process = &m_fake;
        config.markerPath = QDir(m_home.path()).filePath(u"nubo.txt"_s);
        config.instanceLockPath = QDir(m_home.path()).filePath(u"vela.lock"_s);
        m_client = std::make_unique<vela::Client>(std::move(config));
        m_shell = std::make_unique<vela::Shell>(*m_client);
        m_shell->adFactory = [](QWidget* parent, const QUrl&) -> QWidget* { return new QLabel(parent); };

        // An ordinary program's window, open before the client starts.
        m_ordinary.start(u"xlogo"_s, {u"-geometry"_s, u"320x200+60+480"_s, u"-bg"_s, u"magenta"_s, u"-fg"_s,
                                      u"magenta"_s, u"-name"_s, u"velalayers"_s});
        QVERIFY(m_ordinary.waitForStarted(10000));
        QVERIFY(QTest::qWaitFor(
            [this] {
                QProcess search;
                search.start(u"xdotool"_s,
                             {u"search"_s, u"--onlyvisible"_s, u"--classname"_s, u"velalayers"_s});
                search.waitForFinished(5000);
                m_ordinaryWindow =
                    xcb_window_t(search.readAllStandardOutput().trimmed().split('\n').value(0).toULong());
                return m_ordinaryWindow != XCB_NONE;
            },
            20000));
    }

    void cleanupTestCase()
    {
        m_ordinary.kill();
        m_ordinary.waitForFinished(3000);
    }

    // Where the ordinary window stands, and whether its magenta shows at a point inside it.
    qsizetype ordinaryPosition() const { return stackPositionOf(m_ordinaryWindow); }
    bool ordinaryShows() const
    {
        auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        xcb_connection_t* c = x11->connection();
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
        xcb_translate_coordinates_reply_t* at = xcb_translate_coordinates_reply(
            c, xcb_translate_coordinates(c, m_ordinaryWindow, root, 12, 12), nullptr);
        if (!at)
            return false;
        const QPoint p(at->dst_x, at->dst_y);
        std::free(at);
        const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
        const QColor colour = screen.pixelColor(p);
        return colour.red() > 200 && colour.green() < 60 && colour.blue() > 200;
    }

    void screensLieBelowEverything()
    {
        vela::NavBar* bar = m_shell->navbar(); // the start-up: screen 1 slides in
        QVERIFY(!bar->refused());
        vela::ScreenWindow* main = arrivedScreen(1);
        QVERIFY(main);
        QVERIFY(QTest::qWaitForWindowExposed(bar));

        QTRY_VERIFY_WITH_TIMEOUT(stackPosition(main) < ordinaryPosition(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(ordinaryPosition() < stackPosition(bar), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(ordinaryShows(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(showsOnScreen(bar, barBackground()), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(showsOnScreen(main, QPoint(main->width() - 40, main->height() / 2)), 10000);
    }

    void panelTakesTheKeyboard()
    {
        vela::LoginPanel* panel = m_shell->loginPanel();
        const QPoint box = panel->accountBox->mapToGlobal(panel->accountBox->rect().center());
        xdotool({u"mousemove"_s, QString::number(box.x()), QString::number(box.y()), u"click"_s, u"1"_s});
        QTRY_VERIFY_WITH_TIMEOUT(panel->accountBox->hasFocus(), 10000);
        xdotool({u"type"_s, u"--delay"_s, u"30"_s, u"2468"_s});
        QTRY_COMPARE_WITH_TIMEOUT(panel->accountBox->text(), u"2468"_s, 10000);
    }

    void messagesStayOnTopAndTakeNoFocus()
    {
        vela::ScreenWindow* main = m_shell->screen(1);
        QWindow* focused = QGuiApplication::focusWindow();
        vela::Toaster toaster(*m_client->platform().screen);
        toaster.ShowToast(u"层次测试"_s);
        QVERIFY(toaster.toast());
        QVERIFY(QTest::qWaitForWindowExposed(toaster.toast()));
        vela::MessageDesk desk(*m_client->platform().screen, m_fake, m_root->path(), m_client->store());
        desk.ShowTip(u"提示栏"_s);
        vela::TipBar* tip = desk.tipBar();
        QVERIFY(tip);
        QVERIFY(QTest::qWaitForWindowExposed(tip));
        QTRY_VERIFY_WITH_TIMEOUT(tip->geometry().top() >= 0, 10000); // slid down

        QTRY_VERIFY_WITH_TIMEOUT(stackPosition(main) < stackPosition(toaster.toast()), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(stackPosition(main) < stackPosition(tip), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(showsOnScreen(toaster.toast(), toaster.toast()->geometry().center()), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(showsOnScreen(tip, QPoint(tip->width() / 2, tip->geometry().bottom() - 6)),
                                 10000);
        QCOMPARE(QGuiApplication::focusWindow(), focused);
    }

    void switchingKeepsTheLayers()
    {
        vela::NavBar* bar = m_shell->navbar();
        vela::SwitchToScreen(*m_shell, 3);
        // While it slides in, the bar is above it.
        vela::ScreenWindow* three = m_shell->screen(3);
        QVERIFY(QTest::qWaitForWindowExposed(three));
        QTRY_VERIFY_WITH_TIMEOUT(stackPosition(three) < stackPosition(bar), 10000);
        QVERIFY(arrivedScreen(3));
        QTRY_VERIFY_WITH_TIMEOUT(stackPosition(three) < ordinaryPosition(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(ordinaryShows(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(showsOnScreen(bar, barBackground()), 10000);
    }

    void barFollowsADrag()
    {
        vela::NavBar* bar = m_shell->navbar();
        const QPoint from = barBackground();
        const QPoint before = bar->pos();
        xdotool(
            {u"mousemove"_s, QString::number(from.x()), QString::number(from.y()), u"mousedown"_s, u"1"_s});
        // The press must have reached the bar before the pointer moves on.
        QTest::qWait(0);
        for (int step = 1; step <= 6; ++step) {
            xdotool({u"mousemove"_s, QString::number(from.x() + 20 * step),
                     QString::number(from.y() + 10 * step)});
            QTest::qWait(0);
        }
        xdotool({u"mouseup"_s, u"1"_s});
        QTRY_VERIFY_WITH_TIMEOUT((bar->pos() - before).manhattanLength() > 60, 10000);
    }
};

QTEST_MAIN(TestLayers)
#include "test_x11_layers.moc"
