/*
 * Drives the hot-key menu that the login panel's ▼ button opens, stepping its timers by hand
 * instead of waiting for them. MenuFixture builds a signed-out client, keeps the ▼ button, and
 * holds the menu in a QPointer so a test can see when the menu has been deleted. The menu's
 * rollDown() object owns the unroll and roll-up timers and the highlight bar's motion, while
 * WindowFader owns the alpha fade. Heights and positions are read in twips, fifteen to a pixel, as
 * the tests' own conversions use.
 */
#include "login/HotKeyMenu.h"
#include "login/LoginPanel.h"
#include "support/ClientFixture.h"
#include "ui/TwipsPlacement.h"
#include "ui/WindowFader.h"
#include "ui/WindowShape.h"

#include <QLabel>
#include <QPointer>
#include <QTest>

using namespace Qt::StringLiterals;
using vela::HotKeyMenu;
using vela::test::ClientFixture;

namespace {

// A signed-out client whose login panel's ▼ opens the menu.
struct MenuFixture
{
    ClientFixture f;
    QWidget* hotKeyButton = nullptr;
    // A QPointer, so rollingUpClosesOnlyAfterTheFadeOut can see it turn null once the menu's
    // deferred deletion runs.
    QPointer<HotKeyMenu> menu;

    MenuFixture()
    {
        // Ads are built as empty QLabels, so creating the shell makes no real ad content.
        f.shell->adFactory = [](QWidget* parent, const QUrl&) -> QWidget* { return new QLabel(parent); };
        hotKeyButton = f.shell->loginPanel()->hotKeyButton;
    }
    HotKeyMenu* open()
    {
        // When a menu is already open, ShowHotKeyMenu returns that one, so calling open() again
        // does not stack a second menu.
        menu = vela::ShowHotKeyMenu(*f.client, hotKeyButton);
        return menu;
    }
    void unroll(int ticks = 1000)
    {
        // Stops as soon as the unroll timer stops; the tick cap keeps an animation that never ends
        // from hanging the test.
        for (int i = 0; i < ticks && menu->rollDown().unrollTimer.isActive(); ++i)
            menu->rollDown().onUnrollTick();
    }
    QPushButton* choiceNamed(const QString& caption) const
    {
        // Choices are matched by accessible name, which is the caption shown to the user, so the
        // data rows can name them by their text.
        for (QPushButton* b : menu->findChildren<QPushButton*>())
            if (b->accessibleName() == caption)
                return b;
        return nullptr;
    }
};

} // namespace

class TestHotKeyMenu final : public QObject
{
    Q_OBJECT
private slots:
    // Offscreen platform warnings are silenced once for the whole run.
    void initTestCase() { vela::test::QuietOffscreenWarnings(); }

    void opensUnderTheButtonFadingInAndTheButtonToggles()
    {
        MenuFixture m;
        HotKeyMenu* menu = m.open();
        QVERIFY(menu);
        QCOMPARE(menu->objectName(), u"loginmenu"_s);
        QVERIFY(menu->isVisible());
        // This is the global position of the ▼ button's bottom-left corner. The menu's left edge
        // must match it exactly, while its top may be off by one pixel.
        const QPoint underButton = m.hotKeyButton->mapToGlobal(QPoint(0, m.hotKeyButton->height()));
        QCOMPARE(menu->geometry().left(), underButton.x());
        QVERIFY(qAbs(menu->geometry().top() - underButton.y()) <= 1);

        auto* fader = vela::WindowFader::of(menu);
        QVERIFY(fader);
        QVERIFY(fader->fadingIn());
        // The fade starts fully transparent; 40 fade steps bring it to its resting alpha of 185.
        QCOMPARE(vela::WindowAlpha(menu), 0);
        for (int i = 0; i < 40; ++i)
            fader->fadeStep();
        QCOMPARE(vela::WindowAlpha(menu), 185);

        // A second click on ▼ rolls the open menu up instead of stacking another one.
        QCOMPARE(vela::ShowHotKeyMenu(*m.f.client, m.hotKeyButton), menu);
        QVERIFY(menu->rollingUp());
        // Counts every HotKeyMenu among the children of the button's window, so a stacked second
        // menu would make this 2.
        QCOMPARE(m.hotKeyButton->window()->findChildren<HotKeyMenu*>().size(), 1);
    }

