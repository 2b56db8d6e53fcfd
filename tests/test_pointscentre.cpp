/*
 * Tests the points centre window: opening it from the navigation bar, where its controls lie in
 * twips, the exchange panel and the rules picture, exchanging points for coins at 30 points per
 * coin, keeping balances in step, the links that send a login message to a companion program over
 * the channel, and the companion settings read from the install settings. CentreFixture seeds one
 * account row, sets the client's in-memory balances to match, and opens the centre. Its exchange()
 * drives the panel through every click and then settles pending work. The stored and in-memory
 * balances are then compared separately.
 */
#include "channel/ChannelServer.h"
#include "channel/LocalChannel.h"
#include "core/Client.h"
#include "datastore/Accounts.h"
#include "files/InstallSettings.h"
#include "navigation/NavBar.h"
#include "points/AwardPoints.h"
#include "points/PointsCentre.h"
#include "support/ChannelWaits.h"
#include "support/ClientFixture.h"
#include "ui/PictureButton.h"
#include "ui/TwipsPlacement.h"

#include <QLabel>
#include <QPointer>
#include <QTest>

using namespace Qt::StringLiterals;
using vela::PointsCentre;
using vela::test::ClientFixture;

namespace {

// Account 10000 signed in, its balances stored and held in memory, the points centre open.
struct CentreFixture
{
    ClientFixture f;
    // Goes null when the window is deleted, for example after its close button.
    QPointer<PointsCentre> centre;

    explicit CentreFixture(const QString& points = u"100"_s, const QString& coins = u"5"_s)
    {
        // The banner becomes a label that shows the address it was given, so tests read that
        // address from the label instead of loading a page.
        f.shell->adFactory = [](QWidget* parent, const QUrl& address) -> QWidget* {
            auto* stand = new QLabel(address.toString(), parent);
            return stand;
        };
        // The stored row and the in-memory balances below start out equal; a test can change one
        // side to make them disagree.
        f.store().InsertRow(u"user", {{u"username"_s, u"10000"_s},
                                      {u"usernickname"_s, u"小帆"_s},
                                      {u"pwdweishu"_s, 6.0},
                                      {u"userebi"_s, coins.toDouble()},
                                      {u"userjifen"_s, points.toDouble()}});
        f.client->setCurrentAccount(u"10000"_s);
        f.client->setSignedIn(true);
        f.client->setCoinBalance(coins);
        f.client->setPointsBalance(points);
        centre = f.shell->ShowPointsCentre();
    }
    QString stored(QStringView field)
    {
        return f.store().LookupField(u"user", u"username", u"10000"_s, field);
    }
    void exchange(const QString& text)
    {
        QTest::mouseClick(centre->exchangeLink, Qt::LeftButton);
        QVERIFY(centre->exchangeShown());
        // Cleared so the typed text replaces anything already in the box.
        centre->coinsBox->clear();
        QTest::keyClicks(centre->coinsBox, text);
        // The exchange takes two steps: the exchange button gives way to a confirm button, and
        // only confirming acts.
        QTest::mouseClick(centre->exchangeButton, Qt::LeftButton);
        QVERIFY(!centre->exchangeButton->isVisible());
        QVERIFY(centre->confirmButton->isVisible());
        QTest::mouseClick(centre->confirmButton, Qt::LeftButton);
        // Waits for the exchange's pending work before callers look at the store and labels.
        QVERIFY(f.settle());
    }
};

const QString NotWhole = u"您必须输入一个大于等于1的整数！"_s;
const QString NotEnough = u"您没有足够的积分可供兑换！"_s;

} // namespace

