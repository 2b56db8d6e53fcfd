/*
 * Checks the message desk's top tip bar and corner pop-ups on a fake screen, driving their slide
 * and fade timers by hand. Each test builds a DeskFixture, which gives the desk a temporary
 * install, a fresh database and a screen of a chosen size. The tests then check positions in twips
 * and pixels, link opening through the fake platform, label colours, and what closing writes to
 * the state files and the account's row. The desk's store works asynchronously. For that reason,
 * tests either wait with settle or QTRY, or hold the store back with a StoreGate.
 */
#include "datastore/DataStore.h"
#include "files/StateFiles.h"
#include "support/FakePlatform.h"
#include "support/Fixtures.h"
#include "support/StoreGate.h"
#include "ui/MessageDesk.h"
#include "ui/PictureButton.h"
#include "ui/WindowFader.h"
#include "values/Twips.h"

#include <QApplication>
#include <QTest>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// A desk on a temporary install with a fresh database and a fake screen. The desk's store runs
// its worker, as a program's does; the test reads and writes the database beside it.
struct DeskFixture
{
    // Width, height and taskbar are in pixels. The desk gets the taskbar height converted to
    // twips, while the fake platform gets it in pixels.
    explicit DeskFixture(int width = 1024, int height = 768, int taskbar = 40)
        : platform(width, height, taskbar), direct(root.sqlite()), store(root.sqlite())
    {
        // The schema is created through the test's own connection before the desk's store connects
        // to the same file.
        direct.CreateSchema();
        store.Connect();
        desk = std::make_unique<vela::MessageDesk>(platform, platform, root.path(), store);
        desk->setTaskbarHeightTwips(vela::PixelsToTwips(taskbar));
    }
    // Returns the content of a state file under the install root, given its relative path.
    QString line(const QString& relative) const { return vela::StateFiles(root.path()).read(relative); }
    // Returns the four per-account message fields of the user row whose username matches, in the
    // order name, title, text, link.
    QStringList accountMessage(const QString& account)
    {
        return direct.LookupFields(u"user", u"username", account,
                                   {u"userrightfootname"_s, u"userrightfootbiaoti"_s,
                                    u"userrightfootneirong"_s, u"userrightfooturl"_s});
    }
    // Every piece of work handed to the desk's store so far has come back.
    bool settle()
    {
        // The reply is tied to this stack object, so it cannot outlive the call.
        QObject context;
        bool done = false;
        store.Ask(
            &context, [](vela::DataStore&) {},
            [&done](const vela::DataStore::Answer<std::monostate>&) { done = true; });
        // Returns false if the empty job has not answered within 15 seconds.
        return QTest::qWaitFor([&done] { return done; }, 15000);
    }

    vela::test::TempInstallRoot root;
    vela::FakePlatform platform;
    vela::DataStore direct;
    vela::DataStore store;
    std::unique_ptr<vela::MessageDesk> desk;
};

// The link defaults to "none", which the pop-up tests treat as no link at all.
vela::PopupMessage Message(int kind, const QString& title, const QString& text = {},
                           const QString& link = u"none"_s, const QString& addressee = {})
{
    vela::PopupMessage m;
    m.kind = kind;
    m.title = title;
    m.text = text;
    m.link = link;
    m.addressee = addressee;
    return m;
}

// Clicks the widget's centre with the left button, so the click lands on the widget itself and not
// on a child near its edge.
void ClickAt(QWidget* w)
{
    QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(w->width() / 2, w->height() / 2));
}

} // namespace