    void rollsUpWhenAnotherWindowIsActivated()
    {
        MenuFixture m;
        HotKeyMenu* menu = m.open();
        menu->activateWindow();
        // Activation is asynchronous, so QTRY polls until the menu really is the active window
        // before another window takes over.
        QTRY_VERIFY(menu->isActiveWindow());
        QVERIFY(!menu->rollingUp());
        QWidget other;
        other.show();
        other.activateWindow();
        QTRY_VERIFY(menu->rollingUp());
    }

    void unrollsAFifthOfTheWayLeftAndSnaps()
    {
        MenuFixture m;
        HotKeyMenu* menu = m.open();
        // A fresh menu starts at its shape's start height with the unroll timer already running.
        QCOMPARE(menu->rollDown().geometryTwips().height(), HotKeyMenu::Shape.startHeight);
        QVERIFY(menu->rollDown().unrollTimer.isActive());
        const int top = menu->rollDown().geometryTwips().top();

        // Each tick adds a fifth of the gap to the full 1215 twips, truncated. From 255 that gives
        // 255 + 960/5 = 447, then 447 + 768/5 = 600, then 600 + 615/5 = 723.
        const QList<int> firstHeights{255, 447, 600, 723};
        for (int expected : firstHeights) {
            menu->rollDown().onUnrollTick();
            QCOMPARE(menu->rollDown().geometryTwips().height(), expected);
        }
        // Eighteen more ticks bring the height to 1204.
        m.unroll(18);
        // 1204 is short of the snap by one twip: it keeps unrolling.
        QCOMPARE(menu->rollDown().geometryTwips().height(), 1204);
        QVERIFY(menu->rollDown().unrollTimer.isActive());
        menu->rollDown().onUnrollTick();
        QCOMPARE(menu->rollDown().geometryTwips().height(), 1215);
        QVERIFY(!menu->rollDown().unrollTimer.isActive());
        // 1215 twips at fifteen twips a pixel is the final height of 81 pixels.
        QCOMPARE(menu->height(), 81);
        // It unrolls downwards: the top stays under the button.
        QCOMPARE(menu->rollDown().geometryTwips().top(), top);
    }

