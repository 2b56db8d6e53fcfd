/*
 * Tests toasts, window fading, rounded window masks, window alpha and notice dialogs on a
 * FakePlatform screen. Fading is driven by calling tick() or fadeStep() directly, so every opacity
 * step can be counted instead of timed; one test lets the real timers run. Geometry is compared in
 * twips, and the expected values reckon 15 twips per pixel. Toaster and NoticeBoard reuse the
 * window already shown for a new message, and the tests check how that reuse interacts with fading
 * and deletion.
 */
#include "support/FakePlatform.h"
#include "support/Fixtures.h"
#include "ui/NoticeDialog.h"
#include "ui/Toast.h"
#include "ui/WindowFader.h"
#include "ui/WindowShape.h"
#include "values/Twips.h"

#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Runs the toast's timers tick by tick until it closes; returns how many ticks that took.
int TicksUntilClosed(vela::Toast* toast, int* highest = nullptr, int limit = 1000)
{
    // Returns the number of ticks it took for the toast to become invisible, or -1 if it is still
    // visible after the limit. When highest is given, it is raised from the caller's starting
    // value to the largest opacity seen.
    for (int tick = 1; tick <= limit; ++tick) {
        toast->tick();
        if (highest)
            *highest = std::max(*highest, toast->fader().opacity());
        if (!toast->isVisible())
            return tick;
    }
    return -1;
}

