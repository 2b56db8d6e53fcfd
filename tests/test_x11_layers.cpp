// The window layers as the X server holds them, under the window manager VELA_TEST_WM names (or
// none): the screens lie below every other window, an ordinary program's window above them, and
// the bar, the tip bar and the toast above both; keyboard and pointer reach what they should.
// What is on top is read from the server's stacking order and from the screen's pixels (where a
// rootless XWayland keeps no picture of the screen, from the stacking order alone). The same cases
// run on a display at device pixel ratio 2 and on two monitors whose primary one changes.
#include "Admin.h"
#include "core/Client.h"
#include "core/IconGrid.h"
#include "desktop/ScreenWindow.h"
#include "kit/Slider.h"
#include "login/LoginPanel.h"
#include "navigation/NavBar.h"
#include "navigation/SkinCentre.h"
#include "platform/Platform.h"
#include "shell/Shell.h"
#include "shell/Switching.h"
#include "support/FakePlatform.h"
#include "support/Fixtures.h"
#include "support/WindowManager.h"
#include "ui/HiddenWindows.h"
#include "ui/MessageDesk.h"
#include "ui/NoticeDialog.h"
#include "ui/TipBar.h"
#include "ui/Toast.h"
#include "ui/TwipsPlacement.h"
#include "values/Twips.h"

#include <QApplication>
#include <QBackingStore>
#include <QDir>
#include <QLabel>
#include <QProcess>
#include <QScreen>
#include <QTest>
#include <QtGui/qguiapplication_platform.h>
#include <algorithm>
#include <cstring>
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

xcb_connection_t* connection()
{
    return qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
}

xcb_window_t rootWindow()
{
    return xcb_setup_roots_iterator(xcb_get_setup(connection())).data->root;
}

xcb_atom_t atom(const char* name)
{
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection(), xcb_intern_atom(connection(), 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t a = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return a;
}

// One operators' message to everybody.
vela::PopupMessage message(const QString& title)
{
    vela::PopupMessage m;
    m.title = title;
    m.text = u"层次测试"_s;
    return m;
}

// A window's 32-bit property (a cardinal, or a list of atoms or windows); empty when it has none.
QList<uint32_t> windowProperty(xcb_window_t w, const char* name)
{
    QList<uint32_t> values;
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection(), xcb_get_property(connection(), 0, w, atom(name), XCB_GET_PROPERTY_TYPE_ANY, 0, 1024),
        nullptr);
    if (reply && reply->format == 32) {
        const auto* data = static_cast<const uint32_t*>(xcb_get_property_value(reply));
        values = QList<uint32_t>(data, data + reply->value_len);
    }
    std::free(reply);
    return values;
}

// The top-level X window that holds a window of ours: the window itself, or the frame a
// reparenting window manager put around it.
xcb_window_t topLevelOf(xcb_window_t w)
{
    for (;;) {
        xcb_query_tree_reply_t* tree =
            xcb_query_tree_reply(connection(), xcb_query_tree(connection(), w), nullptr);
        if (!tree)
            return w;
        const xcb_window_t parent = tree->parent;
        std::free(tree);
        if (parent == rootWindow() || parent == XCB_NONE)
            return w;
        w = parent;
    }
}

// The root's children, bottom to top: the X server's own stacking order.
QList<xcb_window_t> stacking()
{
    QList<xcb_window_t> order;
    if (xcb_query_tree_reply_t* tree =
            xcb_query_tree_reply(connection(), xcb_query_tree(connection(), rootWindow()), nullptr)) {
        const xcb_window_t* children = xcb_query_tree_children(tree);
        order = QList<xcb_window_t>(children, children + xcb_query_tree_children_length(tree));
        std::free(tree);
    }
    return order;
}

// Where a window stands in the stacking order (higher is nearer the top).
qsizetype stackPositionOf(xcb_window_t w)
{
    return stacking().indexOf(topLevelOf(w));
}
qsizetype stackPosition(const QWidget* w)
{
    return stackPositionOf(xcb_window_t(w->winId()));
}

// Mapped, and so shown on the workspace in view: window managers unmap what belongs elsewhere.
bool viewable(xcb_window_t w)
{
    xcb_get_window_attributes_reply_t* a = xcb_get_window_attributes_reply(
        connection(), xcb_get_window_attributes(connection(), topLevelOf(w)), nullptr);
    const bool shown = a && a->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(a);
    return shown;
}
bool viewable(const QWidget* w)
{
    return viewable(xcb_window_t(w->winId()));
}

