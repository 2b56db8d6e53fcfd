/*
 * Checks the user pop-up opened from the navigation bar for a signed-in account. It covers what
 * the pop-up shows, its roll-down timers and closing on leave, nickname editing and saving to the
 * account's row, and the switch-account, points-centre and sign-in settings controls. PopupFixture
 * puts a row for account 10000 in the store, marks the client signed in with matching balances,
 * and lets tests open the pop-up and wait for its store lookups. Timers are either stepped by hand
 * or left to run, with the cursor moved in and out through QCursor.
 */
#include "core/Client.h"
#include "login/UserPopup.h"
#include "navigation/NavBar.h"
#include "points/AwardPoints.h"
#include "points/PointsCentre.h"
#include "support/ClientFixture.h"
#include "ui/TwipsPlacement.h"
#include "ui/WindowFader.h"

#include <QCursor>
#include <QLabel>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;
using vela::UserPopup;
using vela::test::ClientFixture;

namespace {

// A signed-in account 10000 whose row has no id of its own (the client never sets one), a
// nickname, a level and its balances in memory.
struct PopupFixture
{
    ClientFixture f;
    QPointer<UserPopup> popup;

    PopupFixture()
    {
        // Any advert URL gets a plain label instead of real web content.
        f.shell->adFactory = [](QWidget* parent, const QUrl&) -> QWidget* { return new QLabel(parent); };
        f.store().InsertRow(u"user", {{u"username"_s, u"10000"_s},
                                      {u"usernickname"_s, u"小帆"_s},
                                      {u"userlevel"_s, 3.0},
                                      {u"userebi"_s, 7.0},
                                      {u"userjifen"_s, 80.0}});
        // The in-memory balances are set as strings equal to the row's values, so label text can
        // be compared directly.
        f.client->setCurrentAccount(u"10000"_s);
        f.client->setSignedIn(true);
        f.client->setCoinBalance(u"7"_s);
        f.client->setPointsBalance(u"80"_s);
    }
    UserPopup* open()
    {
        popup = f.shell->OpenUserPopup();
        // The nickname and level come from the store asynchronously, so they are only there after
        // the store has answered.
        f.settle(); // its nickname and level are in
        return popup;
    }
    void unroll()
    {
        // Steps the unroll directly until its timer stops itself.
        while (popup->rollDown().unrollTimer.isActive())
            popup->rollDown().onUnrollTick();
    }
    QString storedNickname()
    {
        return f.store().LookupField(u"user", u"username", u"10000"_s, u"usernickname");
    }
    QPoint inside() const { return popup->mapToGlobal(popup->rect().center()); }
    // A global point 40 pixels right of and below the frame's bottom-right corner, so it is
    // outside the pop-up.
    QPoint outside() const { return popup->frameGeometry().bottomRight() + QPoint(40, 40); }
};

} // namespace