class TestPointsCentre final : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { vela::test::QuietOffscreenWarnings(); }

    void opensFromTheBarWithTheAccountTheBannerAndItsTopic()
    {
        CentreFixture c;
        // Deletes the fixture's window, so the click below has to create a new one.
        delete c.centre;
        vela::NavBar* bar = c.f.shell->navbar();
        QTest::mouseClick(bar->pointsIcon, Qt::LeftButton);
        PointsCentre* centre = c.f.shell->pointsCentre();
        QVERIFY(centre);
        QVERIFY(centre->isVisible());
        QCOMPARE(centre->objectName(), u"goldcenter"_s);
        QCOMPARE(centre->accountLabel->text(), u"10000"_s);
        // Polled, because the nickname appears only after events have run.
        QTRY_COMPARE(centre->nicknameLabel->text(), u"小帆"_s);
        QCOMPARE(centre->coinsLabel->text(), u"V币： 5"_s);
        QCOMPARE(centre->pointsLabel->text(), u"积分： 100"_s);
        const QRect points = vela::TwipsGeometry(centre->pointsLabel);
        // The balance labels are as wide as their text, so the link is placed 60 twips after the
        // points label's right edge, not at a fixed spot.
        QCOMPARE(vela::TwipsGeometry(centre->exchangeLink).left(), points.left() + points.width() + 60);
        auto* banner = qobject_cast<QLabel*>(centre->banner);
        QVERIFY(banner);
        // The banner label shows the address it was asked to load.
        QVERIFY(banner->text().endsWith(u"/nubo/api/banner.htm"_s));
        QVERIFY(!centre->exchangeShown());
        QVERIFY(!centre->rulesPicture->isVisible());
        QVERIFY(centre->activitiesLink->styleSheet().contains(u"#00ff00"_s));

        // A second click brings the same window forward.
        QTest::mouseClick(bar->pointsIcon, Qt::LeftButton);
        QCOMPARE(c.f.shell->pointsCentre(), centre);

        // The tips: one of the six, a new one every 5 s.
        QCOMPARE(centre->tipTimer.interval(), 5000);
        QVERIFY(centre->tipTimer.isActive());
        QStringList tips;
        // The complete set of tips; calling onTipTick 20 times directly avoids waiting 100
        // seconds.
        for (int i = 0; i < PointsCentre::TipCount; ++i)
            tips << PointsCentre::Tip(i);
        for (int i = 0; i < 20; ++i) {
            centre->onTipTick();
            QVERIFY(tips.contains(centre->tipLabel->text()));
        }

        // Its channel topic answers while it is open, and no longer once it is closed.
        QVERIFY(centre->offersTopic());
        // The window's endpoint answers a probe while it is open.
        QVERIFY(vela::test::Probe(c.f.client->channel(), vela::endpoint::PointsCentre()).ok());
        QPointer<PointsCentre> guard = centre;
        QTest::mouseClick(centre->closeButton, Qt::LeftButton);
        // Polled, because the window is deleted later and not at once.
        QTRY_VERIFY(guard.isNull());
        QCOMPARE(vela::test::Probe(c.f.client->channel(), vela::endpoint::PointsCentre()).error,
                 vela::ChannelError::NoAnswer);
    }

    void everyControlLiesWhereTheLayoutSaysWithinTheWindow()
    {
        CentreFixture c;
        // Opens the panel so its controls count too.
        c.centre->OpenExchange();
        int placed = 0;
        for (QWidget* w : c.centre->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
            // A null rectangle means the name has no layout entry; such widgets are skipped.
            const QRect where = PointsCentre::Placement(w->objectName());
            if (where.isNull())
                continue;
            ++placed;
            // The balances are as wide as their text, and the exchange link follows them.
            if (w == c.centre->exchangeLink)
                QCOMPARE(vela::TwipsGeometry(w).top(), where.top());
            else if (w == c.centre->coinsLabel || w == c.centre->pointsLabel)
                QCOMPARE(vela::TwipsGeometry(w).topLeft(), where.topLeft());
            else
                QCOMPARE(vela::TwipsGeometry(w), where);
            // Every laid-out rectangle must fit inside the window, whatever the widget actually
            // did.
            QVERIFY2(QRect(0, 0, PointsCentre::Width, PointsCentre::Height).contains(where),
                     qPrintable(w->objectName()));
        }
        QVERIFY(placed > 30); // the names in the code are the names in the layout
    }

    void theExchangePanelAndTheRules()
    {
        CentreFixture c(u"59"_s, u"2"_s);
        QTest::mouseClick(c.centre->exchangeLink, Qt::LeftButton);
        QCOMPARE(c.centre->exchangeGreeting->text(), u"你好， 10000"_s);
        QCOMPARE(c.centre->exchangePointsLabel->text(), u"您当前拥有积分 59 个"_s);
        // 59 points at 30 per coin: 59 / 30 = 1.96666666666667, shown to 15 significant digits.
        QCOMPARE(c.centre->exchangeMostLabel->text(), u"您总共可兑换V币 1.96666666666667 个"_s);
        // The banner page steps aside while the panel lies over it.
        QVERIFY(!c.centre->banner->isVisible());
        QTest::mouseClick(c.centre->exchangeCloseButton, Qt::LeftButton);
        QVERIFY(!c.centre->exchangeShown());
        QVERIFY(c.centre->banner->isVisible());

        QTest::mouseClick(c.centre->exchangeLink, Qt::LeftButton);
        // Choosing the rules from inside the panel closes the panel.
        QTest::mouseClick(c.centre->rulesLink, Qt::LeftButton);
        QVERIFY(!c.centre->exchangeShown());
        QVERIFY(c.centre->rulesPicture->isVisible());
        QTest::mouseClick(c.centre->rulesCloseButton, Qt::LeftButton);
        QVERIFY(!c.centre->rulesPicture->isVisible());
    }

    void exchanging_data()
    {
        QTest::addColumn<QString>("points");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("toast");
        QTest::addColumn<QString>("coinsAfter");
        QTest::addColumn<QString>("pointsAfter");
        // Only the leading digits count: 2 coins cost 60, so 100 − 60 = 40 points and 5 + 2 = 7
        // coins, with no toast.
        QTest::newRow("2abc") << u"100"_s << u"2abc"_s << QString() << u"7"_s << u"40"_s;
        QTest::newRow("abc") << u"100"_s << u"abc"_s << NotWhole << u"5"_s << u"100"_s;
        QTest::newRow("0") << u"100"_s << u"0"_s << NotWhole << u"5"_s << u"100"_s;
        QTest::newRow("1.5") << u"100"_s << u"1.5"_s << NotWhole << u"5"_s << u"100"_s;
        // 2 coins need 60 points, one more than 59.
        QTest::newRow("59 points, 2 coins") << u"59"_s << u"2"_s << NotEnough << u"5"_s << u"59"_s;
        // Exactly enough: 60 − 60 = 0 points.
        QTest::newRow("60 points, 2 coins") << u"60"_s << u"2"_s << QString() << u"7"_s << u"0"_s;
        // 1093 coins cost 32790 points, more than an award can carry.
        QTest::newRow("1093 coins") << u"40000"_s << u"1093"_s << NotWhole << u"5"_s << u"40000"_s;
        // 1092 × 30 = 32760 points; 40000 − 32760 = 7240 left, and 5 + 1092 = 1097 coins.
        QTest::newRow("1092 coins") << u"40000"_s << u"1092"_s << QString() << u"1097"_s << u"7240"_s;
    }
    void exchanging()
    {
        QFETCH(QString, points);
        QFETCH(QString, text);
        QFETCH(QString, toast);
        QFETCH(QString, coinsAfter);
        QFETCH(QString, pointsAfter);
        // Every row starts with 5 coins, the fixture's default.
        CentreFixture c(points);
        c.exchange(text);
        // An empty toast means the exchange went through.
        QCOMPARE(c.f.client->lastToast(), toast);
        QCOMPARE(c.stored(u"userebi"), coinsAfter);
        QCOMPARE(c.stored(u"userjifen"), pointsAfter);
        // The store, the client's memory and the labels must all agree afterwards.
        QCOMPARE(c.f.client->coinBalance(), coinsAfter);
        QCOMPARE(c.f.client->pointsBalance(), pointsAfter);
        QCOMPARE(c.centre->coinsLabel->text(), u"V币： "_s + coinsAfter);
        QCOMPARE(c.centre->pointsLabel->text(), u"积分： "_s + pointsAfter);
        // Done, the panel goes; refused, it stays for another try.
        QCOMPARE(c.centre->exchangeShown(), !toast.isEmpty());
    }

    void balancesFollowAnAwardMadeWhileOpen()
    {
        CentreFixture c(u"100"_s, u"5"_s);
        // The label changes at once, before the store write has settled.
        vela::AwardPoints(*c.f.client, vela::Award::Points, vela::AwardOperation::Add, 3);
        QCOMPARE(c.centre->pointsLabel->text(), u"积分： 103"_s);
        QVERIFY(c.f.settle());
        QCOMPARE(c.stored(u"userjifen"), u"103"_s);
        QCOMPARE(c.centre->pointsLabel->text(), u"积分： 103"_s);
        QCOMPARE(c.centre->coinsLabel->text(), u"V币： 5"_s);
    }

    void theStoredPointsDecideNotTheOnesInMemory()
    {
        // Another computer spent points since this one read them.
        CentreFixture c(u"90"_s);
        // The store now holds 30 points while memory still says 90; 2 coins need 60.
        c.f.store().UpdateFields(u"user", u"username", u"10000"_s, {{u"userjifen"_s, 30.0}});
        c.exchange(u"2"_s);
        QCOMPARE(c.f.client->lastToast(), NotEnough);
        QCOMPARE(c.stored(u"userjifen"), u"30"_s);
        QCOMPARE(c.stored(u"userebi"), u"5"_s);
        // A refused exchange leaves the in-memory balance and its label alone.
        QCOMPARE(c.centre->pointsLabel->text(), u"积分： 90"_s);

        // And an account without its row is told so, with nothing changed anywhere.
        QVERIFY(!vela::accounts::ExchangePointsForCoins(c.f.store(), u"10000"_s, 2, 30));
        // A missing row throws instead of giving false.
        QVERIFY_THROWS_EXCEPTION(vela::DataStoreError,
                                 vela::accounts::ExchangePointsForCoins(c.f.store(), u"99999"_s, 1, 30));
    }

    void theLinksOut_data()
    {
        QTest::addColumn<bool>("mall");
        QTest::addColumn<QString>("peer"); // none, accepts, refuses
        QTest::addColumn<QString>("toast");
        QTest::newRow("mall, no companion") << true << u"none"_s << u"登录传递遇到未知末端！"_s;
        QTest::newRow("mall, companion takes it") << true << u"accepts"_s << QString();
        QTest::newRow("activities, companion takes it") << false << u"accepts"_s << QString();
        QTest::newRow("activities, companion refuses")
            << false << u"refuses"_s << u"登录传递遇到未知错误！"_s;
    }
    void theLinksOut()
    {
        QFETCH(bool, mall);
        QFETCH(QString, peer);
        QFETCH(QString, toast);
        CentreFixture c;
        QStringList received;
        // Stays empty in the "none" row, so nothing listens on the endpoint.
        std::unique_ptr<vela::ChannelServer> companion;
        if (peer != u"none"_s) {
            companion = std::make_unique<vela::ChannelServer>(c.f.client->channel(),
                                                              mall ? vela::endpoint::CompanionMall()
                                                                   : vela::endpoint::CompanionActivities());
            const bool accept = peer == u"accepts"_s;
            // What the handler returns decides whether the link counts as accepted.
            companion->setExecuteHandler([&received, accept](const QString& command) {
                received << command;
                return accept;
            });
            QVERIFY(companion->publish());
        }
        QTest::mouseClick(mall ? c.centre->mallLink : c.centre->activitiesLink, Qt::LeftButton);
        if (companion) {
            // 10 × 37 + 0 × 53 with the default weights, 0 where the format keeps the password's
            // length (nothing of the password goes to a program that is not ours), the tag.
            QTRY_COMPARE(received, QStringList{u"10000|370|0nbz7q1"_s});
        }
        // Empty when the companion accepts; otherwise the no-endpoint or refusal message.
        QTRY_COMPARE(c.f.client->lastToast(), toast);
        // The press moved the link and the release put it back.
        QCOMPARE(vela::TwipsGeometry(mall ? c.centre->mallLink : c.centre->activitiesLink).left(), 360);
    }

    void aClosedMallSendsNothing()
    {
        CentreFixture c;
        // Setting this field of the "00000" row to "0" makes the mall link refuse before sending
        // anything.
        c.f.store().UpdateFields(u"nubo", u"id", u"00000"_s, {{u"jifenzhuangtai"_s, u"0"_s}});
        QStringList received;
        vela::ChannelServer companion(c.f.client->channel(), vela::endpoint::CompanionMall());
        companion.setExecuteHandler([&received](const QString& command) {
            received << command;
            return true;
        });
        QVERIFY(companion.publish());
        QTest::mouseClick(c.centre->mallLink, Qt::LeftButton);
        QTRY_COMPARE(c.f.client->lastToast(), u"Oh,no!积分商城还木有开放呢~攒着积分耐心等积分商城开放吧~"_s);
        QVERIFY(received.isEmpty());
    }

    void theCompanionsMessage_data()
    {
        QTest::addColumn<QString>("account");
        QTest::addColumn<int>("weight1");
        QTest::addColumn<int>("weight2");
        QTest::addColumn<QString>("message");
        QTest::newRow("10000") << u"10000"_s << 37 << 53 << u"10000|370|0nbz7q1"_s;
        QTest::newRow("12345") << u"12345"_s << 37 << 53 << u"12345|18729|0nbz7q1"_s;
        // 999999 × 1098 = 1097998902, which still fits below the signed 32-bit limit of
        // 2147483647.
        QTest::newRow("large weights") << u"99999"_s << 999999 << 999999 << u"99999|1097998902|0nbz7q1"_s;
    }
    void theCompanionsMessage()
    {
        QFETCH(QString, account);
        QFETCH(int, weight1);
        QFETCH(int, weight2);
        QFETCH(QString, message);
        // Only the weights are set; the tag keeps its default.
        vela::InstallSettings::Companion companion;
        companion.weight1 = weight1;
        companion.weight2 = weight2;
        QCOMPARE(PointsCentre::CompanionMessage(account, companion), message);
    }

    void theCompanionSettings_data()
    {
        QTest::addColumn<QByteArray>("section");
        QTest::addColumn<bool>("loads");
        QTest::addColumn<QString>("tag");
        // With no section the defaults load, including the tag used in the messages above.
        QTest::newRow("none: the defaults") << QByteArray() << true << u"nbz7q1"_s;
        QTest::newRow("set") << QByteArray("[nuboz]\nweight1=3\nweight2=4\ntag=abc123\n") << true
                             << u"abc123"_s;
        // Seven characters are refused where the six of "abc123" load.
        QTest::newRow("tag too long") << QByteArray("[nuboz]\ntag=abc1234\n") << false << QString();
        QTest::newRow("tag in capitals") << QByteArray("[nuboz]\ntag=ABC123\n") << false << QString();
        QTest::newRow("weight not a number") << QByteArray("[nuboz]\nweight1=x\n") << false << QString();
    }
    void theCompanionSettings()
    {
        QFETCH(QByteArray, section);
        QFETCH(bool, loads);
        QFETCH(QString, tag);
        vela::test::TempInstallRoot root;
        // The row's section is appended after the default settings.
        root.writeSettings(vela::test::TempInstallRoot::defaultSettings() + section);
        QString error;
        // On failure load gives no value and fills error, which must name the offending section.
        const auto settings = vela::InstallSettings::load(root.path(), &error);
        QCOMPARE(settings.has_value(), loads);
        if (loads)
            QCOMPARE(settings->companion.tag, tag);
        else
            QVERIFY(error.contains(u"nuboz"_s));
    }
};

QTEST_MAIN(TestPointsCentre)
#include "test_pointscentre.moc"
