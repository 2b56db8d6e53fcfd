/*
 * Drives the desktop's navigation bar and the screen-switching functions against a 1024 × 768
 * client from the shared fixture, then checks widget geometry, timer state and window visibility.
 * Animations are stepped by calling the tick slots directly, with timers stopped first, so each
 * test sees exactly the state that one call produces and never waits on real time. Every test
 * builds a BarFixture, which waits for start-up. The helper sliding reads a window's Slider
 * timers, and hover sends a synthetic pointer move. Expected geometry is written in twips, at 15
 * to a pixel, and divided down where it is compared with pixel positions.
 */
#include "desktop/IconMenu.h"
#include "desktop/ScreenWindow.h"
#include "kit/Slider.h"
#include "navigation/NavBar.h"
#include "shell/Switching.h"
#include "support/ClientFixture.h"
#include "ui/TwipsPlacement.h"

#include <QLabel>
#include <QTest>

using namespace Qt::StringLiterals;
using vela::NavBar;
using vela::Slider;
using vela::test::ClientFixture;

namespace {

// A 1024 × 768 client whose bar has loaded (screen 1 sliding in, the view the desktop screens).
struct BarFixture
{
    // Declared before bar so it is constructed first, because bar's initializer reads f.shell.
    ClientFixture f;
    // Taken from the shell at construction and never deleted here; tests reach the bar's timers,
    // labels and tick slots through it.
    NavBar* bar;
    // Waits up to SettleMs for either a finished start-up or the bar refusing to start; a timeout
    // only logs a warning, so each test's own checks report what went wrong.
    BarFixture() : bar(f.shell->navbar())
    {
        // The start-up goes on once the store has said the service runs.
        if (!QTest::qWaitFor([this] { return f.shell->isStartedUp() || bar->refused(); },
                             vela::test::SettleMs))
            qWarning("the start-up did not end");
    }
    // Shorthands that let tests write b.c().CurrentView and b.s().screen(n) instead of
    // dereferencing the fixture's pointers.
    vela::Client& c() { return *f.client; }
    vela::Shell& s() { return *f.shell; }
};

// True while the window's slide-in timer (in) or slide-out timer (!in) runs; a widget with no
// Slider counts as not sliding, so the transitions test can ask the same two questions of every
// window.
bool sliding(QWidget* w, bool in)
{
    Slider* s = Slider::of(w);
    return s && (in ? s->slideInTimer.isActive() : s->slideOutTimer.isActive());
}

// The pointer moving over a widget, delivered as the window system would.
void hover(QWidget* w, QPoint at = {})
{
    // A null point means the widget's centre, and that includes an explicit QPoint(0, 0).
    const QPoint local = at.isNull() ? w->rect().center() : at;
    // The global position is derived from the local one so that handlers reading either agree; no
    // button is held, so this is a plain hover move.
    QMouseEvent move(QEvent::MouseMove, QPointF(local), QPointF(w->mapToGlobal(local)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    // sendEvent delivers synchronously, so the widget's reaction is visible on the next line of
    // the test.
    QCoreApplication::sendEvent(w, &move);
}

} // namespace

class TestNavigation final : public QObject
{
    Q_OBJECT
private slots:
    // After start-up the client shows view 1, has asked once to minimise all windows, puts the
    // first icon column at 1500 twips and starts screen 1 sliding in.
    void loadSwitchesToTheDesktop()
    {
        BarFixture b;
        QVERIFY(!b.bar->refused());
        QCOMPARE(b.c().CurrentView, 1);
        QCOMPARE(b.f.fake.minimiseAllCalls, 1);
        QCOMPARE(b.c().Grid.FirstIconLeft, 1500);
        QVERIFY(b.s().screen(1)->isVisible());
        QVERIFY(sliding(b.s().screen(1), true));
        QVERIFY(!b.bar->expandTimer.isActive()); // not signed in: the bar stays collapsed
        // The collapsed bar is 2300 twips wide and centred on the 15360-twip screen: (15360 -
        // 2300) / 2 / 15 = 435 px, and 2300 / 15 truncates to 153 px.
        QCOMPARE(b.bar->geometry(), QRect((15360 - 2300) / 2 / 15, 20, 153, 41));
    }

    void expandAndCollapse()
    {
        BarFixture b;
        // Ten expand ticks are modelled with the same easing: each tick moves the width 1/15 of
        // the way to 6300 and picture 0 1/15 of the way to 4560, so the first tick gives 2300 +
        // 4000 / 15 ≈ 2566.7.
        double w = 2300;
        double left0 = 2400;
        for (int i = 0; i < 10; ++i) {
            b.bar->onExpandTick();
            w += (6300 - w) / 15;
            left0 += (4560 - left0) / 15;
        }
        QCOMPARE(b.bar->widthTwips(), w);
        QCOMPARE(b.bar->pictureLeft(0), left0);
        // The picture's twips position is the eased value truncated to an int.
        QCOMPARE(vela::TwipsGeometry(b.bar->skinIcon).x(), int(left0));
        // A collapse started mid-expansion wins at its next tick; the pictures stay where they are.
        b.bar->ExpandBar();
        b.bar->CollapseBar();
        b.bar->onCollapseTick();
        QVERIFY(!b.bar->expandTimer.isActive());
        // One collapse tick takes 1/15 of the remaining distance to 2300 off the width, while
        // picture 0 keeps its expanded left.
        QCOMPARE(b.bar->widthTwips(), w - (w - 2300) / 15);
        QCOMPARE(b.bar->pictureLeft(0), left0);
        int ticks = 1;
        // The 500-tick cap stops the test from looping forever if the collapse never ends.
        while (b.bar->collapseTimer.isActive() && ticks < 500) {
            b.bar->onCollapseTick();
            ++ticks;
        }
        QCOMPARE(b.bar->widthTwips(), 2300.0);
        QCOMPARE(b.bar->pictureLeft(0), left0);
        // Expanding snaps at 6290 to the exact targets.
        b.bar->ExpandBar();
        while (b.bar->expandTimer.isActive())
            b.bar->onExpandTick();
        // 6300 twips is 420 px, centred on the 1024-px screen at x 302.
        QCOMPARE(b.bar->widthTwips(), 6300.0);
        QCOMPARE(b.bar->pictureLeft(2), 5620.0);
        QCOMPARE(b.bar->width(), 420);
        QCOMPARE(b.bar->x(), (1024 - 420) / 2);
    }

    void expandedBarKeepsTheScreenButtonsClear()
    {
        // Expanded, the bar shows the five screen buttons, each with its digit on it, and the
        // pictures that lay over them when collapsed have moved past the last one.
        BarFixture b;
        b.bar->ExpandBar();
        while (b.bar->expandTimer.isActive())
            b.bar->onExpandTick();
        // The bar's own area in twips, measured from its origin, with the expanded width and the
        // fixed height.
        const QRect bar(0, 0, int(b.bar->widthTwips()), NavBar::BarHeight);
        const std::array<QLabel*, 4> pictures{b.bar->skinIcon, b.bar->pointsIcon, b.bar->avatar,
                                              b.bar->userlogolight};
        for (QLabel* picture : pictures)
            QVERIFY2(bar.contains(vela::TwipsGeometry(picture)), qPrintable(picture->objectName()));
        // Buttons are indexed 1 to 5. Each must lie inside the bar, hold its digit, keep clear of
        // the button before it and overlap no picture.
        for (size_t k = 1; k <= 5; ++k) {
            const QRect button = vela::TwipsGeometry(b.bar->screenButtons[k]);
            QVERIFY(bar.contains(button));
            QVERIFY(button.contains(vela::TwipsGeometry(b.bar->screenDigits[k])));
            if (k > 1)
                QVERIFY(!button.intersects(vela::TwipsGeometry(b.bar->screenButtons[k - 1])));
            for (QLabel* picture : pictures)
                QVERIFY2(!button.intersects(vela::TwipsGeometry(picture)), qPrintable(picture->objectName()));
        }
    }

    void hoverResetByView_data()
    {
        QTest::addColumn<int>("view");
        QTest::addColumn<bool>("label1White");
        QTest::addColumn<bool>("label3White");
        QTest::addColumn<int>("windowsLook");
        // windowsLook is 2 only on view 0. The label of the view being shown keeps its gold
        // (desktop on 1, navigation on 3), while discovery on 2 leaves both labels white.
        QTest::newRow("plain desktop") << 0 << true << true << 2;
        QTest::newRow("screens") << 1 << false << true << 0;
        QTest::newRow("discovery") << 2 << true << true << 0;
        QTest::newRow("navigation") << 3 << true << false << 0;
    }
    void hoverResetByView()
    {
        QFETCH(int, view);
        BarFixture b;
        const QColor gold(226, 196, 114);
        // Both labels are painted gold first so that ResetHover's return to white can be seen.
        for (QLabel* l : {b.bar->desktopLabel, b.bar->navigationLabel}) {
            QPalette p = l->palette();
            p.setColor(QPalette::WindowText, gold);
            l->setPalette(p);
        }
        // The halo and its popup delay are set up as a hover would leave them, so the test can see
        // ResetHover clear both.
        b.bar->userPopupDelay.start();
        b.bar->userlogolight->show();
        b.c().CurrentView = view;
        b.bar->ResetHover();
        const QColor white(255, 255, 255);
        QTEST(b.bar->desktopLabel->palette().color(QPalette::WindowText) == white, "label1White");
        QTEST(b.bar->navigationLabel->palette().color(QPalette::WindowText) == white, "label3White");
        QTEST(b.bar->windowsIcon->property("look").toInt(), "windowsLook");
        QVERIFY(b.bar->userlogolight->isHidden());
        QVERIFY(!b.bar->userPopupDelay.isActive());
    }

    // Hovering the avatar shows the halo, hovering the halo arms the popup delay, and
    // OpenUserPopup on a client that is not signed in puts its prompt in the halo's tooltip and
    // stops the delay.
    void haloWaitsASecondAndWantsASignIn()
    {
        BarFixture b;
        b.bar->show();
        hover(b.bar->avatar);
        QVERIFY(!b.bar->userlogolight->isHidden());
        hover(b.bar->userlogolight);
        QVERIFY(b.bar->userPopupDelay.isActive());
        hover(b.bar->avatar); // the avatar under the halo does not cancel
        QVERIFY(b.bar->userPopupDelay.isActive());
        b.bar->OpenUserPopup();
        QCOMPARE(b.bar->userlogolight->toolTip(), u"请登录Vela！"_s);
        QVERIFY(!b.bar->userPopupDelay.isActive());
        b.bar->userPopupDelay.start();
        hover(b.bar, QPoint(2, 2)); // the background does
        QVERIFY(!b.bar->userPopupDelay.isActive());
    }

    void transitions_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<QString>("op");
        QTest::addColumn<int>("view");
        QTest::addColumn<QString>("arrives");
        QTest::addColumn<QString>("leaves");
        QTest::addColumn<int>("barRequest"); // 1 expand, -1 collapse, 0 none
        // Each of views 0 to 3 gets five operations. arrives names the one window expected to
        // slide in, and leaves lists, comma-separated, the windows expected to slide out. For
        // example, from view 2 the navigation switch slides daohang in, slides main and find out,
        // and asks the bar to collapse.
        for (int from = 0; from <= 3; ++from) {
            const QString tag = u"from "_s + QString::number(from) + u": "_s;
            QTest::newRow(qPrintable(tag + u"desktop"_s)) << from << u"desktop"_s << 1 << u"main"_s
                                                          << (from == 2   ? u"find"_s
                                                              : from == 3 ? u"daohang"_s
                                                                          : QString())
                                                          << 1;
            // Switching to screen 3 slides every other numbered screen out and leaves the bar
            // alone.
            QTest::newRow(qPrintable(tag + u"screen 3"_s))
                << from << u"screen3"_s << 1 << u"main3"_s
                << (u"main,main2,main4,main5"_s + (from == 2   ? u",find"_s
                                                   : from == 3 ? u",daohang"_s
                                                               : QString()))
                << 0;
            // From view 3 the navigation screen still slides in again, and only main leaves.
            QTest::newRow(qPrintable(tag + u"navigation"_s)) << from << u"navigation"_s << 3 << u"daohang"_s
                                                             << (from == 1 ? u"main,main2,main3,main4,main5"_s
                                                                 : from == 2 ? u"main,find"_s
                                                                             : u"main"_s)
                                                             << -1;
            QTest::newRow(qPrintable(tag + u"discovery"_s)) << from << u"discovery"_s << 2 << u"find"_s
                                                            << (from == 1   ? u"main"_s
                                                                : from == 3 ? u"daohang"_s
                                                                            : QString())
                                                            << -1;
            // The windows desktop brings nothing in (view 0) and clears whatever the previous view
            // had showing.
            QTest::newRow(qPrintable(tag + u"windows"_s)) << from << u"windows"_s << 0 << QString()
                                                          << (from == 0   ? QString()
                                                              : from == 1 ? u"main,main2,main3,main4,main5"_s
                                                              : from == 2 ? u"main,find"_s
                                                                          : u"main,daohang"_s)
                                                          << -1;
        }
    }
    void transitions()
    {
        QFETCH(int, from);
        QFETCH(QString, op);
        BarFixture b;
        // Signed in, so the desktop switch may ask the bar to expand; before sign-in the bar stays
        // collapsed, as loadSwitchesToTheDesktop shows.
        b.c().setSignedIn(true);
        auto& c = b.c();
        auto& sh = b.s();
        // Every window exists and rests, so only what the operation starts is seen.
        QList<QWidget*> all;
        // screen(n) for 1 to 5, plus the navigation and find windows, gives the full list checked
        // after the switch.
        for (int n = 1; n <= 5; ++n)
            all << sh.screen(n);
        all << sh.navigationScreen() << sh.find();
        for (QWidget* w : all) {
            Slider::of(w)->slideInTimer.stop();
            Slider::of(w)->slideOutTimer.stop();
        }
        b.bar->collapseTimer.stop();
        b.bar->expandTimer.stop();
        // The current screen is set to 2 so that the screen-3 switch shows a change and every
        // other operation must leave it at 2.
        c.CurrentView = from;
        c.setCurrentScreen(2);

        if (op == u"desktop"_s)
            vela::SwitchToDesktop(sh);
        else if (op == u"screen3"_s)
            vela::SwitchToScreen(sh, 3);
        else if (op == u"navigation"_s)
            vela::SwitchToNavigation(sh);
        else if (op == u"discovery"_s)
            vela::SwitchToDiscovery(sh);
        else
            vela::SwitchToWindowsDesktop(sh);

        QTEST(c.CurrentView, "view");
        QCOMPARE(c.currentScreen(), op == u"screen3"_s ? 3 : 2);
        QFETCH(QString, arrives);
        QFETCH(QString, leaves);
        // SkipEmptyParts turns an empty leaves string into an empty list rather than a list
        // holding one empty name.
        const QStringList leaving = leaves.split(u',', Qt::SkipEmptyParts);
        for (QWidget* w : all) {
            const QString name = w->objectName();
            // Both directions are checked for every window: exactly the arriving one slides in,
            // and exactly the listed ones slide out.
            QVERIFY2(sliding(w, true) == (name == arrives), qPrintable(name + u" arriving"_s));
            QVERIFY2(sliding(w, false) == leaving.contains(name), qPrintable(name + u" leaving"_s));
        }
        QFETCH(int, barRequest);
        // barRequest 1 requires only the expand timer to run, -1 only the collapse timer, and 0
        // neither.
        QCOMPARE(b.bar->expandTimer.isActive(), barRequest == 1);
        QCOMPARE(b.bar->collapseTimer.isActive(), barRequest == -1);
    }

    void slideTicks()
    {
        BarFixture b;
        QWidget* main3 = b.s().screen(3);
        Slider* s = Slider::of(main3);
        // Starting one full display width (1024 × 15 twips) off to the right, the slide-in takes
        // 66 ticks and ends at x 0.
        s->setLeft(15360);
        s->SlideIn();
        int ticks = 0;
        while (s->slideInTimer.isActive()) {
            s->onSlideInTick();
            ++ticks;
        }
        QCOMPARE(ticks, 66);
        QCOMPARE(main3->x(), 0);

        Slider* one = Slider::of(b.s().screen(1));
        one->setLeft(0);
        // Sliding screen 1 out from x 0 takes 43 ticks and leaves it hidden.
        one->SlideOut();
        ticks = 0;
        while (one->slideOutTimer.isActive()) {
            one->onSlideOutTick();
            ++ticks;
        }
        QCOMPARE(ticks, 43);
        QVERIFY(b.s().screen(1)->isHidden());
    }

    // Only the view on screen keeps a banner page: a screen that slides out frees its banner and
    // finds one again when it comes back; the navigation screen has none.
    void bannerOnlyOnTheViewOnScreen()
    {
        BarFixture b;
        b.c().setSignedIn(true);
        // Counts banners built through the shell's factory: one for the initial screen 1, one each
        // time screen 3 is reached and one when screen 1 returns, so 4 in all; the navigation
        // screen never asks for one.
        int made = 0;
        b.s().adFactory = [&made](QWidget* parent, const QUrl&) -> QWidget* {
            ++made;
            return new QLabel(parent);
        };
        QList<QWidget*> all;
        for (int n = 1; n <= 5; ++n)
            all << b.s().screen(n);
        all << b.s().navigationScreen() << b.s().find();
        // Runs every window's slide to its end, then flushes deferred deletions so that widgets
        // scheduled for deletion are gone before banners() looks.
        auto settle = [&] {
            for (QWidget* w : all) {
                Slider* s = Slider::of(w);
                while (s->slideInTimer.isActive())
                    s->onSlideInTick();
                while (s->slideOutTimer.isActive())
                    s->onSlideOutTick();
            }
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        };
        // Where the banners are: the names of the windows holding a shown one.
        auto banners = [&] {
            QStringList out;
            // Only direct children named ad count; a hidden one is still listed but marked, so the
            // test can tell a hidden banner from a freed one.
            for (QWidget* w : all)
                if (QWidget* ad = w->findChild<QWidget*>(u"ad"_s, Qt::FindDirectChildrenOnly))
                    out << w->objectName() + (ad->isHidden() ? u" (hidden)"_s : QString());
            return out;
        };
        // Every window exists and rests at first; screen 1 shows its banner as a session does.
        for (QWidget* w : all) {
            Slider::of(w)->slideInTimer.stop();
            Slider::of(w)->slideOutTimer.stop();
        }
        b.s().ShowAdBanner(b.s().screen(1));
        QCOMPARE(banners(), QStringList{u"main"_s});

        vela::SwitchToScreen(b.s(), 3);
        settle();
        QCOMPARE(banners(), QStringList{u"main3"_s});
        vela::SwitchToNavigation(b.s());
        settle();
        QCOMPARE(banners(), QStringList());
        vela::SwitchToDesktop(b.s()); // brings back screen 1
        settle();
        QCOMPARE(banners(), QStringList{u"main"_s});
        vela::SwitchToScreen(b.s(), 3);
        settle();
        QCOMPARE(banners(), QStringList{u"main3"_s});
        QCOMPARE(made, 4);
    }

    void windowsCreatedToLeaveAreNeverSeen()
    {
        BarFixture b;
        vela::SwitchToNavigation(b.s()); // creates screens 2–5 only to slide them out
        // Each screen created only to leave is hidden at once and stays hidden through its whole
        // slide-out.
        for (int n = 2; n <= 5; ++n) {
            QVERIFY(b.s().screen(n)->isHidden());
            Slider* s = Slider::of(b.s().screen(n));
            while (s->slideOutTimer.isActive())
                s->onSlideOutTick();
            QVERIFY(b.s().screen(n)->isHidden());
        }
    }

    // A desktop switch while screen 3 is current keeps screen 3 rather than returning to screen 1.
    void desktopOverScreenThreeKeepsIt()
    {
        BarFixture b;
        vela::SwitchToScreen(b.s(), 3);
        vela::SwitchToDesktop(b.s());
        QCOMPARE(b.c().currentScreen(), 3);
        QVERIFY(!b.s().screen(3)->isHidden());
    }

    void keysSwitchScreens_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("to");
        // PageUp and PageDown step through screens 1 to 5 and wrap at both ends; Ctrl plus a digit
        // jumps to that screen, and the digit alone changes nothing.
        QTest::newRow("PageDown") << 1 << int(Qt::Key_PageDown) << int(Qt::NoModifier) << 2;
        QTest::newRow("PageUp") << 3 << int(Qt::Key_PageUp) << int(Qt::NoModifier) << 2;
        QTest::newRow("PageUp from the first wraps") << 1 << int(Qt::Key_PageUp) << int(Qt::NoModifier) << 5;
        QTest::newRow("PageDown from the last wraps")
            << 5 << int(Qt::Key_PageDown) << int(Qt::NoModifier) << 1;
        QTest::newRow("Ctrl+4") << 1 << int(Qt::Key_4) << int(Qt::ControlModifier) << 4;
        QTest::newRow("4 alone is no key of ours") << 1 << int(Qt::Key_4) << int(Qt::NoModifier) << 1;
    }
    void keysSwitchScreens()
    {
        QFETCH(int, from);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        BarFixture b;
        b.c().setSignedIn(true);
        vela::SwitchToScreen(b.s(), from);
        // The key goes to the current screen's window, as a keyboard focused there would send it.
        QTest::keyClick(b.s().screen(from), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QTEST(b.c().currentScreen(), "to");
        // The bar lights the screen the keys chose, as its own buttons do.
        QVERIFY(!b.s().screen(b.c().currentScreen())->isHidden());
    }

    void escClosesTheMenuThatIsOpen()
    {
        BarFixture b;
        b.c().setSignedIn(true);
        // The menu is opened at (10, 10) for screen 1, and Esc sent to that screen must start it
        // rolling up.
        QPointer<vela::IconMenu> menu = b.s().ShowIconMenu(QPoint(10, 10), 1);
        QTest::keyClick(b.s().screen(1), Qt::Key_Escape);
        QVERIFY(menu->rollingUp());
    }

    void undefinedSlideIsRefused()
    {
        BarFixture b;
        // A slide with both arguments 0 is not an operation the shell knows, so it answers with a
        // toast.
        vela::SlideNavigation(b.s(), 0, 0);
        QCOMPARE(b.c().lastToast(), u"未定义操作！"_s);
    }

    void doubleClickQuitBeforeSignInLeavesTheStore()
    {
        BarFixture b;
        // zaixian is set to 7 first, so any write made by the quit would show up as a changed
        // value.
        b.f.store().UpdateFields(u"nubo", u"id", u"00000"_s, {{u"zaixian"_s, 7.0}});
        const quint64 before = b.f.clientStatements();
        // A double click at (3, 3) on the bar before sign-in quits with exit code 0 and issues no
        // statement through the client.
        QTest::mouseDClick(b.bar, Qt::LeftButton, {}, QPoint(3, 3));
        QCOMPARE(b.f.fake.exits, QList<int>{0});
        QCOMPARE(b.f.clientStatements(), before);
        QCOMPARE(b.f.nubo(u"zaixian"), u"7"_s);
    }
};

QTEST_MAIN(TestNavigation)
#include "test_navigation.moc"