class TestUserPopup final : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { vela::test::QuietOffscreenWarnings(); }

    void opensFromTheBarUnderItWithTheAccountAndTheBalancesOfThatMoment()
    {
        PopupFixture p;
        vela::NavBar* bar = p.f.shell->navbar();
        bar->OpenUserPopup();
        UserPopup* popup = p.f.shell->userPopup();
        QVERIFY(popup);
        p.popup = popup;
        QVERIFY(popup->isVisible());
        // The pop-up's top is one twip below the bar's bottom edge.
        QCOMPARE(popup->rollDown().geometryTwips().top(), vela::TwipsGeometry(bar).bottom() + 1);
        QCOMPARE(popup->accountLabel->text(), u"10000"_s);
        // The nickname and level follow once the store has answered.
        QTRY_COMPARE(popup->nicknameBox->text(), u"小帆"_s);
        // Balances show the values the client held when the pop-up opened.
        QCOMPARE(popup->coinsLabel->text(), u"V币： 7"_s);
        QCOMPARE(popup->pointsLabel->text(), u"积分： 80"_s);
        QCOMPARE(popup->levelLabel->text(), u"3 级"_s);
        // By default the pop-up waits 5 seconds for a first touch and half a second after the
        // pointer leaves.
        QCOMPARE(popup->rollDown().untouchedDelay.interval(), 5000);
        QCOMPARE(popup->rollDown().leftDelay.interval(), 500);
        QVERIFY(popup->rollDown().untouchedDelay.isActive());

        // An award while it is open changes the row, not what the pop-up shows.
        vela::AwardPoints(*p.f.client, vela::Award::Points, vela::AwardOperation::Add, 3);
        QVERIFY(p.f.settle());
        QCOMPARE(p.f.client->pointsBalance(), u"83"_s);
        // The label keeps the balance of opening time (80) even though the client now has 83.
        QCOMPARE(popup->pointsLabel->text(), u"积分： 80"_s);

        // It unrolls to its full height.
        while (popup->rollDown().unrollTimer.isActive())
            popup->rollDown().onUnrollTick();
        // Fully unrolled, the pop-up is 3920 twips tall.
        QCOMPARE(popup->rollDown().geometryTwips().height(), 3920);

        // The next opening is a new window with the balances of then.
        bar->OpenUserPopup();
        // Opening again destroys the old window, which the QPointer sees as null, and builds a new
        // one with the current balance.
        QTRY_VERIFY(p.popup.isNull());
        QCOMPARE(p.f.shell->userPopup()->pointsLabel->text(), u"积分： 83"_s);

        // Signed out, the bar opens nothing.
        delete p.f.shell->userPopup();
        p.f.client->setSignedIn(false);
        bar->OpenUserPopup();
        QVERIFY(!p.f.shell->userPopup());
        // When signed out, the bar gives a sign-in hint as its tooltip.
        QCOMPARE(bar->userlogolight->toolTip(), u"请登录Vela！"_s);
    }

    void neverTouchedItClosesByItself()
    {
        PopupFixture p;
        // The cursor is parked at the screen origin, away from the pop-up, so it is never touched.
        QCursor::setPos(0, 0);
        UserPopup* popup = p.open();
        // Pointer tracking starts only once the pop-up is touched.
        QVERIFY(!popup->rollDown().pointerTimer.isActive());
        popup->rollDown().closeWhenLeft(50, 500);
        // It rolls up and fades out, and is gone.
        QTRY_VERIFY(p.popup.isNull() || p.popup->rollDown().rollUpTimer.isActive());
        // Rolling up and fading out take time, so up to 10 seconds are allowed.
        QTRY_VERIFY_WITH_TIMEOUT(p.popup.isNull(), 10000);
    }

    void leavingClosesItUnlessThePointerComesBack()
    {
        PopupFixture p;
        UserPopup* popup = p.open();
        popup->rollDown().closeWhenLeft(5000, 60000);
        QCursor::setPos(p.inside());
        QTest::mouseMove(popup, popup->rect().center());
        // Hovering the background counts as a touch. It starts pointer tracking and stops the
        // untouched delay.
        popup->BackgroundHovered();
        QVERIFY(popup->rollDown().pointerTimer.isActive());
        QVERIFY(!popup->rollDown().untouchedDelay.isActive());

        QCursor::setPos(p.outside());
        // Once the cursor is outside, tracking starts the leave delay.
        QTRY_VERIFY(popup->rollDown().leftDelay.isActive());
        QCursor::setPos(p.inside());
        // Coming back inside cancels the leave delay, and the pop-up stays unrolled.
        QTRY_VERIFY(!popup->rollDown().leftDelay.isActive());
        QVERIFY(popup->isVisible());
        QVERIFY(!popup->rollingUp());

        popup->rollDown().closeWhenLeft(5000, 50);
        QCursor::setPos(p.outside());
        QTRY_VERIFY_WITH_TIMEOUT(p.popup.isNull(), 10000);
    }

    void anUnchangedNicknameDoesNothing()
    {
        PopupFixture p;
        UserPopup* popup = p.open();
        popup->StartEditing();
        QVERIFY(popup->editing());
        // While editing, pointer tracking is off, so leaving cannot close the pop-up mid-edit.
        QVERIFY(!popup->rollDown().pointerTimer.isActive());
        QTest::keyClick(popup->nicknameBox, Qt::Key_Return);
        popup->SaveByBackgroundClick();
        QVERIFY(popup->editing());
        // Neither Return nor a background click ends editing when the text is unchanged. The box
        // keeps a green border and the row is not written.
        QVERIFY(popup->nicknameBox->styleSheet().contains(u"#00ff00"_s));
        QCOMPARE(p.storedNickname(), u"小帆"_s);
    }

    void bothWaysSaveToTheAccountsRow_data()
    {
        QTest::addColumn<bool>("byEnter");
        QTest::newRow("Enter") << true;
        QTest::newRow("click on the background") << false;
    }
    void bothWaysSaveToTheAccountsRow()
    {
        QFETCH(bool, byEnter);
        PopupFixture p;
        // A second account's row must keep its own nickname, which checks that the save touches
        // only the current account.
        p.f.store().InsertRow(u"user", {{u"username"_s, u"10001"_s}, {u"usernickname"_s, u"别人"_s}});
        UserPopup* popup = p.open();
        p.unroll();
        QTest::mouseMove(popup, QPoint(5, 5));
        // The edit button appears only when the pointer is over the nickname box of the unrolled
        // pop-up.
        QTest::mouseMove(popup->nicknameBox);
        QTRY_VERIFY(popup->editNicknameButton->isVisible());
        QTest::mouseClick(popup->editNicknameButton, Qt::LeftButton);
        QVERIFY(popup->editing());
        QVERIFY(!popup->editNicknameButton->isVisible());
        // What an input method commits over the selected text.
        popup->nicknameBox->selectAll();
        popup->nicknameBox->insert(u"远航"_s);
        if (byEnter)
            QTest::keyClick(popup->nicknameBox, Qt::Key_Return);
        else
            QTest::mouseClick(popup, Qt::LeftButton, {}, QPoint(10, popup->height() - 10));
        QTRY_COMPARE(p.storedNickname(), u"远航"_s);
        QTRY_VERIFY(!popup->editing());
        QCOMPARE(p.f.store().LookupField(u"user", u"username", u"10001"_s, u"usernickname"), u"别人"_s);
        QVERIFY(!popup->editing());
        QCOMPARE(popup->savedNickname(), u"远航"_s);
        // After a successful save, editing ends, the saved nickname updates and pointer tracking
        // resumes.
        QVERIFY(popup->rollDown().pointerTimer.isActive());
    }

    void aFailedSaveKeepsTheBoxOpenWithItsText()
    {
        PopupFixture p;
        UserPopup* popup = p.open();
        // The account's row has gone (an operator removed it, say).
        p.f.store().DeleteRows(u"user", u"username", u"10000"_s);
        popup->StartEditing();
        popup->nicknameBox->setText(u"远航"_s);
        QTest::keyClick(popup->nicknameBox, Qt::Key_Return);
        // The failure shows a toast with the nickname-not-saved prefix. The box stays in editing
        // mode with the typed text.
        QTRY_VERIFY(p.f.client->lastToast().startsWith(u"昵称没有保存："_s));
        QVERIFY(popup->editing());
        QCOMPARE(popup->nicknameBox->text(), u"远航"_s);
    }

    void switchAccountQuitAndThePointsCentreLink()
    {
        PopupFixture p;
        UserPopup* popup = p.open();
        QTest::mouseClick(popup->switchAccountButton, Qt::LeftButton);
        const vela::NoticeRequest& notice = p.f.client->lastNotice();
        QCOMPARE(notice.title, u"提示"_s);
        QCOMPARE(notice.iconKind, 1);
        QCOMPARE(notice.action, vela::notice::RestartClient);
        QVERIFY(notice.question); // it asks, so it can be answered no
        const QString head = u"切换账号可以解除每次启动时的自动登录状态，方便您更换其他账号登录。"_s;
        // The two sentences of the notice are separated by exactly 76 spaces.
        QVERIFY(notice.content.startsWith(head + QString(76, u' ') + u"切换账号需要关闭"_s));
        QVERIFY(notice.content.endsWith(u"直到Vela登录界面加载完毕。继续吗？"_s));

        QVERIFY(!p.f.shell->pointsCentre());
        const QPoint linkHome = vela::TwipsGeometry(popup->pointsCentreLink).topLeft();
        QTest::mouseClick(popup->pointsCentreLink, Qt::LeftButton);
        QVERIFY(p.f.shell->pointsCentre());
        // It sank while pressed and is back where it rests.
        QCOMPARE(vela::TwipsGeometry(popup->pointsCentreLink).topLeft(), linkHome);

        // The settings behave as on the login panel: the caption ticks its box.
        QTest::mouseClick(popup->checkBoxes().autoSignInCaption, Qt::LeftButton);
        // Ticking auto sign-in by its caption also sets the remember-password flag, and both boxes
        // show as checked.
        QCOMPARE(p.f.client->AutoLoginFlag, u"1"_s);
        QCOMPARE(p.f.client->RememberPasswordFlag, u"1"_s);
        QVERIFY(popup->checkBoxes().autoSignInBox->property("checked").toBool());
        QVERIFY(popup->checkBoxes().rememberPasswordBox->property("checked").toBool());
        QTest::mouseClick(popup->checkBoxes().rememberPasswordBox, Qt::LeftButton);
        // Unticking remember-password also clears auto sign-in and unticks its box.
        QCOMPARE(p.f.client->AutoLoginFlag, u"0"_s);
        QVERIFY(!popup->checkBoxes().autoSignInBox->property("checked").toBool());
    }
};

QTEST_MAIN(TestUserPopup)
#include "test_userpopup.moc"