// Device pixels per logical pixel: the X server and the screen's picture count device pixels.
qreal ratio()
{
    return QGuiApplication::primaryScreen()->devicePixelRatio();
}
QPoint toDevice(QPoint logical)
{
    return (QPointF(logical) * ratio()).toPoint();
}

// A rootless XWayland's root window holds no picture of what the compositor shows.
bool underXWayland()
{
    return vela::test::WindowManager::wanted() == u"mutter-wayland"_s;
}
bool screenReadable()
{
    return !underXWayland();
}

// The whole display as the X server holds it, in device pixels.
QImage displayPicture()
{
    QScreen* s = QGuiApplication::primaryScreen();
    const QRect all = s->virtualGeometry();
    return s->grabWindow(0, all.x(), all.y(), all.width(), all.height()).toImage();
}

// True when the screen shows, at a global point, what the window itself draws there (true where the
// screen cannot be read: the stacking order speaks alone there).
bool showsOnScreen(QWidget* w, QPoint global)
{
    if (!screenReadable())
        return true;
    const QImage own = w->grab().toImage();
    const QImage screen = displayPicture();
    const QPoint local = w->mapFromGlobal(global);
    const QPoint ownAt = toDevice(local);
    const QPoint screenAt = toDevice(global - QGuiApplication::primaryScreen()->virtualGeometry().topLeft());
    if (!own.rect().contains(ownAt) || !screen.rect().contains(screenAt))
        return false;
    const QColor a = own.pixelColor(ownAt);
    const QColor b = screen.pixelColor(screenAt);
    // A compositing window manager blends a translucent window (the bar) with what lies below.
    const int blended = int((1.0 - w->windowOpacity()) * 3 * 255);
    return qAbs(a.red() - b.red()) + qAbs(a.green() - b.green()) + qAbs(a.blue() - b.blue()) < 24 + blended;
}

// Keeps a picture of the display for a person to look at, when VELA_TEST_SHOTS names a folder.
void keepShot(const QString& what)
{
    const QString folder = qEnvironmentVariable("VELA_TEST_SHOTS");
    if (folder.isEmpty() || !screenReadable())
        return;
    QDir().mkpath(folder);
    QString run = vela::test::WindowManager::wanted();
    if (ratio() != 1.0)
        run += u"-x"_s + QString::number(ratio());
    if (QGuiApplication::screens().size() > 1)
        run += u"-monitors"_s + QString::number(QGuiApplication::screens().size());
    displayPicture().save(folder + u'/' + run + u'-' + what + u".png"_s);
}

