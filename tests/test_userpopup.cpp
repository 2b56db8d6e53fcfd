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
        f.shell->adFactory = [](QWidget* parent, const QUrl&) -> QWidget* { return new QLabel(parent); };
        f.store().InsertRow(u"user", {{u"username"_s, u"10000"_s},
                                      {u"usernickname"_s, u"小帆"_s},
                                      {u"userlevel"_s, 3.0},
                                      {u"userebi"_s, 7.0},
                                      {u"userjifen"_s, 80.0}});
        f.client->setCurrentAccount(u"10000"_s);
        f.client->setSignedIn(true);
        f.client->setCoinBalance(u"7"_s);
        f.client->setPointsBalance(u"80"_s);
    }
    UserPopup* open()
    {
        popup = f.shell->OpenUserPopup();
        f.settle(); // its nickname and level are in
        return popup;
    }
    void unroll()
    {
        while (popup->showtimer.isActive())
            popup->ShowtimerTick();
    }
    QString storedNickname()
    {
        return f.store().LookupField(u"user", u"username", u"10000"_s, u"usernickname");
    }
    QPoint inside() const { return popup->mapToGlobal(popup->rect().center()); }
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
        QCOMPARE(popup->geometryTwips().top(), vela::TwipsGeometry(bar).bottom() + 1);
        QCOMPARE(popup->usernamelabel->text(), u"10000"_s);
        // The nickname and level follow once the store has answered.
        QTRY_COMPARE(popup->usernickname->text(), u"小帆"_s);
        QCOMPARE(popup->Label1->text(), u"V币： 7"_s);
        QCOMPARE(popup->Label2->text(), u"积分： 80"_s);
        QCOMPARE(popup->Label5->text(), u"3 级"_s);
        QCOMPARE(popup->chaoshi.interval(), 5000);
        QCOMPARE(popup->yanshi.interval(), 500);
        QVERIFY(popup->chaoshi.isActive());

        // An award while it is open changes the row, not what the pop-up shows.
        vela::AwardPoints(*p.f.client, vela::Award::Points, vela::AwardOperation::Add, 3);
        QVERIFY(p.f.settle());
        QCOMPARE(p.f.client->pointsBalance(), u"83"_s);
        QCOMPARE(popup->Label2->text(), u"积分： 80"_s);

        // It unrolls to its full height.
        while (popup->showtimer.isActive())
            popup->ShowtimerTick();
        QCOMPARE(popup->geometryTwips().height(), UserPopup::FullHeight);

        // The next opening is a new window with the balances of then.
        bar->OpenUserPopup();
        QTRY_VERIFY(p.popup.isNull());
        QCOMPARE(p.f.shell->userPopup()->Label2->text(), u"积分： 83"_s);

        // Signed out, the bar opens nothing.
        delete p.f.shell->userPopup();
        p.f.client->setSignedIn(false);
        bar->OpenUserPopup();
        QVERIFY(!p.f.shell->userPopup());
        QCOMPARE(bar->userlogolight->toolTip(), u"请登录Vela！"_s);
    }

    void neverTouchedItClosesByItself()
    {
        PopupFixture p;
        QCursor::setPos(0, 0);
        UserPopup* popup = p.open();
        QVERIFY(!popup->shubiao.isActive());
        popup->setCloseDelays(50, 500);
        // It rolls up and fades out, and is gone.
        QTRY_VERIFY(p.popup.isNull() || p.popup->hidetimer.isActive());
        QTRY_VERIFY_WITH_TIMEOUT(p.popup.isNull(), 10000);
    }

    void leavingClosesItUnlessThePointerComesBack()
    {
        PopupFixture p;
        UserPopup* popup = p.open();
        popup->setCloseDelays(5000, 60000);
        QCursor::setPos(p.inside());
        QTest::mouseMove(popup, popup->rect().center());
        popup->BackgroundHovered();
        QVERIFY(popup->shubiao.isActive());
        QVERIFY(!popup->chaoshi.isActive());

        QCursor::setPos(p.outside());
        QTRY_VERIFY(popup->yanshi.isActive());
        QCursor::setPos(p.inside());
        QTRY_VERIFY(!popup->yanshi.isActive());
        QVERIFY(popup->isVisible());
        QVERIFY(!popup->hidetimer.isActive());

        popup->setCloseDelays(5000, 50);
        QCursor::setPos(p.outside());
        QTRY_VERIFY_WITH_TIMEOUT(p.popup.isNull(), 10000);
    }

    void anUnchangedNicknameDoesNothing()
    {
        PopupFixture p;
        UserPopup* popup = p.open();
        popup->StartEditing();
        QVERIFY(popup->editing());
        QVERIFY(!popup->shubiao.isActive());
        QTest::keyClick(popup->usernickname, Qt::Key_Return);
        popup->SaveByBackgroundClick();
        QVERIFY(popup->editing());
        QVERIFY(popup->usernickname->styleSheet().contains(u"#00ff00"_s));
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
        p.f.store().InsertRow(u"user", {{u"username"_s, u"10001"_s}, {u"usernickname"_s, u"别人"_s}});
        UserPopup* popup = p.open();
        p.unroll();
        QTest::mouseMove(popup, QPoint(5, 5));
        QTest::mouseMove(popup->usernickname);
        QTRY_VERIFY(popup->xiugai->isVisible());
        QTest::mouseClick(popup->xiugai, Qt::LeftButton);
        QVERIFY(popup->editing());
        QVERIFY(!popup->xiugai->isVisible());
        // What an input method commits over the selected text.
        popup->usernickname->selectAll();
        popup->usernickname->insert(u"远航"_s);
        if (byEnter)
            QTest::keyClick(popup->usernickname, Qt::Key_Return);
        else
            QTest::mouseClick(popup, Qt::LeftButton, {}, QPoint(10, popup->height() - 10));
        QTRY_COMPARE(p.storedNickname(), u"远航"_s);
        QTRY_VERIFY(!popup->editing());
        QCOMPARE(p.f.store().LookupField(u"user", u"username", u"10001"_s, u"usernickname"), u"别人"_s);
        QVERIFY(!popup->editing());
        QCOMPARE(popup->savedNickname(), u"远航"_s);
        QVERIFY(popup->shubiao.isActive());
    }

    void aFailedSaveKeepsTheBoxOpenWithItsText()
    {
        PopupFixture p;
        UserPopup* popup = p.open();
        // The account's row has gone (an operator removed it, say).
        p.f.store().DeleteRows(u"user", u"username", u"10000"_s);
        popup->StartEditing();
        popup->usernickname->setText(u"远航"_s);
        QTest::keyClick(popup->usernickname, Qt::Key_Return);
        QTRY_VERIFY(p.f.client->lastToast().startsWith(u"昵称没有保存："_s));
        QVERIFY(popup->editing());
        QCOMPARE(popup->usernickname->text(), u"远航"_s);
    }

    void switchAccountQuitAndThePointsCentreLink()
    {
        PopupFixture p;
        UserPopup* popup = p.open();
        QTest::mouseClick(popup->qiehuan, Qt::LeftButton);
        const vela::NoticeRequest& notice = p.f.client->lastNotice();
        QCOMPARE(notice.title, u"提示"_s);
        QCOMPARE(notice.iconKind, 1);
        QCOMPARE(notice.action, vela::notice::RestartClient);
        QVERIFY(notice.question); // it asks, so it can be answered no
        const QString head = u"切换账号可以解除每次启动时的自动登录状态，方便您更换其他账号登录。"_s;
        QVERIFY(notice.content.startsWith(head + QString(76, u' ') + u"切换账号需要关闭"_s));
        QVERIFY(notice.content.endsWith(u"直到Vela登录界面加载完毕。继续吗？"_s));

        QVERIFY(!p.f.shell->pointsCentre());
        QTest::mouseClick(popup->Label3, Qt::LeftButton);
        QVERIFY(p.f.shell->pointsCentre());
        QCOMPARE(vela::TwipsGeometry(popup->Label3).topLeft(), UserPopup::Label3Home);

        // The settings behave as on the login panel: the caption ticks its box.
        QTest::mouseClick(popup->Label7, Qt::LeftButton);
        QCOMPARE(p.f.client->AutoLoginFlag, u"1"_s);
        QCOMPARE(p.f.client->RememberPasswordFlag, u"1"_s);
        QVERIFY(popup->zidongdenglu->property("checked").toBool());
        QVERIFY(popup->jizhumima->property("checked").toBool());
        QTest::mouseClick(popup->jizhumima, Qt::LeftButton);
        QCOMPARE(p.f.client->AutoLoginFlag, u"0"_s);
        QVERIFY(!popup->zidongdenglu->property("checked").toBool());
    }
};

QTEST_MAIN(TestUserPopup)
#include "test_userpopup.moc"