class TestUiMessages final : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Drops only log lines that begin with the offscreen plugin's "does not support" text.
        // Every other message still reaches Qt's default output.
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context, const QString& text) {
            if (!text.startsWith(u"This plugin does not support"_s))
                qt_message_output(type, context, text);
        });
    }

    void tipBarSlidesDownThenUpAndRecordsTheTip_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("800") << 800;
        QTest::newRow("1920") << 1920;
    }
    // Runs at two screen widths, so the bar's full width and the close button at its right edge
    // are checked against different sizes.
    void tipBarSlidesDownThenUpAndRecordsTheTip()
    {
        QFETCH(int, width);
        DeskFixture f(width, 600, 30);
        // The client's version tip: no tip name, no pop-up titles.
        f.desk->state().tipLink = u"http://127.0.0.1:9/download"_s;
        f.desk->ShowTip(u"Vela 有新版本了，点击这里下载"_s);
        vela::TipBar* bar = f.desk->tipBar();
        QVERIFY(bar);
        QCOMPARE(bar->objectName(), u"topis"_s);
        // The bar is 37 pixels tall, which is 555 twips at 15 twips per pixel. It starts exactly
        // its own height above the screen.
        QCOMPARE(bar->topTwips(), -555.0);
        QCOMPARE(bar->geometry(), QRect(0, -37, width, 37));
        auto* guanbi = bar->findChild<vela::PictureButton*>(u"closeButton"_s);
        // QRect::right() is x + width - 1, so the close button ends on the last pixel column.
        QCOMPARE(guanbi->geometry().right(), width - 1);

        int ticks = 0;
        double previous = bar->topTwips();
        // The 500-tick cap stops the loop if the timer never stops.
        while (bar->slideInTimer.isActive() && ticks < 500) {
            bar->slideInStep();
            ++ticks;
            QVERIFY(bar->topTwips() > previous);
            // Each step moves down. The bar is never within 10 twips of the top until it lands
            // exactly on 0.
            QVERIFY(bar->topTwips() < -10 || bar->topTwips() == 0);
            previous = bar->topTwips();
        }
        QCOMPARE(bar->topTwips(), 0.0);
        // Sliding in from -555 twips to 0 takes 47 steps.
        QCOMPARE(ticks, 47);
        QCOMPARE(bar->y(), 0);

        const QString lastTip = QString::fromUtf16(vela::statefile::LastTip);
        // An older tip is written to the file first, so the test can see when the file gets
        // overwritten.
        vela::StateFiles(f.root.path()).write(lastTip, u"旧提示"_s);
        ClickAt(guanbi);
        QVERIFY(bar->slideOutTimer.isActive());
        ticks = 0;
        while (bar->slideOutTimer.isActive() && ticks < 500) {
            // Recorded only once the bar is fully above the screen.
            QVERIFY(bar->isVisible());
            QCOMPARE(f.line(lastTip), u"旧提示"_s);
            bar->slideOutStep();
            ++ticks;
        }
        // Sliding out takes 31 steps from 0 back to -555 twips.
        QCOMPARE(ticks, 31);
        QCOMPARE(bar->topTwips(), -555.0);
        QVERIFY(!bar->isVisible());
        // The tip had no name of its own, so "none" is recorded. The two message-title files stay
        // empty.
        QCOMPARE(f.line(lastTip), u"none"_s);
        QCOMPARE(f.line(QString::fromUtf16(vela::statefile::LastMessageTitle)), QString());
        QCOMPARE(f.line(QString::fromUtf16(vela::statefile::LastAccountMessageTitle)), QString());
        QCOMPARE(f.desk->state().lastTipName, u"none"_s);
    }

    // A second ShowTip while the bar is mid-slide reuses that bar. It swaps the text and keeps the
    // position, leaving one visible top-level tip bar.
    void secondTipChangesTheBarThatIsUp()
    {
        DeskFixture f;
        f.desk->ShowTip(u"第一条提示"_s);
        vela::TipBar* bar = f.desk->tipBar();
        for (int i = 0; i < 10; ++i)
            bar->slideInStep();
        const double top = bar->topTwips();
        f.desk->ShowTip(u"第二条提示"_s);
        QCOMPARE(f.desk->tipBar(), bar);
        QCOMPARE(bar->text(), u"第二条提示"_s);
        QCOMPARE(bar->topTwips(), top);
        int bars = 0;
        for (QWidget* w : QApplication::topLevelWidgets())
            bars += w->objectName() == u"topis"_s && w->isVisible();
        QCOMPARE(bars, 1);
    }

    void tipTextOpensItsLink_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QList<QUrl>>("opened");
        QTest::newRow("address") << u"http://127.0.0.1:9/nubo/download.htm"_s
                                 << QList<QUrl>{QUrl(u"http://127.0.0.1:9/nubo/download.htm"_s)};
        QTest::newRow("none") << u"none"_s << QList<QUrl>{};
        QTest::newRow("empty") << QString() << QList<QUrl>{};
    }
    // Only a real address opens. Both "none" and an empty link leave the platform's opened list
    // empty.
    void tipTextOpensItsLink()
    {
        QFETCH(QString, link);
        QFETCH(QList<QUrl>, opened);
        DeskFixture f;
        f.desk->state().tipLink = link;
        f.desk->ShowTip(u"点击查看"_s);
        ClickAt(f.desk->tipBar()->findChild<QLabel*>(u"textLabel"_s));
        QCOMPARE(f.platform.opened, opened);
    }

    void popupSitsAboveTheTaskbarAndFades()
    {
        DeskFixture f(1366, 768, 40);
        vela::MessagePopup* popup = f.desk->OpenMessagePopup(Message(1, u"新功能上线"_s, u"欢迎体验。"_s));
        QCOMPARE(popup->objectName(), u"rightfoot"_s);
        // Worked numbers: 1366 × 15 = 20490, minus the 3990-twip width, gives x = 16500. 768 × 15
        // = 11520, minus the 600-twip taskbar and the 3150-twip height, gives y = 7770.
        QCOMPARE(popup->geometryTwips(), QRect(1366 * 15 - 3990, 768 * 15 - 600 - 3150, 3990, 3150));
        // The same place in pixels: 3990 / 15 = 266 wide and 3150 / 15 = 210 tall, sitting 40
        // pixels above the bottom. That gives (1100, 518).
        QCOMPARE(popup->pos(), QPoint(1366 - 266, 768 - 40 - 210));
        // The window's mask leaves out its top-left corner pixel.
        QVERIFY(!popup->mask().contains(QPoint(0, 0)));
        // A message with no addressee hides the addressee line.
        QVERIFY(popup->findChild<QLabel*>(u"addresseeLabel"_s)->isHidden());

        vela::WindowFader& fader = popup->fader();
        QVERIFY(fader.timer().isActive());
        // Fading in reaches full opacity 255 after 43 steps, and the fader then stops its own
        // timer.
        for (int i = 0; i < 43; ++i)
            fader.fadeStep();
        QCOMPARE(fader.opacity(), 255);
        QVERIFY(!fader.timer().isActive());
        // The desk remembers the kind of the last pop-up it showed.
        QCOMPARE(f.desk->state().lastShownKind, 1);
    }

    void popupsStackUpwardWithoutOverlapping_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("taskbar");
        // Two pop-ups fit above the taskbar of 800 × 600, three of 1366 × 768, four of 1920 × 1080.
        QTest::newRow("800x600") << 800 << 600 << 40;
        QTest::newRow("1366x768") << 1366 << 768 << 40;
        QTest::newRow("1920x1080") << 1920 << 1080 << 30;
    }
    void popupsStackUpwardWithoutOverlapping()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, taskbar);
        DeskFixture f(width, height, taskbar);
        f.desk->state().account = u"10001"_s;
        // The bottom-right slot in twips, right on top of the taskbar. The work area is the screen
        // minus the taskbar, also in twips.
        const QRect corner(width * 15 - 3990, (height - taskbar) * 15 - 3150, 3990, 3150);
        const QRect workArea(0, 0, width * 15, (height - taskbar) * 15);
        // True when every pop-up lies inside the work area, has a pixel position equal to its
        // twips origin converted, and overlaps no pop-up before it in the list.
        const auto placedApart = [&](const QList<vela::MessagePopup*>& up) {
            for (qsizetype i = 0; i < up.size(); ++i) {
                const QRect at = up.at(i)->geometryTwips();
                if (!workArea.contains(at) || up.at(i)->pos() != vela::TwipsToPixels(at.topLeft()))
                    return false;
                for (qsizetype j = 0; j < i; ++j) {
                    if (at.intersects(up.at(j)->geometryTwips()))
                        return false;
                }
            }
            return true;
        };

        // A message to everybody, then one to the account: the second stands right above the first.
        vela::MessagePopup* everybody = f.desk->OpenMessagePopup(Message(1, u"周末活动"_s));
        vela::MessagePopup* mine = f.desk->OpenMessagePopup(Message(2, u"您的积分到账"_s));
        QCOMPARE(everybody->geometryTwips(), corner);
        // The second pop-up sits exactly one pop-up height (3150 twips) above the first.
        QCOMPARE(mine->geometryTwips(), corner.translated(0, -3150));
        // Four more pop-ups than the first two, which is more than one column holds on any of the
        // three screens. The layout has to place them all without overlap.
        for (int i = 0; i < 4; ++i)
            f.desk->OpenMessagePopup(Message(1, u"消息"_s + QString::number(i)));
        QVERIFY(placedApart(f.desk->popups()));

        // The upper one goes: the first keeps its corner and nothing covers anything.
        mine->closeAndRecord();
        QVERIFY(mine->isVisible()); // its place stays taken while it fades out
        QVERIFY(placedApart(f.desk->popups()));
        // A closed pop-up leaves the desk's list only after its fade-out ends.
        QTRY_COMPARE(f.desk->popups().size(), 5);
        QVERIFY(placedApart(f.desk->popups()));
        QCOMPARE(everybody->geometryTwips(), corner);

        // The lowest goes: the others move down into its place, as desktop notifications do.
        everybody->closeAndRecord();
        QTRY_COMPARE(f.desk->popups().size(), 4);
        // After the lowest closes, the pop-up now first in the list takes over the bottom corner
        // slot.
        QCOMPARE(f.desk->popups().constFirst()->geometryTwips(), corner);
        QVERIFY(placedApart(f.desk->popups()));
        vela::MessagePopup* next = f.desk->OpenMessagePopup(Message(2, u"新消息"_s));
        QVERIFY(placedApart(f.desk->popups()));
        QVERIFY(next->isVisible());
    }

    void popupTitleAndTextOpenTheLinkUnlessItIsNone_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<int>("opened");
        QTest::newRow("address") << u"http://127.0.0.1:9/news/1.htm"_s << 2;
        QTest::newRow("none") << u"none"_s << 0;
    }
    // Title and text are both links, so with a real address the two clicks open it twice.
    void popupTitleAndTextOpenTheLinkUnlessItIsNone()
    {
        QFETCH(QString, link);
        QFETCH(int, opened);
        DeskFixture f;
        vela::MessagePopup* popup = f.desk->OpenMessagePopup(Message(1, u"标题"_s, u"正文"_s, link));
        ClickAt(popup->findChild<QLabel*>(u"titleLabel"_s));
        ClickAt(popup->findChild<QLabel*>(u"textLabel"_s));
        QCOMPARE(f.platform.opened.size(), opened);
        // The sender line is no link.
        ClickAt(popup->findChild<QLabel*>(u"senderLabel"_s));
        QCOMPARE(f.platform.opened.size(), opened);
    }

    // All three texts change colour together. Hovering either the title or the text turns them
    // blue. Moving over the bare background near the bottom-left, or over the sender line, turns
    // them back to black. Clicking the addressee also turns them blue.
    void popupTextsTurnBlueUnderThePointer()
    {
        DeskFixture f;
        vela::MessagePopup* popup =
            f.desk->OpenMessagePopup(Message(2, u"标题"_s, u"正文"_s, u"none"_s, u"您好："_s));
        auto* title = popup->findChild<QLabel*>(u"titleLabel"_s);
        auto* text = popup->findChild<QLabel*>(u"textLabel"_s);
        auto* addressee = popup->findChild<QLabel*>(u"addresseeLabel"_s);
        auto colours = [&] {
            return QList<QColor>{title->palette().color(QPalette::WindowText),
                                 text->palette().color(QPalette::WindowText),
                                 addressee->palette().color(QPalette::WindowText)};
        };
        const QList<QColor> blue(3, QColor(0, 178, 238));
        const QList<QColor> black(3, QColor(Qt::black));
        auto move = [](QWidget* w, QPoint at) {
            // A synthetic move event is sent straight to the widget, so no real cursor is needed.
            QMouseEvent e(QEvent::MouseMove, at, w->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                          Qt::NoModifier);
            QApplication::sendEvent(w, &e);
        };
        move(text, QPoint(5, 5));
        QCOMPARE(colours(), blue);
        move(popup, QPoint(2, popup->height() - 2));
        QCOMPARE(colours(), black);
        move(title, QPoint(5, 5));
        QCOMPARE(colours(), blue);
        move(popup->findChild<QLabel*>(u"senderLabel"_s), QPoint(5, 5));
        QCOMPARE(colours(), black);
        ClickAt(addressee);
        QCOMPARE(colours(), blue);
    }

    // The account's row holds the same message the pop-up shows, so the test can see the row being
    // cleared.
    void eachPopupRecordsItsOwnMessage()
    {
        DeskFixture f;
        const QString account = u"10001"_s;
        f.direct.InsertRow(u"user", {{u"username"_s, account},
                                     {u"userrightfootname"_s, u"运营中心"_s},
                                     {u"userrightfootbiaoti"_s, u"您的积分到账"_s},
                                     {u"userrightfootneirong"_s, u"已到账50积分。"_s},
                                     {u"userrightfooturl"_s, u"none"_s}});
        f.desk->state().account = account;
        vela::MessagePopup* mine = f.desk->OpenMessagePopup(
            Message(2, u"您的积分到账"_s, u"已到账50积分。"_s, u"none"_s, u"亲爱的 10001："_s));
        // Given an addressee, the account pop-up shows the addressee line.
        QVERIFY(!mine->findChild<QLabel*>(u"addresseeLabel"_s)->isHidden());
        vela::MessagePopup* everybody =
            f.desk->OpenMessagePopup(Message(1, u"周末活动"_s, u"全场双倍积分。"_s));
        QCOMPARE(f.desk->popups().size(), 2);

        // The account pop-up was not the last shown: closing it still records an account message.
        // The store is slow: the pop-up neither waits for it nor needs to be there when it answers.
        {
            // While the gate is held, the desk's store does not complete the work it is given. The
            // row write from closing therefore waits, and the pop-up is deleted before it lands.
            vela::test::StoreGate slow(f.store);
            ClickAt(mine->findChild<vela::PictureButton*>(u"closeButton"_s));
            QVERIFY(mine->isVisible()); // fading out
            QVERIFY(!mine->fader().fadingIn());
            // The per-account title file and the desk's state are updated at once on close,
            // without waiting for the store.
            QCOMPARE(f.line(u"bin/app/10001/userrightfootbiaoti.txt"_s), u"您的积分到账"_s);
            QCOMPARE(f.desk->state().lastAccountTitle, u"您的积分到账"_s);
            QCOMPARE(f.accountMessage(account).at(1), u"您的积分到账"_s);
            delete mine;
        }
        // Once the gate is released, the held write sets all four message fields of the row to
        // "none".
        QTRY_COMPARE(f.accountMessage(account), QStringList(4, u"none"_s));
        // Closing the account pop-up leaves the global title alone.
        QVERIFY(f.desk->state().lastGlobalTitle.isEmpty());

        const QString globalFile = QString::fromUtf16(vela::statefile::LastMessageTitle);
        ClickAt(everybody->findChild<vela::PictureButton*>(u"closeButton"_s));
        QCOMPARE(f.line(globalFile), u"周末活动"_s);
        QCOMPARE(f.desk->state().lastGlobalTitle, u"周末活动"_s);
        // Closing the global pop-up writes only the global file. The account's title file keeps
        // its value.
        QCOMPARE(f.line(u"bin/app/10001/userrightfootbiaoti.txt"_s), u"您的积分到账"_s);
    }

    // The row already holds a newer message than the pop-up shows. Closing twice, then waiting for
    // the store, must leave that newer title and text in the row.
    void closingAnOldAccountPopupKeepsANewerStoredMessage()
    {
        DeskFixture f;
        f.direct.InsertRow(u"user", {{u"username"_s, u"10002"_s},
                                     {u"userrightfootbiaoti"_s, u"新消息"_s},
                                     {u"userrightfootneirong"_s, u"新内容"_s}});
        f.desk->state().account = u"10002"_s;
        vela::MessagePopup* old = f.desk->OpenMessagePopup(Message(2, u"旧消息"_s));
        old->closeAndRecord();
        old->closeAndRecord();
        QVERIFY(f.settle());
        // mid(1, 2) picks the title and text fields from the four returned by accountMessage.
        QCOMPARE(f.accountMessage(u"10002"_s).mid(1, 2), (QStringList{u"新消息"_s, u"新内容"_s}));
        // The per-account file still records the title of the pop-up that was closed.
        QCOMPARE(f.line(u"bin/app/10002/userrightfootbiaoti.txt"_s), u"旧消息"_s);
    }
};

QTEST_MAIN(TestUiMessages)
#include "test_ui_messages.moc"