void DeleteClosedWindows()
{
    // Runs the pending deferred deletions, so a closed window queued with deleteLater is really
    // destroyed before the test checks the toaster.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

class TestUiFading final : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { vela::test::QuietOffscreenWarnings(); }

    void toastRisesFadesAndClosesByItself_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::newRow("800x600") << 800 << 600;
        QTest::newRow("1366x768") << 1366 << 768;
        QTest::newRow("1920x1080") << 1920 << 1080;
    }
    void toastRisesFadesAndClosesByItself()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        vela::FakePlatform platform(width, height, 40);
        vela::Toaster toaster(platform);
        toaster.ShowToast(u"昵称修改成功！"_s);
        vela::Toast* toast = toaster.toast();
        QVERIFY(toast);
        QCOMPARE(toast->objectName(), u"msg"_s);
        QCOMPARE(toast->text(), u"昵称修改成功！"_s);
        QCOMPARE(vela::WindowAlpha(toast), 0);

        const QRect start = toast->geometryTwips();
        const QRect label = vela::PixelsToTwips(toast->label()->geometry());
        // The label sits 240 twips from the left and 120 from the top. The toast is 405 twips
        // wider and 240 taller than its label.
        QCOMPARE(start.width(), label.width() + 405);
        QCOMPARE(start.height(), label.height() + 240);
        QCOMPARE(label.topLeft(), QPoint(240, 120));
        // Placed while it still had the size it is created with.
        QCOMPARE(start.top(), height * 15 * 2 / 3 - 630);

        int highest = 0;
        for (int tick = 1; tick <= 52; ++tick) {
            toast->tick();
            highest = std::max(highest, toast->fader().opacity());
            // Fading in rises 4 per tick, reaching 204 at tick 51. fadingIn() turns false on tick
            // 52, and opacity then falls to 195.
            QCOMPARE(toast->fader().fadingIn(), tick < 52);
        }
        QCOMPARE(highest, 204);
        QCOMPARE(toast->fader().opacity(), 195);
        QCOMPARE(vela::WindowAlpha(toast), 195);
        toast->tick();
        QCOMPARE(toast->fader().opacity(), 192);

        const int rest = TicksUntilClosed(toast, &highest);
        // The 53 ticks already run plus the remaining ones add up to 149 ticks in all, and opacity
        // never went above 204.
        QCOMPARE(53 + rest, 149);
        QCOMPARE(highest, 204);
        QVERIFY(toast->fader().fadedOut());

        // It rose 25 twips a tick until a third of the screen high (on a tall screen it goes
        // before it gets there), centred across the screen.
        const QRect end = toast->geometryTwips();
        const int stopLine = height * 15 / 3 + end.height();
        // The +24 rounds up: a distance of 51 twips needs (51 + 24) / 25 = 3 ticks. The rise is
        // capped at 149 ticks, because the toast is gone by then; huadong stays active only when
        // the toast had not yet reached the stop line.
        const int risingTicks = (start.top() - stopLine + 24) / 25;
        QCOMPARE(end.top(), start.top() - 25 * std::min(risingTicks, 149));
        QCOMPARE(toast->huadong.isActive(), risingTicks > 149);
        // The toast is centred across the screen: (width × 15 − width of the toast) / 2.
        QCOMPARE(end.left(), (width * 15 - end.width()) / 2);

        DeleteClosedWindows();
        QVERIFY(!toaster.toast());
    }

    void toastGoesByItselfOnItsOwnTimers()
    {
        vela::FakePlatform platform(1024, 768, 40);
        vela::Toaster toaster(platform);
        toaster.ShowToast(u"已复制"_s);
        const int startTop = toaster.toast()->geometryTwips().top();
        QTRY_VERIFY(toaster.toast() && toaster.toast()->fader().opacity() > 100);
        QVERIFY(toaster.toast()->geometryTwips().top() < startTop);
        // About 150 ticks of 15 ms, then the window is gone.
        QTRY_VERIFY_WITH_TIMEOUT(!toaster.toast(), 8000);
    }

    void secondToastTakesOverTheWindowThatIsFadingOut()
    {
        vela::FakePlatform platform(1024, 768, 40);
        vela::Toaster toaster(platform);
        toaster.ShowToast(u"第一条"_s);
        vela::Toast* first = toaster.toast();
        for (int i = 0; i < 30; ++i)
            first->tick();
        // 30 ticks at 4 per tick gives 120, so the first toast is still fading in.
        QCOMPARE(first->fader().opacity(), 120);

        toaster.ShowToast(u"第二条消息更长一些"_s);
        QCOMPARE(toaster.toast(), first);
        QCOMPARE(first->text(), u"第二条消息更长一些"_s);
        QVERIFY(!first->fader().fadingIn());
        first->tick();
        // A second message stops the fade-in and starts fading the same window out, by 2 per tick:
        // 120 becomes 118.
        QCOMPARE(first->fader().opacity(), 118);
        // Re-centred for its new width.
        const QRect moved = first->geometryTwips();
        // The new centre lies within half a twip of 1024 × 15 / 2 = 7680.
        QVERIFY(qAbs(moved.left() + moved.width() / 2.0 - 1024 * 15 / 2.0) <= 0.5);

        int shownToasts = 0;
        for (QWidget* w : QApplication::topLevelWidgets())
            shownToasts += w->objectName() == u"msg"_s && w->isVisible();
        QCOMPARE(shownToasts, 1);

        int highest = 0;
        // From 118, dropping by 2 per tick reaches 0 after 59 ticks. The highest value recorded,
        // 116, is the first of those ticks.
        QCOMPARE(TicksUntilClosed(first, &highest), 59);
        QCOMPARE(highest, 116);

        // Once gone, the next toast is a new window that fades in from 0.
        DeleteClosedWindows();
        toaster.ShowToast(u"第三条"_s);
        QVERIFY(toaster.toast());
        QVERIFY(toaster.toast()->fader().fadingIn());
        QCOMPARE(toaster.toast()->fader().opacity(), 0);
    }

    void toastAskedAgainAfterItFadedOutButBeforeDeletion()
    {
        vela::FakePlatform platform;
        vela::Toaster toaster(platform);
        toaster.ShowToast(u"一"_s);
        QVERIFY(TicksUntilClosed(toaster.toast()) > 0);
        toaster.ShowToast(u"二"_s);
        // The faded window is already queued for deletion when the new message arrives. The test
        // checks that running that deletion does not take the new toast with it.
        DeleteClosedWindows();
        QVERIFY(toaster.toast());
        QVERIFY(toaster.toast()->isVisible());
        QCOMPARE(toaster.toast()->text(), u"二"_s);
    }

    void toastShowsMarkupAsText()
    {
        vela::FakePlatform platform;
        vela::Toaster toaster(platform);
        toaster.ShowToast(u"1045 <br>拒绝访问"_s);
        const int height = toaster.toast()->geometryTwips().height();
        QCOMPARE(toaster.toast()->label()->text(), u"1045 <br>拒绝访问"_s);
        toaster.ShowToast(u"1045 拒绝访问"_s);
        // The height matches a text without <br>, which shows the tag did not create a second
        // line.
        QCOMPARE(toaster.toast()->geometryTwips().height(), height);
    }

    void fadeInEndsAtEachWindowsLevel_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("ticks");
        QTest::addColumn<int>("level");
        QTest::newRow("userpop") << u"userpop"_s << 29 << 255;
        QTest::newRow("loginmenu") << u"loginmenu"_s << 21 << 185;
        QTest::newRow("menu") << u"menu"_s << 24 << 215;
        QTest::newRow("rightfoot") << u"rightfoot"_s << 43 << 255;
    }
    void fadeInEndsAtEachWindowsLevel()
    {
        QFETCH(QString, name);
        QFETCH(int, ticks);
        QFETCH(int, level);
        QWidget window;
        window.setObjectName(name);
        auto* fader = vela::WindowFader::attach(&window);
        // Attaching a second time returns the same fader, so a window has at most one.
        QCOMPARE(vela::WindowFader::attach(&window), fader);
        window.show();
        QVERIFY(fader->timer().isActive());
        for (int i = 0; i < ticks; ++i) {
            QVERIFY(fader->timer().isActive());
            // Opacity stays strictly below the level until the last step, so the level is reached
            // exactly on tick number ticks and never overshot.
            QVERIFY(fader->opacity() < level);
            fader->fadeStep();
        }
        QCOMPARE(fader->opacity(), level);
        QCOMPARE(vela::WindowAlpha(&window), level);
        QVERIFY(!fader->timer().isActive());
        QVERIFY(window.isVisible());
    }

    void closeDuringFadeInFadesOutFromThereOnce_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("ticksIn");
        QTest::addColumn<int>("reached");
        QTest::addColumn<int>("firstOut");
        QTest::addColumn<int>("ticksOut");
        // Each fade-in step sets the fade-out step. userpop rises 9 per tick, reaching 90 after 10
        // ticks; its first fade-out step leaves 81, and 10 ticks finish the fade. msg rises 4 per
        // tick to 40 and then falls 2 per tick over 20 ticks. menu stops at its level of 215 even
        // though 30 ticks are asked for.
        QTest::newRow("userpop") << u"userpop"_s << 10 << 90 << 81 << 10;
        QTest::newRow("rightfoot") << u"rightfoot"_s << 10 << 60 << 53 << 9;
        QTest::newRow("msg, rounded to even") << u"msg"_s << 10 << 40 << 38 << 20;
        QTest::newRow("menu at its end") << u"menu"_s << 30 << 215 << 206 << 24;
    }
    void closeDuringFadeInFadesOutFromThereOnce()
    {
        QFETCH(QString, name);
        QFETCH(int, ticksIn);
        QFETCH(int, reached);
        QFETCH(int, firstOut);
        QFETCH(int, ticksOut);
        QWidget window;
        window.setObjectName(name);
        auto* fader = new vela::WindowFader(&window, vela::FadeProfile::forWindow(name));
        window.show();
        // The loop ends early once the timer stops, which is how menu reaches 215 after 24 of its
        // 30 ticks.
        for (int i = 0; i < ticksIn && fader->timer().isActive(); ++i)
            fader->fadeStep();
        QCOMPARE(fader->opacity(), reached);

        // close() is refused while the fade-out runs, so the window stays visible until the
        // fade-out finishes.
        QVERIFY(!window.close());
        QVERIFY(window.isVisible());
        QVERIFY(!fader->fadingIn());
        QVERIFY(fader->timer().isActive());
        // Asking again while it fades out changes nothing.
        QVERIFY(!window.close());
        fader->fadeStep();
        QCOMPARE(fader->opacity(), firstOut);

        // The count starts at 1, covering the fadeStep that was already taken above.
        int ticks = 1;
        while (window.isVisible() && ticks < 1000) {
            fader->fadeStep();
            ++ticks;
        }
        QCOMPARE(ticks, ticksOut);
        QCOMPARE(fader->opacity(), 0);
        QVERIFY(fader->fadedOut());
        QVERIFY(!fader->timer().isActive());
        // The window has faded out: a further close goes straight through, with no second fade.
        QVERIFY(window.close());
        QVERIFY(!fader->timer().isActive());

        // Shown again later, it fades in anew.
        window.show();
        QVERIFY(fader->fadingIn());
        QCOMPARE(fader->opacity(), 0);
        QVERIFY(fader->timer().isActive());
    }

    void roundedOutlineFollowsTheWindow()
    {
        QWidget window;
        window.resize(100, 50);
        window.show();
        vela::KeepRoundedCorners(&window, 15, 15);
        QRegion mask = window.mask();
        QCOMPARE(mask.boundingRect(), QRect(0, 0, 100, 50));
        QVERIFY(!mask.contains(QPoint(0, 0)));
        QVERIFY(!mask.contains(QPoint(99, 49)));
        QVERIFY(mask.contains(QPoint(7, 0)));
        QVERIFY(mask.contains(QPoint(0, 25)));
        QVERIFY(mask.contains(QPoint(50, 25)));

        window.resize(240, 90);
        mask = window.mask();
        QCOMPARE(mask.boundingRect(), QRect(0, 0, 240, 90));
        QVERIFY(!mask.contains(QPoint(239, 0)));
        QVERIFY(mask.contains(QPoint(239, 45)));

        vela::ReleaseRoundedCorners(&window);
        QVERIFY(window.mask().isEmpty());
        window.resize(120, 60);
        QVERIFY(window.mask().isEmpty());
    }

    void setWindowAlphaKeepsToItsRange_data()
    {
        QTest::addColumn<int>("alpha");
        QTest::addColumn<int>("applied");
        QTest::newRow("0") << 0 << 0;
        QTest::newRow("middle") << 195 << 195;
        QTest::newRow("255") << 255 << 255;
        QTest::newRow("below") << -4 << 0;
        QTest::newRow("above") << 300 << 255;
    }
    void setWindowAlphaKeepsToItsRange()
    {
        QFETCH(int, alpha);
        QFETCH(int, applied);
        QWidget window;
        vela::SetWindowAlpha(&window, alpha);
        QCOMPARE(vela::WindowAlpha(&window), applied);
        // windowOpacity holds alpha / 255, so 195 becomes about 0.765 and rounds back to 195.
        // Values outside 0 to 255 are clamped first.
        QCOMPARE(qRound(window.windowOpacity() * 255), applied);
    }

    void secondNoticeReplacesTheFirstAndTheButtonRunsItsAction()
    {
        vela::test::TempInstallRoot root;
        // An installed error icon of a colour no fallback has, to see that the file is used.
        QDir().mkpath(root.file(u"res/pic/png"_s));
        QImage red(40, 40, QImage::Format_RGB32);
        // QColor(1,2,3) is not a colour any fallback icon uses, so seeing it proves the installed
        // file was loaded.
        red.fill(QColor(1, 2, 3));
        QVERIFY(red.save(root.file(u"res/pic/png/erroricon.png"_s)));

        vela::FakePlatform platform(1024, 768, 40);
        int styled = 0;
        vela::NoticeBoard board(platform, root.path(), [&](QPushButton*) { ++styled; });
        QList<int> actions;
        board.ShowNotice(u"提示"_s, 1, u"第一条内容"_s, 1, [&](int a) { actions << a; });
        vela::NoticeDialog* ask = board.dialog();
        QVERIFY(ask);
        QCOMPARE(ask->objectName(), u"ask"_s);
        QVERIFY(ask->isVisible());
        // The dialog is 392 by 276 pixels, so centring it gives (316, 246) on a 1024 by 768
        // screen.
        QCOMPARE(ask->pos(), QPoint((1024 - 392) / 2, (768 - 276) / 2));
        QVERIFY(!ask->mask().contains(QPoint(0, 0)));

        board.ShowNotice(u"您已经启动了Vela！"_s, 2, u"为了保证系统的流畅运行，暂只允许启动一个Vela。"_s, 0,
                         [&](int a) { actions << 100 + a; });
        QCOMPARE(board.dialog(), ask);
        QCOMPARE(styled, 2);                      // its two buttons, once
        QVERIFY(ask->cancelButton()->isHidden()); // no question, one answer
        QCOMPARE(ask->title()->text(), u"您已经启动了Vela！"_s);
        QCOMPARE(ask->content()->text(), u"为了保证系统的流畅运行，暂只允许启动一个Vela。"_s);
        QCOMPARE(ask->iconKind(), 2);
        QCOMPARE(ask->icon()->pixmap().toImage().pixelColor(20, 20), QColor(1, 2, 3));
        QCOMPARE(ask->action(), 0);

        // An unknown icon kind keeps the icon that is there.
        board.ShowNotice(u"标题"_s, 9, u"内容"_s, 0, [&](int a) { actions << 100 + a; });
        QCOMPARE(ask->iconKind(), 2);
        QCOMPARE(ask->icon()->pixmap().toImage().pixelColor(20, 20), QColor(1, 2, 3));

        QPushButton* button = ask->findChild<QPushButton*>(u"button"_s);
        QVERIFY(button);
        QCOMPARE(button->accessibleName(), u"我知道了"_s);
        QTest::mouseClick(button, Qt::LeftButton);
        // The callback in force receives the notice's action, 0, and records 100. The first
        // notice's callback, which would have recorded 1, never runs.
        QCOMPARE(actions, QList<int>{100});
        QVERIFY(!ask->isVisible());
    }

    void aQuestionCanBeAnsweredNo()
    {
        vela::FakePlatform platform(1024, 768, 40);
        vela::test::TempInstallRoot root;
        vela::NoticeBoard board(platform, root.path());
        QList<int> actions;
        // The final true argument turns the notice into a question with a cancel button.
        board.ShowNotice(
            u"提示"_s, 1, u"继续吗？"_s, 1, [&](int a) { actions << a; }, true);
        vela::NoticeDialog* ask = board.dialog();
        QVERIFY(ask->cancelButton()->isVisible());
        QCOMPARE(ask->cancelButton()->text(), u"取消"_s);
        QVERIFY(ask->cancelButton()->geometry().left() > ask->button()->geometry().right());
        QTest::mouseClick(ask->cancelButton(), Qt::LeftButton);
        QVERIFY(!ask->isVisible());
        // Cancelling closes the notice without running the callback.
        QVERIFY(actions.isEmpty());
        // Asked again, the other answer runs the action.
        board.ShowNotice(
            u"提示"_s, 1, u"继续吗？"_s, 1, [&](int a) { actions << a; }, true);
        QTest::mouseClick(ask->button(), Qt::LeftButton);
        QCOMPARE(actions, QList<int>{1});
    }

    void noticeShowsWithoutInstalledPictures()
    {
        vela::FakePlatform platform(800, 600, 30);
        // The install root does not exist, so the icon must come from a fallback, and the test
        // checks that it is not null.
        vela::NoticeBoard board(platform, QDir::tempPath() + u"/no-such-install"_s);
        board.ShowNotice(u"提示"_s, 3, u"切换账号将重新启动Vela，            确定要切换吗？"_s, 1, {});
        QVERIFY(!board.dialog()->icon()->pixmap().isNull());
        // The run of spaces stands for a line break, whatever the face's width of a space.
        QCOMPARE(board.dialog()->content()->text(), u"切换账号将重新启动Vela，\n确定要切换吗？"_s);
        QCOMPARE(board.dialog()->iconKind(), 3);
        // Without a callback the button only puts the notice away.
        board.dialog()->button()->click();
        QVERIFY(!board.dialog()->isVisible());
    }
};

QTEST_MAIN(TestUiFading)
#include "test_ui_fading.moc"