void clickAt(QPoint global)
{
    const QPoint at = toDevice(global);
    xdotool({u"mousemove"_s, QString::number(at.x()), QString::number(at.y()), u"click"_s, u"1"_s});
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
    QStringList m_monitors; // with two monitors, their outputs from left to right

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
        // An ordinary program's window, open before the client starts. Under openbox it is open
        // before the window manager too, which takes it in as it comes up: one mapped while openbox
        // was starting now and then never showed. (Under xfwm4, started that way, later windows
        // stayed out of its client list.)
        const bool ordinaryFirst = vela::test::WindowManager::wanted() == u"openbox"_s;
        auto startOrdinary = [this] {
            m_ordinary.start(u"xlogo"_s, {u"-geometry"_s, u"320x200+60+480"_s, u"-bg"_s, u"magenta"_s,
                                          u"-fg"_s, u"magenta"_s, u"-name"_s, u"velalayers"_s});
            return m_ordinary.waitForStarted(10000);
        };
        if (ordinaryFirst)
            QVERIFY(startOrdinary());
        QString why;
        if (!m_wm.start(&why) && m_wm.cannotRunHere())
            QSKIP(qPrintable(why));
        QVERIFY2(why.isEmpty(), qPrintable(why));
        QCOMPARE(vela::test::WindowManager::managed(), vela::test::WindowManager::wanted() != u"none"_s);

        if (qEnvironmentVariableIntValue("VELA_TEST_MONITORS") >= 2) {
            QList<QScreen*> monitors = QGuiApplication::screens();
            QCOMPARE(monitors.size(), 2);
            std::sort(monitors.begin(), monitors.end(), [](const QScreen* a, const QScreen* b) {
                return a->geometry().x() < b->geometry().x();
            });
            for (const QScreen* monitor : std::as_const(monitors))
                m_monitors << monitor->name();
            // The right-hand monitor is the primary one at the start: nothing lands on it by chance.
            QProcess::execute(u"xrandr"_s, {u"--output"_s, m_monitors.value(1), u"--primary"_s});
            QTRY_COMPARE_WITH_TIMEOUT(QGuiApplication::primaryScreen()->geometry().left(), 1366, 10000);
        }

        vela::ReleaseBuffersOfHiddenWindows(*QCoreApplication::instance());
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
        if (!ordinaryFirst)
            QVERIFY(startOrdinary());

        QVERIFY2(QTest::qWaitFor(
                     [this] {
                         QProcess search;
                         search.start(u"xdotool"_s,
                                      {u"search"_s, u"--onlyvisible"_s, u"--classname"_s, u"velalayers"_s});
                         search.waitForFinished(5000);
                         m_ordinaryWindow = xcb_window_t(
                             search.readAllStandardOutput().trimmed().split('\n').value(0).toULong());
                         return m_ordinaryWindow != XCB_NONE;
                     },
                     20000),
                 qPrintable(u"xlogo never showed: "_s +
                            QString::fromLocal8Bit(m_ordinary.readAllStandardError())));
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
        if (!screenReadable())
            return true;
        xcb_translate_coordinates_reply_t* at = xcb_translate_coordinates_reply(
            connection(), xcb_translate_coordinates(connection(), m_ordinaryWindow, rootWindow(), 12, 12),
            nullptr);
        if (!at)
            return false;
        const QPoint p(at->dst_x, at->dst_y);
        std::free(at);
        const QColor colour = displayPicture().pixelColor(p);
        return colour.red() > 200 && colour.green() < 60 && colour.blue() > 200;
    }

    void screensLieBelowEverything()
    {
        if (!screenReadable())
            qInfo("the screen's pixels cannot be read here: the stacking order alone is checked");
        vela::NavBar* bar = m_shell->navbar(); // the start-up: screen 1 slides in
        QVERIFY(!bar->refused());
        vela::ScreenWindow* main = arrivedScreen(1);
        QVERIFY(main);
        QVERIFY(QTest::qWaitForWindowExposed(bar));

        QTRY_VERIFY_WITH_TIMEOUT(stackPosition(main) < ordinaryPosition(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(ordinaryPosition() < stackPosition(bar), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(ordinaryShows(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(showsOnScreen(bar, barBackground()), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(
            showsOnScreen(main, main->mapToGlobal(QPoint(main->width() - 40, main->height() / 2))), 10000);
    }

    void panelTakesTheKeyboard()
    {
        vela::LoginPanel* panel = m_shell->loginPanel();
        // The box takes the press where it is drawn, at any density.
        clickAt(panel->accountBox->mapToGlobal(panel->accountBox->rect().center()));
        QTRY_VERIFY_WITH_TIMEOUT(panel->accountBox->hasFocus(), 10000);
        xdotool({u"type"_s, u"--delay"_s, u"30"_s, u"2468"_s});
        QTRY_COMPARE_WITH_TIMEOUT(panel->accountBox->text(), u"2468"_s, 10000);
    }

    void messagesStayOnTopAndTakeNoFocus()
    {
        vela::ScreenWindow* main = m_shell->screen(1);
        QWindow* focused = QGuiApplication::focusWindow();
        // The toast first: it fades out and goes by itself within seconds.
        vela::Toaster toaster(*m_client->platform().screen);
        toaster.ShowToast(u"层次测试"_s);
        QWidget* toast = toaster.toast();
        QVERIFY(toast);
        QVERIFY(QTest::qWaitForWindowExposed(toast));
        QTRY_VERIFY_WITH_TIMEOUT(stackPosition(main) < stackPosition(toast), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(ordinaryPosition() < stackPosition(toast), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(showsOnScreen(toast, toast->geometry().center()), 10000);
        vela::MessageDesk desk(*m_client->platform().screen, m_fake, m_root->path(), m_client->store());
        desk.ShowTip(u"提示栏"_s);
        vela::TipBar* tip = desk.tipBar();
        QVERIFY(tip);
        QVERIFY(QTest::qWaitForWindowExposed(tip));
        vela::MessagePopup* popup = desk.OpenMessagePopup(message(u"层次"_s));
        QVERIFY(QTest::qWaitForWindowExposed(popup));
        const QRect primary = QGuiApplication::primaryScreen()->geometry();
        QTRY_VERIFY_WITH_TIMEOUT(tip->geometry().top() >= primary.top(), 10000); // slid down

        for (QWidget* w : std::initializer_list<QWidget*>{tip, popup}) {
            QTRY_VERIFY2_WITH_TIMEOUT(stackPosition(main) < stackPosition(w), qPrintable(w->objectName()),
                                      10000);
            QTRY_VERIFY2_WITH_TIMEOUT(ordinaryPosition() < stackPosition(w), qPrintable(w->objectName()),
                                      10000);
        }
        keepShot(u"messages"_s);
        // Left of the bar, which may lie over the tip bar's middle: the two are in the same layer.
        QTRY_VERIFY_WITH_TIMEOUT(showsOnScreen(tip, QPoint(tip->geometry().left() + tip->width() / 8,
                                                           tip->geometry().bottom() - 6)),
                                 10000);
        QTRY_VERIFY_WITH_TIMEOUT(showsOnScreen(popup, popup->geometry().center()), 10000);
        QCOMPARE(QGuiApplication::focusWindow(), focused);
    }

    // A second copy of the client shows its notice alone: above the screens of the copy running.
    void noticeShowsOnTop()
    {
        vela::ScreenWindow* main = m_shell->screen(1);
        vela::NoticeBoard board(*m_client->platform().screen, m_root->path());
        board.ShowNotice(u"您已经启动了Vela！"_s, 2, u"层次测试"_s, 0, [](int) {});
        vela::NoticeDialog* notice = board.dialog();
        QVERIFY(QTest::qWaitForWindowExposed(notice));
        QTRY_VERIFY_WITH_TIMEOUT(stackPosition(main) < stackPosition(notice), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(ordinaryPosition() < stackPosition(notice), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(showsOnScreen(notice, notice->geometry().center()), 10000);
    }

    // The account's windows and the app windows are ordinary ones: they take the keyboard, stand in
    // the task list and can be minimised.
    void accountWindowsAreOrdinary()
    {
        vela::SkinCentre* centre = m_shell->ShowSkinCentre();
        QVERIFY(QTest::qWaitForWindowExposed(centre));
        QTRY_COMPARE_WITH_TIMEOUT(QGuiApplication::focusWindow(), centre->windowHandle(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(stackPosition(m_shell->screen(1)) < stackPosition(centre), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(stackPosition(centre) < stackPosition(m_shell->navbar()), 10000);
        if (vela::test::WindowManager::wanted() != u"none"_s) {
            const xcb_window_t id = xcb_window_t(centre->winId());
            QTRY_VERIFY_WITH_TIMEOUT(windowProperty(rootWindow(), "_NET_CLIENT_LIST").contains(id), 10000);
            QVERIFY(!windowProperty(id, "_NET_WM_STATE").contains(atom("_NET_WM_STATE_SKIP_TASKBAR")));
            centre->showMinimized();
            QTRY_VERIFY_WITH_TIMEOUT(
                windowProperty(id, "_NET_WM_STATE").contains(atom("_NET_WM_STATE_HIDDEN")), 10000);
            constexpr uint32_t Iconic = 3; // ICCCM's WM_STATE
            QTRY_COMPARE_WITH_TIMEOUT(windowProperty(id, "WM_STATE").value(0), Iconic, 10000);
            // The screens stay where they were: minimising every window leaves them.
            QVERIFY(viewable(m_shell->screen(1)));
        }
        centre->close();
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

    // A screen the user left gives its buffer back, and draws itself whole when it comes back.
    void leftScreenGivesBackItsBuffer()
    {
        vela::SwitchToScreen(*m_shell, 2);
        vela::ScreenWindow* two = arrivedScreen(2);
        QVERIFY(two);
        vela::ScreenWindow* three = m_shell->screen(3);
        QTRY_VERIFY_WITH_TIMEOUT(three->isHidden(), 10000);
        QCOMPARE(three->backingStore()->size(), QSize(1, 1));

        vela::SwitchToScreen(*m_shell, 3);
        QVERIFY(arrivedScreen(3));
        QCOMPARE(three->backingStore()->size(), three->size());
        const QRect free = three->geometry();
        QTRY_VERIFY_WITH_TIMEOUT(
            showsOnScreen(three, free.topLeft() + QPoint(free.width() * 3 / 4, free.height() / 2)), 10000);
    }

    void barFollowsADrag()
    {
        vela::NavBar* bar = m_shell->navbar();
        const QPoint from = toDevice(barBackground());
        const QPoint before = bar->pos();
        auto pending = [bar] {
            return bar->findChild<QObject*>(u"pendingDrag"_s, Qt::FindDirectChildrenOnly);
        };
        auto moveTo = [](QPoint at) {
            xdotool({u"mousemove"_s, QString::number(at.x()), QString::number(at.y())});
        };
        xdotool(
            {u"mousemove"_s, QString::number(from.x()), QString::number(from.y()), u"mousedown"_s, u"1"_s});
        QTRY_VERIFY_WITH_TIMEOUT(pending(), 10000); // the press has reached the bar
        // A little at a time until the drag has begun (the window manager's, or the bar's own),
        // then on while it moves the bar.
        QPoint at = from;
        for (int step = 0; step < 30 && pending(); ++step) {
            at += toDevice({4, 2});
            moveTo(at);
            (void)QTest::qWaitFor([&] { return !pending(); }, 300);
        }
        QVERIFY(!pending());
        if (underXWayland()) {
            xdotool({u"mouseup"_s, u"1"_s});
            QSKIP(
                "the move has begun; the pointer moved here (XTest) stays inside XWayland and never reaches "
                "the compositor that carries the window");
        }
        for (int step = 0; step < 6; ++step) {
            at += toDevice({15, 8});
            moveTo(at);
            (void)QTest::qWaitFor([&] { return (bar->pos() - before).manhattanLength() > 8 * step; }, 500);
        }
        xdotool({u"mouseup"_s, u"1"_s});
        QTRY_VERIFY_WITH_TIMEOUT((bar->pos() - before).manhattanLength() > 60, 10000);
    }

    // Another workspace has the same screens, bar and messages; what is ordinary stays behind.
    void everyWorkspaceKeepsTheLayers()
    {
        if (vela::test::WindowManager::wanted() == u"none"_s)
            QSKIP("no workspaces without a window manager");
        const xcb_window_t root = rootWindow();
        if (windowProperty(root, "_NET_NUMBER_OF_DESKTOPS").value(0) < 2)
            xdotool({u"set_num_desktops"_s, u"2"_s});
        QTRY_VERIFY_WITH_TIMEOUT(windowProperty(root, "_NET_NUMBER_OF_DESKTOPS").value(0) >= 2, 10000);
        vela::MessageDesk desk(*m_client->platform().screen, m_fake, m_root->path(), m_client->store());
        desk.ShowTip(u"每个工作区"_s);
        vela::MessagePopup* popup = desk.OpenMessagePopup(message(u"工作区"_s));
        vela::Toaster toaster(*m_client->platform().screen);
        toaster.ShowToast(u"工作区"_s);
        QList<QWidget*> above{m_shell->navbar(), desk.tipBar(), popup, toaster.toast()};
        for (QWidget* w : above)
            QVERIFY(QTest::qWaitForWindowExposed(w));
        vela::ScreenWindow* screen = m_shell->screen(m_client->currentScreen());

        constexpr uint32_t EveryWorkspace = 0xFFFFFFFF;
        for (QWidget* w : std::as_const(above))
            QTRY_COMPARE_WITH_TIMEOUT(windowProperty(xcb_window_t(w->winId()), "_NET_WM_DESKTOP").value(0),
                                      EveryWorkspace, 10000);
        xdotool({u"set_desktop"_s, u"1"_s});
        QTRY_COMPARE_WITH_TIMEOUT(windowProperty(root, "_NET_CURRENT_DESKTOP").value(0), 1u, 10000);
        // The ordinary window stays on the first workspace, out of sight.
        QCOMPARE(windowProperty(m_ordinaryWindow, "_NET_WM_DESKTOP").value(0), 0u);
        QTRY_VERIFY_WITH_TIMEOUT(!screenReadable() || !ordinaryShows(), 10000);
        above.removeAll(toaster.toast()); // it may have faded out by now
        for (QWidget* w : std::as_const(above))
            QTRY_VERIFY2_WITH_TIMEOUT(viewable(w), qPrintable(w->objectName()), 10000);
        QVERIFY(viewable(screen));
        for (QWidget* w : std::as_const(above))
            QTRY_VERIFY2_WITH_TIMEOUT(stackPosition(screen) < stackPosition(w), qPrintable(w->objectName()),
                                      10000);
        QTRY_VERIFY_WITH_TIMEOUT(showsOnScreen(m_shell->navbar(), barBackground()), 10000);
        keepShot(u"workspace2"_s);

        xdotool({u"set_desktop"_s, u"0"_s});
        QTRY_COMPARE_WITH_TIMEOUT(windowProperty(root, "_NET_CURRENT_DESKTOP").value(0), 0u, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(ordinaryShows(), 10000);
    }

    // At any density the layout follows the logical size, and what is drawn is drawn in device
    // pixels: test_x11_layers_hidpi runs this at device pixel ratio 2.
    void densityKeepsProportions()
    {
        const QScreen* screen = QGuiApplication::primaryScreen();
        if (qEnvironmentVariableIsSet("QT_SCALE_FACTOR"))
            QCOMPARE(ratio(), qEnvironmentVariable("QT_SCALE_FACTOR").toDouble());
        // The grid of the logical size: at ratio 2 a 2732 x 1536 display lays out as 1366 x 768.
        const QRect twips = m_client->platform().screen->screenTwips();
        QCOMPARE(twips.size(), vela::PixelsToTwips(screen->geometry().size()));
        const vela::IconGrid grid = vela::ComputeIconGrid(twips, m_client->TaskbarHeight);
        QCOMPARE(m_client->Grid.GridColumns, grid.GridColumns);
        QCOMPARE(m_client->Grid.GridRows, grid.GridRows);
        if (screen->geometry().size() == QSize(1366, 768))
            QCOMPARE(m_client->Grid.GridColumns, 8); // the 1366 x 768 row of the grid's table
        // The bar and the screens are as many device pixels as their twips at this ratio.
        vela::NavBar* bar = m_shell->navbar();
        QCOMPARE(vela::TwipsGeometry(bar).height(), 615);
        xcb_get_geometry_reply_t* native = xcb_get_geometry_reply(
            connection(), xcb_get_geometry(connection(), xcb_window_t(bar->winId())), nullptr);
        QVERIFY(native);
        const QSize nativeSize(native->width, native->height);
        std::free(native);
        QCOMPARE(nativeSize, (QSizeF(bar->size()) * ratio()).toSize());
        // Texts in points at the design's 96 dots per logical inch, so they keep to their boxes.
        QCOMPARE(bar->logicalDpiY(), 96);
        // The background holds a device pixel for each one shown: no picture is blown up from the
        // logical size.
        vela::ScreenWindow* main = m_shell->screen(1);
        const QPixmap background = main->bgimg()->pixmap();
        QCOMPARE(background.size(), (QSizeF(main->bgimg()->size()) * ratio()).toSize());
    }

    // With two monitors the screens, the bar and the messages stand on the primary one, and move
    // with it: test_x11_layers_two_monitors runs this, its primary first on the right.
    void screensFollowThePrimaryMonitor()
    {
        if (QGuiApplication::screens().size() < 2)
            QSKIP("one monitor here");
        auto onPrimary = [](const QWidget* w) {
            return QGuiApplication::primaryScreen()->geometry().contains(w->frameGeometry());
        };
        vela::ScreenWindow* main = arrivedScreen(m_client->currentScreen());
        QVERIFY(main);
        QCOMPARE(QGuiApplication::primaryScreen()->geometry().left(), 1366);
        QCOMPARE(main->geometry().topLeft(), QGuiApplication::primaryScreen()->geometry().topLeft());
        QVERIFY(onPrimary(m_shell->navbar()));
        vela::MessageDesk desk(*m_client->platform().screen, m_fake, m_root->path(), m_client->store());
        desk.ShowTip(u"两个显示器"_s);
        vela::MessagePopup* popup = desk.OpenMessagePopup(message(u"显示器"_s));
        QTRY_VERIFY_WITH_TIMEOUT(desk.tipBar()->geometry().top() >= 0, 10000);
        QVERIFY(onPrimary(desk.tipBar()));
        QVERIFY(onPrimary(popup));
        vela::SkinCentre* centre = m_shell->ShowSkinCentre();
        QVERIFY(onPrimary(centre));
        centre->close();

        // The primary moves to the left monitor: the screen in view and the bar follow.
        QProcess::execute(u"xrandr"_s, {u"--output"_s, m_monitors.value(0), u"--primary"_s});
        QTRY_COMPARE_WITH_TIMEOUT(QGuiApplication::primaryScreen()->geometry().left(), 0, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(main->geometry(), QGuiApplication::primaryScreen()->geometry(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(onPrimary(m_shell->navbar()), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(stackPosition(main) < stackPosition(m_shell->navbar()), 10000);
        keepShot(u"primary-moved"_s);
    }
};

int main(int argc, char* argv[])
{
    // As the programs start: through XWayland in a Wayland session.
    vela::PreferX11InWaylandSession();
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TestLayers test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "test_x11_layers.moc"