    void choosingSetsTheHotKeyAndRollsUp_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("before");
        QTest::addColumn<int>("after");
        QTest::newRow("Ctrl+Enter") << u"按Ctrl + Enter登录"_s << 2 << 1;
        QTest::newRow("Enter") << u"按 Enter 键登录"_s << 1 << 2;
        QTest::newRow("the current one again") << u"按 Enter 键登录"_s << 2 << 2;
    }
    void choosingSetsTheHotKeyAndRollsUp()
    {
        QFETCH(QString, caption);
        QFETCH(int, before);
        QFETCH(int, after);
        MenuFixture m;
        m.f.client->LoginHotKey = before;
        HotKeyMenu* menu = m.open();
        // Choices are numbered 1 and 2, so 3 − n is always the other one. The choice matching
        // LoginHotKey starts checked.
        QVERIFY(menu->choice(before)->isChecked());
        QVERIFY(!menu->choice(3 - before)->isChecked());
        // Only three ticks, so the menu is part-way unrolled when a choice is clicked.
        m.unroll(3);

        QPushButton* choice = m.choiceNamed(caption);
        QVERIFY(choice);
        QTest::mouseClick(choice, Qt::LeftButton);
        QCOMPARE(m.f.client->LoginHotKey, after);
        QVERIFY(menu->choice(after)->isChecked());
        QVERIFY(!menu->choice(3 - after)->isChecked());
        QVERIFY(menu->rollingUp());
        QVERIFY(menu->rollDown().rollUpTimer.isActive());
        // Half unrolled, it stops growing and starts shrinking.
        QVERIFY(!menu->rollDown().unrollTimer.isActive());
        // Each roll-up tick removes a fifth of the current height, truncated; from 723, for
        // example, one tick would leave 723 − 144 = 579.
        const int height = menu->rollDown().geometryTwips().height();
        menu->rollDown().onRollUpTick();
        QCOMPARE(menu->rollDown().geometryTwips().height(), height - height / 5);
    }

    void rollingUpClosesOnlyAfterTheFadeOut()
    {
        MenuFixture m;
        HotKeyMenu* menu = m.open();
        auto* fader = vela::WindowFader::of(menu);
        // The menu is fully unrolled to 1215 twips and fully faded in to alpha 185 before it rolls
        // up.
        m.unroll();
        for (int i = 0; i < 40; ++i)
            fader->fadeStep();
        menu->RollUp();

        // A fifth of the current height, truncated, is taken each tick: 1215 − 243 = 972, then 972
        // − 194 = 778, then 778 − 155 = 623.
        const QList<int> firstHeights{972, 778, 623};
        for (int expected : firstHeights) {
            menu->rollDown().onRollUpTick();
            QCOMPARE(menu->rollDown().geometryTwips().height(), expected);
        }
        for (int i = 0; i < 17; ++i)
            menu->rollDown().onRollUpTick();
        // 16 twips is still above the end.
        QCOMPARE(menu->rollDown().geometryTwips().height(), 16);
        QVERIFY(menu->rollDown().rollUpTimer.isActive());
        // The fade-out has not begun while the menu is still rolling up.
        QVERIFY(!fader->timer().isActive());

        menu->rollDown().onRollUpTick();
        // 16 − 16/5 = 13. At this height the roll-up timer stops and the fade-out starts.
        QCOMPARE(menu->rollDown().geometryTwips().height(), 13);
        QVERIFY(!menu->rollDown().rollUpTimer.isActive());
        // Asked to close, it fades out first.
        QVERIFY(menu->isVisible());
        QVERIFY(!fader->fadingIn());
        QVERIFY(fader->timer().isActive());
        int ticks = 0;
        while (menu->isVisible() && ticks < 100) {
            fader->fadeStep();
            ++ticks;
        }
        // Twenty steps of 9 leave alpha at 5, and the 21st step hides the menu.
        QCOMPARE(ticks, 21); // 185 down by 9
        // The menu is deleted with deleteLater, and only flushing deferred deletions nulls the
        // fixture's QPointer.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(m.menu.isNull());
        // The next click on ▼ makes a new menu.
        QVERIFY(m.open());
        QVERIFY(!m.menu->rollingUp());
    }

    void highlightBarFollowsThePointer_data()
    {
        QTest::addColumn<int>("hotKey"); // the choice under the pointer; 0 for the ▼ button
        QTest::newRow("over Ctrl+Enter") << 1;
        QTest::newRow("over Enter") << 2;
        QTest::newRow("back on the button") << 0;
    }
    void highlightBarFollowsThePointer()
    {
        QFETCH(int, hotKey);
        MenuFixture m;
        HotKeyMenu* menu = m.open();
        m.unroll();
        const int pointerY =
            hotKey ? menu->choice(hotKey)->mapToGlobal(menu->choice(hotKey)->rect().center()).y()
                   : m.hotKeyButton->mapToGlobal(m.hotKeyButton->rect().center()).y();
        // Start the bar from the other end of the menu so every row has a distance to cover.
        QRect bar = menu->barTwips();
        // The bar starts at 0 for the second choice and at 900 twips otherwise.
        bar.moveTop(hotKey == 2 ? 0 : 900);
        vela::SetTwipsGeometry(menu->highlightBar, bar);

        // The target top is in menu twips: the pointer's global y times 15, less the menu's top,
        // less half the bar's height so that the bar centres on the pointer.
        const int target = pointerY * 15 - menu->rollDown().geometryTwips().top() - bar.height() / 2;
        menu->rollDown().MoveBarTowards(pointerY);
        // Each call moves the bar a tenth of the remaining distance, truncated toward zero.
        QCOMPARE(menu->barTwips().top(), bar.top() + (target - bar.top()) / 10);

        for (int i = 0; i < 100; ++i)
            menu->rollDown().MoveBarTowards(pointerY);
        const QRect settled = menu->barTwips();
        // Settles within a tenth of a step of centring on the pointer.
        QVERIFY2(qAbs(settled.top() - target) < 10, qPrintable(QString::number(settled.top() - target)));
        if (hotKey) {
            const QRect item = vela::TwipsGeometry(menu->choice(hotKey));
            QVERIFY2(qAbs(settled.center().y() - item.center().y()) <= 30,
                     qPrintable(u"bar %1, item %2"_s.arg(settled.center().y()).arg(item.center().y())));
        } else {
            // Centred on the pointer above the menu: it has slid off the choices.
            QVERIFY(settled.center().y() < 0);
            // With the pointer on ▼, the bar ends wholly above the first choice.
            QVERIFY(settled.bottom() < vela::TwipsGeometry(menu->choice(1)).top());
        }
    }
};

QTEST_MAIN(TestHotKeyMenu)
#include "test_hotkeymenu.moc"
