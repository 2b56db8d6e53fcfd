/*
 * Tests the desktop screens: app-id text handling, icon grid geometry, loading a screen's apps
 * from the store, icon placement, logo downloads, per-account folders, hover highlighting, the
 * loading animation and background pictures. Desk wraps ClientFixture with a display size and a
 * measured taskbar, records toasts, and adds catalogue and user rows so a screen has something to
 * load. Tests ask the shell for screen n, wait for its apps to settle, and read widget geometry in
 * twips, 15 per pixel, through TwipsGeometry. The fixture's statement count shows how many
 * database statements a load costs.
 */
#include "core/AppFiles.h"
#include "core/IconGrid.h"
#include "desktop/AppIds.h"
#include "desktop/ScreenControls.h"
#include "desktop/ScreenWindow.h"
#include "kit/Slider.h"
#include "navigation/NavBar.h"
#include "support/ClientFixture.h"
#include "test_net_server.h"
#include "ui/TwipsPlacement.h"
#include "values/Twips.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QMouseEvent>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>
#include <QUuid>
#include <QWindow>

using namespace Qt::StringLiterals;
using vela::IconGrid;
using vela::ScreenWindow;
using vela::TwipsGeometry;
using vela::test::ClientFixture;
using vela::test::LocalWebServer;

namespace {

// A client on a display of that size whose taskbar is already measured, with toasts recorded.
struct Desk
{
    ClientFixture f;
    QStringList toasts;

    // The taskbar is given in pixels and stored in twips at 15 per pixel, so 30 px becomes 450.
    explicit Desk(int width = 1024, int height = 768, int taskbar = 30) : f(width, height, taskbar)
    {
        f.client->TaskbarHeight = taskbar * 15;
        // Toast texts are collected in order, so tests can compare the exact sequence shown.
        f.client->setMessageSinks([this](const QString& t) { toasts << t; }, {});
    }
    vela::Client& client() { return *f.client; }
    vela::Shell& shell() { return *f.shell; }
    // Pads to five digits, so 7 becomes "00007", the width every id takes in an id text.
    QString id(int i) const { return u"%1"_s.arg(i, 5, 10, QChar(u'0')); }

    // Catalogue rows: app i is called "应用i" unless named otherwise.
    void addApp(const QString& appId, const QString& name,
                const QString& logo = u"http://127.0.0.1:9/x.png"_s)
    {
        f.store().InsertRow(u"app", {{u"appid"_s, appId}, {u"appname"_s, name}, {u"applogo"_s, logo}});
    }
    void addApps(int count)
    {
        for (int i = 1; i <= count; ++i)
            addApp(id(i), u"应用"_s + QString::number(i));
    }
    // The account's screen n: its id text and its count.
    void setScreen(int n, const QString& ids, const QVariant& total, const QString& account = u"10001"_s)
    {
        // Screen n keeps its count in user.useryingyongshuN and its ids in userapp.appidN; both
        // account rows are created on first use.
        const QString count = u"useryingyongshu"_s + QString::number(n);
        const QString idField = u"appid"_s + QString::number(n);
        if (!f.store().RowExists(u"user", u"username", account)) {
            f.store().InsertRow(u"user", {{u"username"_s, account}});
            f.store().InsertRow(u"userapp", {{u"username"_s, account}});
        }
        f.store().UpdateFields(u"user", u"username", account, {{count, total}});
        f.store().UpdateFields(u"userapp", u"username", account, {{idField, ids}});
        // Makes the account current, so screens load this account's apps.
        client().setCurrentAccount(account);
    }
    QString idsOf(int first, int last) const
    {
        QString out;
        for (int i = first; i <= last; ++i)
            out += id(i);
        return out;
    }
    // Bypasses the store's number handling, as an operator's tool might not.
    void rawSql(const QString& sql)
    {
        // Uses a separate connection under a unique name so the client's own connection is
        // untouched; the connection is removed only after the handle's scope ends.
        const QString name = QUuid::createUuid().toString();
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, name);
            db.setDatabaseName(f.root.sqlite().database);
            QVERIFY(db.open());
            QSqlQuery q(db);
            QVERIFY(q.exec(sql));
        }
        QSqlDatabase::removeDatabase(name);
    }
    QStringList iconNames(ScreenWindow* s) const
    {
        QStringList out;
        // Walks slots from 1 until appicon returns null, so slot 0, the "+更多" icon, is never
        // included.
        for (int i = 1; s->appicon(i); ++i)
            out << s->iconAppName(i);
        return out;
    }
    QString file(const QString& relative) const { return f.root.file(relative); }
};

QByteArray pngOf(QColor colour)
{
    // A 48 by 48 picture of one colour; tests read the pixel at 24,24 to tell which logo an icon
    // shows.
    QImage image(48, 48, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QString readFile(const QString& path)
{
    QFile f(path);
    // Returns "<missing>" when the file cannot be opened, so a comparison reports absence rather
    // than an empty text.
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : u"<missing>"_s;
}

void moveMouseOver(QWidget* w)
{
    // A mouse move at 5,5 inside the widget, sent directly so no real cursor is needed.
    QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), w->mapToGlobal(QPointF(5, 5)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &move);
}

} // namespace

class TestDesktop final : public QObject
{
    Q_OBJECT
private slots:
    void appIdText_data()
    {
        QTest::addColumn<QString>("ids");
        QTest::addColumn<int>("k");
        QTest::addColumn<QString>("at");
        QTest::addColumn<QString>("without");
        // Ids are five characters and k counts from 1: k=2 in "100011000210003" is characters 5 to
        // 9, "10002", and removing it joins the other two.
        QTest::newRow("first") << u"100011000210003"_s << 1 << u"10001"_s << u"1000210003"_s;
        QTest::newRow("middle") << u"100011000210003"_s << 2 << u"10002"_s << u"1000110003"_s;
        QTest::newRow("last") << u"100011000210003"_s << 3 << u"10003"_s << u"1000110002"_s;
        // A k past the last id, or 0, gives an empty id and leaves the text unchanged.
        QTest::newRow("past the end") << u"1000110002"_s << 3 << QString() << u"1000110002"_s;
        QTest::newRow("zero") << u"10001"_s << 0 << QString() << u"10001"_s;
        QTest::newRow("empty") << QString() << 1 << QString() << QString();
    }
    void appIdText()
    {
        QFETCH(QString, ids);
        QFETCH(int, k);
        QTEST(vela::appids::At(ids, k), "at");
        QTEST(vela::appids::Removed(ids, k), "without");
        // An appended id lands one past the existing ones: 15 characters hold 3 ids, so it becomes
        // id 4.
        QCOMPARE(vela::appids::At(vela::appids::Appended(ids, u"20001"_s), ids.size() / 5 + 1), u"20001"_s);
    }

    void gridGeometry_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("taskbar");
        QTest::addColumn<qreal>("ratio"); // device pixels per logical pixel; the sizes are in device pixels
        // GridColumns is one less than the icons a row holds: 1024 x 768 gives 5, holds 6, and its
        // max index 29 is 6 × 5 rows − 1. The column gap is the space between icons: 720 + 1518 is
        // the 2238-twip step between icons. In every row here the row pitch is twice the logical
        // height in pixels, so 768 gives 1536.
        QTest::addColumn<QList<int>>("grid"); // columns, rows, max index, column gap, row pitch
        QTest::newRow("800 x 600") << 800 << 600 << 30 << 1.0 << QList<int>{4, 3, 14, 1256, 1200};
        QTest::newRow("1024 x 768") << 1024 << 768 << 30 << 1.0 << QList<int>{5, 5, 29, 1518, 1536};
        QTest::newRow("1366 x 768") << 1366 << 768 << 40 << 1.0 << QList<int>{8, 5, 44, 1292, 1536};
        QTest::newRow("1920 x 1080") << 1920 << 1080 << 40 << 1.0 << QList<int>{12, 7, 90, 1289, 2160};
        // Wider than 16-bit twips: worked in 32 bits all the same.
        QTest::newRow("3840 x 2160") << 3840 << 2160 << 40 << 1.0 << QList<int>{27, 15, 419, 1198, 4320};
        // A dense display lays out as its logical size: twips count logical pixels.
        QTest::newRow("2732 x 1536 at density 2")
            << 2732 << 1536 << 80 << 2.0 << QList<int>{8, 5, 44, 1292, 1536};
        // 386 px is the narrowest width that gives one column; at 385 the grid has no columns or
        // rows and is unusable.
        QTest::newRow("narrowest with a column")
            << 386 << 600 << 30 << 1.0 << QList<int>{1, 3, 5, 1200, 1200};
        QTest::newRow("too narrow") << 385 << 600 << 30 << 1.0 << QList<int>{0, 0, 0, 0, 1200};
        QTest::newRow("too low") << 1024 << 215 << 30 << 1.0 << QList<int>{0, 0, 0, 0, 430};
        QTest::newRow("tiny") << 100 << 50 << 30 << 1.0 << QList<int>{0, 0, 0, 0, 100};
    }
    void gridGeometry()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, taskbar);
        QFETCH(qreal, ratio);
        QFETCH(QList<int>, grid);
        const auto twips = [ratio](int devicePixels) {
            // Device pixels are divided by the ratio and rounded first, so 2732 at 2.0 lays out as
            // 1366 and yields the same grid as the 1366 x 768 row.
            return vela::PixelsToTwips(qRound(devicePixels / ratio));
        };
        const IconGrid g = vela::ComputeIconGrid(QRect(0, 0, twips(width), twips(height)), twips(taskbar));
        QCOMPARE((QList<int>{g.GridColumns, g.GridRows, g.GridMaxIndex, g.GridColumnGap, g.GridRowPitch}),
                 grid);
        QCOMPARE(g.FirstIconLeft, 1500);
        QCOMPARE(g.FirstIconTop, 1500);
        QCOMPARE(g.usable(), grid[0] > 0);
    }

    void screenLoad_data()
    {
        QTest::addColumn<int>("n");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("window");
        // Each screen window sits 15360 twips (1024 px) to the right of the origin.
        QTest::newRow("main") << 1 << u"main"_s << QRect(15360, 0, 15360, 11519);
        QTest::newRow("main2") << 2 << u"main2"_s << QRect(15360, 0, 15360, 11520);
        QTest::newRow("main3") << 3 << u"main3"_s << QRect(15360, 0, 15360, 11520);
        QTest::newRow("main5") << 5 << u"main5"_s << QRect(15360, 0, 15360, 11520);
    }
    void screenLoad()
    {
        QFETCH(int, n);
        QFETCH(QRect, window);
        Desk d;
        // The bar's start-up fills the login panel, which makes screen 1; a count set after it
        // must survive the load of any other screen.
        d.shell().navbar();
        QTRY_VERIFY(d.shell().isStartedUp());
        // Another screen's count is set to 4 after start-up; loading screen n must reset only its
        // own count to 0 and leave the 4 in place.
        const int other = n == 1 ? 3 : 1;
        d.client().IconCount[size_t(other)] = 4;
        if (n != 1)
            d.client().IconCount[size_t(n)] = 7;
        ScreenWindow* s = d.shell().screen(n);
        QVERIFY(vela::test::AppsSettled(s));
        QTEST(s->objectName(), "name");
        QCOMPARE(TwipsGeometry(s), window);
        QCOMPARE(TwipsGeometry(s->bgimg()), QRect(0, 0, 15360, 11520));
        QVERIFY(d.f.fake.desktopLayer.contains(s->windowHandle()));
        QVERIFY(d.shell().navbar()->isVisible());
        // "+更多" is in place before anything is loaded; screen 1 shows it once somebody signs in.
        QCOMPARE(TwipsGeometry(s->appicon(0)), QRect(1500, 1500, 720, 720));
        QCOMPARE(TwipsGeometry(s->appname(0)), QRect(1350, 2385, 1095, 375));
        QCOMPARE(s->iconAppName(0), u"+更多"_s);
        QCOMPARE(s->appicon(0)->accessibleName(), u"+更多"_s);
        QVERIFY(!s->appicon(0)->pixmap().isNull());
        // The "+更多" icon is visible on every screen except screen 1, which shows it only after
        // sign-in.
        QCOMPARE(s->appicon(0)->isVisibleTo(s), n != 1);
        QVERIFY(s->appiconbg()->isHidden());
        QVERIFY(s->loadingpic()->isHidden() && s->loadinglabel()->isHidden() &&
                s->loadingtiplabel()->isHidden());
        QVERIFY(!s->loadingTimer()->isActive());
        QCOMPARE(d.client().IconCount[size_t(n)], 0);
        QCOMPARE(d.client().IconCount[size_t(other)], 4);
        QCOMPARE(d.client().Grid.GridColumnGap, 1518);
    }

    // With the primary monitor right of another one, the screens and the bar stand on it, a screen
    // on its way shows nothing over the other monitor, and all of them follow a new primary.
    void windowsStandOnThePrimaryMonitor()
    {
        Desk d;
        // The primary monitor's origin moves to x 1366, to the right of another monitor.
        d.f.fake.setScreenOrigin({1366, 0});
        d.shell().navbar();
        QTRY_VERIFY(d.shell().isStartedUp());
        ScreenWindow* main = d.shell().screen(1);
        vela::Slider* slider = vela::Slider::of(main);
        // Half of 15360 twips is 512 px: the window moves 512 px right of the primary's origin,
        // and its mask keeps only the 512 px still over the primary.
        slider->setLeft(15360 / 2.0f);
        QCOMPARE(main->geometry(), QRect(1366 + 512, 0, 1024, 768));
        QCOMPARE(main->mask(), QRegion(0, 0, 512, 768));
        slider->setLeft(0);
        QCOMPARE(main->geometry(), QRect(1366, 0, 1024, 768));
        QVERIFY(main->mask().isEmpty());
        vela::NavBar* bar = d.shell().navbar();
        // The bar is centred on the primary monitor to within a pixel of rounding, 20 px below its
        // top.
        QVERIFY(qAbs(bar->geometry().center().x() - (1366 + 512)) <= 1);
        QCOMPARE(bar->geometry().top(), 20);

        d.f.fake.setScreenOrigin({0, 0});
        d.shell().FollowPrimaryScreen();
        QCOMPARE(main->geometry(), QRect(0, 0, 1024, 768));
        QVERIFY(qAbs(bar->geometry().center().x() - 512) <= 1);
        // A screen that is hidden off the edge stays beside the new primary monitor, not the old one.
        ScreenWindow* three = d.shell().screen(3);
        // Slid fully out, screen 3 stands just past the new primary's right edge at 1024, not past
        // the old one at 2390.
        vela::Slider::of(three)->setLeft(15360);
        QCOMPARE(three->geometry().left(), 1024);
    }

    void loadScreenApps_data()
    {
        QTest::addColumn<QString>("ids");
        QTest::addColumn<QVariant>("total");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("toast");
        QTest::addColumn<int>("count");
        const QStringList none;
        // Names follow the order of the ids in the text, and only as many ids are read as the
        // stored count says.
        QTest::newRow("three in stored order")
            << u"000120004500078"_s << QVariant(3) << QStringList{u"十二"_s, u"四十五"_s, u"七十八"_s}
            << QString() << 3;
        QTest::newRow("the count decides, not the text")
            << u"000120004500078"_s << QVariant(2) << QStringList{u"十二"_s, u"四十五"_s} << QString() << 2;
        QTest::newRow("same app twice")
            << u"0001200012"_s << QVariant(2) << QStringList{u"十二"_s, u"十二"_s} << QString() << 2;
        QTest::newRow("total 0") << u"000120004500078"_s << QVariant(0) << none << QString() << 0;
        QTest::newRow("empty total") << u"000120004500078"_s << QVariant() << none << QString() << 0;
        // A missing id stops the load at that point: the icons before it stay, one toast names the
        // id, and the count becomes the number placed.
        QTest::newRow("id not in the catalogue")
            << u"000129999900078"_s << QVariant(3) << QStringList{u"十二"_s}
            << u"致命错误3！成功拦截 3021,找不到记录：[app] 中 appid 为 '99999' 的行不存在"_s << 1;
        // With too few ids the second id read is empty; with an id cut short it is "00".
        QTest::newRow("fewer ids than the count")
            << u"00012"_s << QVariant(3) << QStringList{u"十二"_s}
            << u"致命错误3！成功拦截 3021,找不到记录：[app] 中 appid 为 '' 的行不存在"_s << 1;
        QTest::newRow("an id cut short")
            << u"0001200"_s << QVariant(2) << QStringList{u"十二"_s}
            << u"致命错误3！成功拦截 3021,找不到记录：[app] 中 appid 为 '00' 的行不存在"_s << 1;
    }
    void loadScreenApps()
    {
        QFETCH(QString, ids);
        QFETCH(QVariant, total);
        QFETCH(QStringList, names);
        QFETCH(QString, toast);
        Desk d;
        d.addApp(u"00012"_s, u"十二"_s);
        d.addApp(u"00045"_s, u"四十五"_s);
        d.addApp(u"00078"_s, u"七十八"_s);
        d.setScreen(2, ids, total);
        ScreenWindow* s = d.shell().screen(2); // its load loads its apps
        QVERIFY(vela::test::AppsSettled(s));
        QCOMPARE(d.iconNames(s), names);
        for (int i = 1; i <= names.size(); ++i) {
            QCOMPARE(s->appicon(i)->accessibleName(), names[i - 1]);
            QVERIFY(s->appicon(i)->isVisibleTo(s) && s->appname(i)->isVisibleTo(s));
        }
        QTEST(d.client().IconCount[2], "count");
        QCOMPARE(d.toasts, toast.isEmpty() ? QStringList() : QStringList{toast});
        QVERIFY(!s->loadingTimer()->isActive() && !s->loadingTipTimer()->isActive());
        QVERIFY(s->loadingpic()->isHidden() && s->loadinglabel()->isHidden() &&
                s->loadingtiplabel()->isHidden());

        // Loading again with the same total adds nothing; a failed load fails the same way again
        // without doubling an icon.
        d.toasts.clear();
        // LoadApps returns true when no toast was needed; the second load gives the same names, so
        // no icon was added twice.
        QCOMPARE(vela::test::LoadApps(s), toast.isEmpty());
        QCOMPARE(d.iconNames(s), names);
    }

    void totalThatIsNotANumber()
    {
        Desk d;
        d.addApps(2);
        d.setScreen(1, d.idsOf(1, 2), 2);
        // Writes a count that is not a number straight into the table; the load then places no
        // apps and shows no toast.
        d.rawSql(u"UPDATE \"user\" SET useryingyongshu1 = 'zwei'"_s);
        ScreenWindow* s = d.shell().screen(1);
        QVERIFY(vela::test::AppsSettled(s));
        QVERIFY(vela::test::LoadApps(s));
        QVERIFY(!s->appicon(1));
        QVERIFY(d.toasts.isEmpty());
        QVERIFY(!s->loadingTimer()->isActive());
    }

    void signedOutLooksNothingUp()
    {
        Desk d;
        d.addApps(2);
        d.setScreen(1, d.idsOf(1, 2), 2);
        // With no current account the load must run no statement at all.
        d.client().setCurrentAccount(QString());
        ScreenWindow* s = d.shell().screen(1);
        QVERIFY(vela::test::AppsSettled(s));
        const quint64 before = d.f.clientStatements();
        QVERIFY(vela::test::LoadApps(s));
        QCOMPARE(d.f.clientStatements(), before);
        QVERIFY(!s->appicon(1));
    }

    void iconsFillRowsThenStartTheNext()
    {
        Desk d; // 6 icons a row: "+更多" and 5 apps
        d.addApps(7);
        d.setScreen(1, d.idsOf(1, 7), 7);
        ScreenWindow* s = d.shell().screen(1);
        QVERIFY(vela::test::AppsSettled(s));
        QVERIFY(vela::test::LoadApps(s));
        // The first app icon is 1500 + 2238 = 3738; the fifth is 1500 + 5 × 2238 = 12690; the
        // sixth starts a new row at 1500 + 1536 = 3036. Names sit 150 twips left of their icon and
        // 885 below it.
        QCOMPARE(TwipsGeometry(s->appicon(1)), QRect(3738, 1500, 720, 720));
        QCOMPARE(TwipsGeometry(s->appname(1)), QRect(3588, 2385, 1095, 375));
        QCOMPARE(TwipsGeometry(s->appicon(5)).topLeft(), QPoint(12690, 1500));
        QCOMPARE(TwipsGeometry(s->appicon(6)).topLeft(), QPoint(1500, 3036));
        QCOMPARE(TwipsGeometry(s->appname(6)).topLeft(), QPoint(1350, 3921));
        QCOMPARE(TwipsGeometry(s->appicon(7)).topLeft(), QPoint(3738, 3036));
        // 3738 / 15 = 249.2 px, rounded to 249, and 1500 / 15 = 100.
        QCOMPARE(s->appicon(1)->geometry().topLeft(), QPoint(249, 100)); // 3738 twips, rounded
    }

    void moreAppsThanTheGridHolds()
    {
        Desk d(800, 600, 30); // 15 places: "+更多" and 14 apps
        d.addApps(16);
        d.setScreen(1, d.idsOf(1, 16), 16);
        ScreenWindow* s = d.shell().screen(1);
        QVERIFY(vela::test::AppsSettled(s));
        QVERIFY(vela::test::LoadApps(s));
        QCOMPARE(d.iconNames(s).size(), 14);
        // 800 x 600 holds 5 icons a row with a step of 720 + 1256 = 1976 and a pitch of 1200; slot
        // 14 is row 2, column 4, so 1500 + 4 × 1976 = 9404 and 1500 + 2 × 1200 = 3900.
        QCOMPARE(TwipsGeometry(s->appicon(14)).topLeft(), QPoint(9404, 3900));
        // One toast for each of the two apps that did not fit, while the count keeps all 16.
        QCOMPARE(d.toasts, (QStringList{u"应用数达最大值！"_s, u"应用数达最大值！"_s}));
        QCOMPARE(d.client().IconCount[1], 16);
    }

    void displayTooSmallForAGrid()
    {
        // 360 px is narrower than the 386 px one column needs, so the grid is unusable and the
        // screen shows GridRefusedText once.
        Desk d(360, 600, 30);
        d.addApps(2);
        d.setScreen(2, d.idsOf(1, 2), 2);
        ScreenWindow* s = d.shell().screen(2);
        QVERIFY(vela::test::AppsSettled(s));
        QVERIFY(!d.client().Grid.usable());
        QCOMPARE(d.toasts, QStringList{ScreenWindow::GridRefusedText()});
        QVERIFY(!s->appicon(1));
        QCOMPARE(d.client().IconCount[2], 0);
        QCOMPARE(TwipsGeometry(s->appicon(0)).topLeft(), QPoint(1500, 1500)); // the store stays reachable
        QVERIFY(!s->loadingTimer()->isActive());
    }

    void roundTripsDoNotGrowWithTheApps_data()
    {
        QTest::addColumn<int>("apps");
        QTest::addColumn<bool>("logosPresent");
        QTest::addColumn<int>("statements");
        // The count and the ids together, then all names and logo addresses at once.
        for (int k : {1, 6, 25}) {
            // Whether the logo files already exist or must be fetched, a load costs 2 statements
            // for 1, 6 or 25 apps.
            QTest::addRow("%d apps, logos present", k) << k << true << 2;
            QTest::addRow("%d apps, logos missing", k) << k << false << 2;
        }
    }
    void roundTripsDoNotGrowWithTheApps()
    {
        QFETCH(int, apps);
        QFETCH(bool, logosPresent);
        Desk d;
        d.addApps(apps);
        d.setScreen(1, d.idsOf(1, apps), apps);
        if (logosPresent) {
            QDir().mkpath(d.file(u"res/pic/app/applogo"_s));
            // Files named after each app make its logo count as present locally.
            for (int i = 1; i <= apps; ++i)
                QFile(d.file(u"res/pic/app/applogo/应用%1.png"_s.arg(i))).open(QIODevice::WriteOnly);
        }
        ScreenWindow* s = d.shell().screen(1);
        QVERIFY(vela::test::AppsSettled(s));
        const quint64 before = d.f.clientStatements();
        QVERIFY(vela::test::LoadApps(s));
        QTEST(int(d.f.clientStatements() - before), "statements");
        QCOMPARE(d.iconNames(s).size(), apps);
        QCOMPARE(d.iconNames(s).last(), u"应用%1"_s.arg(apps));
    }

    void logosComeFromTheWebSideBySide()
    {
        LocalWebServer server;
        // Red, blue and gone are the three requests that release the hold, so the load finishes
        // only if the downloads run at the same time.
        server.holdUntil = 3; // answered only once all three downloads are asking
        server.serve("/red.png", {200, pngOf(Qt::red), false, 150});
        server.serve("/blue.png", {200, pngOf(Qt::blue), false, 150});
        // The green picture would appear only if the name ../../evil were fetched and used as a
        // path.
        server.serve("/evil.png", {200, pngOf(Qt::green), false, 0});
        Desk d;
        d.addApp(u"00001"_s, u"红"_s, server.url("/red.png"));
        d.addApp(u"00002"_s, u"../../evil"_s, server.url("/evil.png"));
        d.addApp(u"00003"_s, u"蓝"_s, server.url("/blue.png"));
        d.addApp(u"00004"_s, u"不在"_s, server.url("/gone.png"));
        d.setScreen(1, d.idsOf(1, 4), 4);
        ScreenWindow* s = d.shell().screen(1);
        QVERIFY(vela::test::AppsSettled(s));
        QVERIFY(vela::test::LoadApps(s));

        QCOMPARE(d.iconNames(s), (QStringList{u"红"_s, u"../../evil"_s, u"蓝"_s, u"不在"_s}));
        QVERIFY(QFile::exists(d.file(u"res/pic/app/applogo/红.png"_s)));
        QVERIFY(QFile::exists(d.file(u"res/pic/app/applogo/蓝.png"_s)));
        QCOMPARE(s->appicon(1)->pixmap().toImage().pixelColor(24, 24), QColor(Qt::red));
        QCOMPARE(s->appicon(3)->pixmap().toImage().pixelColor(24, 24), QColor(Qt::blue));
        // A name that would leave the logo folder is never asked for and never written.
        QVERIFY(!server.requested.contains("/evil.png"));
        QVERIFY(!QFile::exists(d.file(u"res/pic/evil.png"_s)));
        // A missing or refused logo shows the default picture.
        for (int i : {2, 4}) {
            QVERIFY(!s->appicon(i)->pixmap().isNull());
            QCOMPARE_NE(s->appicon(i)->pixmap().toImage().pixelColor(24, 24), QColor(Qt::green));
        }
        QVERIFY(!QFile::exists(d.file(u"res/pic/app/applogo/不在.png"_s)));
        // The animation ran while the logos were on their way.
        QVERIFY(s->loadingFrame() >= 0);
        QVERIFY(!s->loadingTimer()->isActive());
    }

    void placedAppsLeaveTheirRecords()
    {
        Desk d;
        d.addApp(u"00001"_s, u"一"_s);
        d.addApp(u"00002"_s, u"二"_s);
        d.addApp(u"00003"_s, u"三"_s);
        // The name contains a line break; both the record and the icon show it removed, and the
        // record ends with one CRLF.
        d.addApp(u"00004"_s, u"贪\r\n吃蛇"_s);
        d.setScreen(3, d.idsOf(1, 4), 4);
        // Screen 1 gets one app so its record can be compared later: it goes in the account folder
        // itself, not a "1" folder.
        d.setScreen(1, d.idsOf(1, 1), 1);
        // A record for slot 2 already exists; the load must keep it unchanged.
        QDir().mkpath(d.file(u"bin/app/10001/3"_s));
        QFile old(d.file(u"bin/app/10001/3/2.txt"_s));
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("旧\r\n");
        old.close();

        ScreenWindow* three = d.shell().screen(3);

        QVERIFY(vela::test::AppsSettled(three));
        QCOMPARE(readFile(d.file(u"bin/app/10001/3/4.txt"_s)), u"贪吃蛇\r\n"_s);
        QCOMPARE(three->iconAppName(4), u"贪吃蛇"_s);
        QCOMPARE(readFile(d.file(u"bin/app/10001/3/2.txt"_s)), u"旧\r\n"_s); // never rewritten
        QCOMPARE(readFile(d.file(u"bin/app/10001/3/1.txt"_s)), u"一\r\n"_s);
        // Screen 1 keeps its records in the account folder itself.
        QVERIFY(vela::test::LoadApps(d.shell().screen(1)));
        QCOMPARE(readFile(d.file(u"bin/app/10001/1.txt"_s)), u"一\r\n"_s);
        QCOMPARE(d.client().IconCount[3], 4);
    }

    void placeAppIconForAnAddedApp()
    {
        LocalWebServer server;
        server.serve("/red.png", {200, pngOf(Qt::red), false, 0});
        Desk d;
        d.addApp(u"00001"_s, u"红"_s, server.url("/red.png"));
        d.setScreen(2, QString(), 0);
        ScreenWindow* s = d.shell().screen(2);
        QVERIFY(vela::test::AppsSettled(s));
        // The count is raised by hand before PlaceAppIcon, which puts the icon in slot 1 only once
        // its logo has downloaded; isPlacingIcons turns false then.
        d.client().IconCount[2] = 1;
        s->PlaceAppIcon(u"00001"_s, u"红\r\n"_s, server.url("/red.png"));
        // It goes up once its logo is in.
        QTRY_VERIFY(!s->isPlacingIcons());
        QCOMPARE(s->iconAppName(1), u"红"_s);
        QCOMPARE(s->iconAppId(1), u"00001"_s);
        QCOMPARE(s->appicon(1)->pixmap().toImage().pixelColor(24, 24), QColor(Qt::red));
        QCOMPARE(TwipsGeometry(s->appicon(1)).topLeft(), QPoint(3738, 1500));
    }

    void iconsTakeOverAppsAndTheLastGoes()
    {
        // What deleting an app does to the icons: the apps move forward, the last slot goes.
        Desk d;
        d.addApps(3);
        d.setScreen(1, d.idsOf(1, 3), 3);
        ScreenWindow* s = d.shell().screen(1);
        QVERIFY(vela::test::AppsSettled(s));
        QVERIFY(vela::test::LoadApps(s));
        const QRect second = TwipsGeometry(s->appicon(2));
        // Slot 2 takes the third app and keeps its place; RemoveLastIcon then drops slot 3.
        s->SetIconApp(2, u"应用3"_s);
        s->RemoveLastIcon();
        QCOMPARE(d.iconNames(s), (QStringList{u"应用1"_s, u"应用3"_s}));
        QCOMPARE(s->appicon(2)->accessibleName(), u"应用3"_s);
        QCOMPARE(TwipsGeometry(s->appicon(2)), second);
        // The highlight goes on slot 1: removing slot 2 leaves it shown, removing slot 1 hides it,
        // and slot 0 survives any further removal.
        s->ShowHighlight(1);
        s->RemoveLastIcon();
        QVERIFY(!s->appiconbg()->isHidden());
        s->RemoveLastIcon();
        QVERIFY(s->appiconbg()->isHidden()); // it marked the slot that went
        s->RemoveLastIcon();
        QCOMPARE(s->iconAppName(0), u"+更多"_s); // the first icon never goes
    }

    void prepareAccountFolders()
    {
        vela::test::TempInstallRoot root;
        // A new account gets a "none" title record and a count of 0 for screens 2 to 5; no "1"
        // folder is made, because screen 1 keeps its records in the account folder.
        QVERIFY(vela::PrepareAccountFolders(root.path(), u"10001"_s));
        QCOMPARE(readFile(root.file(u"bin/app/10001/userrightfootbiaoti.txt"_s)), u"none\r\n"_s);
        for (int n = 2; n <= 5; ++n)
            QCOMPARE(readFile(root.file(u"bin/app/10001/%1/yingyongshu.txt"_s.arg(n))), u"0\r\n"_s);
        QVERIFY(!QFile::exists(root.file(u"bin/app/10001/1"_s)));

        // Used before on this computer: what is there stays, even a screen folder without its file.
        QFile title(root.file(u"bin/app/10001/userrightfootbiaoti.txt"_s));
        QVERIFY(title.open(QIODevice::WriteOnly));
        title.write("上次的标题\r\n");
        title.close();
        // Preparing again keeps the existing title and does not recreate the removed count file.
        QVERIFY(QFile::remove(root.file(u"bin/app/10001/3/yingyongshu.txt"_s)));
        QVERIFY(vela::PrepareAccountFolders(root.path(), u"10001"_s));
        QCOMPARE(readFile(root.file(u"bin/app/10001/userrightfootbiaoti.txt"_s)), u"上次的标题\r\n"_s);
        QVERIFY(!QFile::exists(root.file(u"bin/app/10001/3/yingyongshu.txt"_s)));
    }

    void accountThatIsNoFolderName_data()
    {
        QTest::addColumn<QString>("account");
        // Each account name either leaves bin/app or is empty; the call fails and creates neither
        // bin/outside nor bin/app.
        QTest::newRow("climbs out") << u"../outside"_s;
        QTest::newRow("empty") << QString();
        QTest::newRow("absolute") << u"/tmp/x"_s;
    }
    void accountThatIsNoFolderName()
    {
        QFETCH(QString, account);
        vela::test::TempInstallRoot root;
        QVERIFY(!vela::PrepareAccountFolders(root.path(), account));
        QVERIFY(!QFile::exists(root.file(u"bin/outside"_s)));
        QVERIFY(!QFile::exists(root.file(u"bin/app"_s)));
    }

    void hoverAndBackground_data()
    {
        QTest::addColumn<int>("n");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<bool>("highlightStays");
        QTest::addColumn<bool>("panelStays");
        // Screen 1 before sign-in keeps both the highlight and the panel when the mouse moves to
        // the background; signed in, it drops both; screen 2 has no panel, so only the highlight
        // matters there.
        QTest::newRow("screen 1 before login") << 1 << false << true << true;
        QTest::newRow("screen 1 signed in") << 1 << true << false << false;
        QTest::newRow("screen 2") << 2 << true << false << true;
    }
    void hoverAndBackground()
    {
        QFETCH(int, n);
        QFETCH(bool, signedIn);
        Desk d;
        d.addApps(7);
        d.setScreen(n, d.idsOf(1, 7), 7);
        ScreenWindow* s = d.shell().screen(n);
        QVERIFY(vela::test::AppsSettled(s));
        // Screen 1's apps are loaded explicitly, as in the other tests.
        if (n == 1)
            vela::test::LoadApps(s);
        // Screen 1 carries the login panel; show it whole to see what the move hides.
        QList<QWidget*> panel;
        QWidget* message = nullptr;
        if (n == 1) {
            d.shell().loginPanel();
            for (const char* name :
                 {"panelBanner", "panelBackground", "signInButton", "leafAnimation", "passwordBox",
                  "accountBox", "accountCaption", "passwordCaption", "toRegistrationLink", "hotKeyButton",
                  "rememberPasswordBox", "autoSignInBox", "autoSignInCaption", "rememberPasswordCaption"}) {
                if (auto* w = s->findChild<QWidget*>(QString::fromLatin1(name))) {
                    w->show();
                    panel << w;
                }
            }
            // All 14 named panel parts must exist, or the check below would prove nothing.
            QCOMPARE(panel.size(), 14);
            message = s->findChild<QWidget*>(u"messageLabel"_s);
            QVERIFY(message);
            message->show();
        }
        d.client().setSignedIn(signedIn);

        moveMouseOver(s->appicon(6));
        QVERIFY(!s->appiconbg()->isHidden());
        // The highlight is 960 square, 120 left of and 80 above its 720 icon: slot 6 at 1500,3036
        // gives 1380,2956.
        QCOMPARE(TwipsGeometry(s->appiconbg()), QRect(1380, 2956, 960, 960));
        moveMouseOver(s->appicon(1));
        QCOMPARE(TwipsGeometry(s->appiconbg()).topLeft(), QPoint(3618, 1420));

        moveMouseOver(s->bgimg());
        QTEST(!s->appiconbg()->isHidden(), "highlightStays");
        QFETCH(bool, panelStays);
        for (QWidget* w : panel)
            QCOMPARE(!w->isHidden(), panelStays);
        if (message)
            QVERIFY(!message->isHidden()); // not part of what the move hides
    }

    void pressesReachTheirListeners()
    {
        Desk d;
        ScreenWindow* s = d.shell().screen(2);
        QVERIFY(vela::test::AppsSettled(s));
        QList<int> pressed;
        int backgroundClicks = 0;
        connect(s, &ScreenWindow::iconPressed, this, [&pressed](int i, Qt::MouseButton) { pressed << i; });
        connect(s, &ScreenWindow::backgroundClicked, this, [&backgroundClicks] { ++backgroundClicks; });
        // A right press on slot 0 reaches iconPressed with index 0; a left press on the background
        // reaches backgroundClicked once.
        QTest::mousePress(s->appicon(0), Qt::RightButton);
        QTest::mousePress(s->bgimg(), Qt::LeftButton);
        QCOMPARE(pressed, QList<int>{0});
        QCOMPARE(backgroundClicks, 1);
    }

    void loadingAnimation()
    {
        Desk d;
        ScreenWindow* s = d.shell().screen(1);
        QVERIFY(vela::test::AppsSettled(s));
        s->StartLoadingAnimation();
        QList<int> frames;
        for (int i = 0; i < 11; ++i) {
            s->LoadingTick();
            frames << s->loadingFrame();
        }
        // Nine frames, 0 to 8, then back to 0.
        QCOMPARE(frames, (QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 0, 1}));
        QVERIFY(s->loadingTipTimer()->isActive());
        QCOMPARE(s->loadingTimer()->interval(), 40);
        QCOMPARE(s->loadingTipTimer()->interval(), 3500);
        const QRect label = TwipsGeometry(s->loadinglabel());
        // The label's left edge is the horizontal centre, 15360 / 2 = 7680, and it is centred
        // vertically on 11520 / 2 = 5760; the 840 picture sits to its left, 120 above the label's
        // top.
        QCOMPARE(label.topLeft(), QPoint(7680, 5760 - label.height() / 2));
        QCOMPARE(TwipsGeometry(s->loadingpic()), QRect(7680 - 840, label.top() - 120, 840, 840));
        QVERIFY(!s->loadingpic()->pixmap().isNull());
        QVERIFY(!s->loadingpic()->isHidden() && !s->loadinglabel()->isHidden());

        QSet<QString> seen;
        // After 200 ticks every text shown came from LoadingTips, and 6 different ones have
        // appeared.
        for (int i = 0; i < 200; ++i) {
            s->LoadingTipTick();
            QVERIFY(ScreenWindow::LoadingTips().contains(s->loadingtiplabel()->text()));
            seen << s->loadingtiplabel()->text();
        }
        QCOMPARE(seen.size(), 6);
        const QRect tip = TwipsGeometry(s->loadingtiplabel());
        QCOMPARE(tip.top(), label.top() + label.height() + 50);
        // The tip is centred on the label's left edge, 50 twips below the label.
        QCOMPARE(tip.left(), label.left() - tip.width() / 2);
        QVERIFY(!s->loadingtiplabel()->isHidden());

        s->StopLoadingAnimation();
        QVERIFY(!s->loadingTimer()->isActive() && !s->loadingTipTimer()->isActive());
        QVERIFY(s->loadingpic()->isHidden() && s->loadinglabel()->isHidden() &&
                s->loadingtiplabel()->isHidden());
    }

    // A full-screen picture is held once, at the screen's size: not the file's picture, an image
    // copy and a scaled copy beside it. Only a resizable label keeps the picture it was given.
    void backgroundHeldOnceAtItsSize()
    {
        Desk d;
        // A picture larger than the 1024 x 768 screen; the background label must hold it scaled to
        // its own size, without keeping the source.
        QImage big(2732, 1536, QImage::Format_RGB32);
        big.fill(QColor(200, 30, 30));
        const QString file = d.f.root.file(u"big.png"_s);
        QVERIFY(big.save(file));
        ScreenWindow* s = d.shell().screen(1);
        QVERIFY(s->SetBackgroundPicture(file));
        QCOMPARE(s->bgimg()->pixmap().size(), s->bgimg()->size());
        QCOMPARE(s->bgimg()->size(), QSize(1024, 768));
        QVERIFY(!s->bgimg()->holdsSource());
        QVERIFY(!s->bgimg()->hasScaledContents());
        QCOMPARE(s->bgimg()->pixmap().toImage().pixelColor(500, 400), QColor(200, 30, 30));

        // Before its geometry is given it holds what it got; once sized and shown, only the
        // fitted copy, which follows later resizes.
        vela::FittedPicture fixed(nullptr);
        fixed.setAttribute(Qt::WA_DontShowOnScreen);
        fixed.setPicture(QPixmap::fromImage(big));
        QVERIFY(fixed.holdsSource());
        fixed.resize(800, 600);
        fixed.show();
        QVERIFY(!fixed.holdsSource());
        QCOMPARE(fixed.pixmap().size(), QSize(800, 600));
        fixed.resize(400, 300);
        QCOMPARE(fixed.pixmap().size(), QSize(400, 300));

        // The resizable form keeps the source, so it can fit whatever size it is given later.
        vela::FittedPicture resizable(nullptr, vela::FittedPicture::Sizing::Resizable);
        resizable.resize(400, 300);
        resizable.setPicture(QPixmap::fromImage(big));
        QCOMPARE(resizable.pixmap().size(), QSize(400, 300));
        QVERIFY(resizable.holdsSource());
    }

    // A screen the user has left holds no picture; it reads its file again when it comes back,
    // and a picture set meanwhile is the one it shows then.
    void leftScreenDropsItsPicture()
    {
        Desk d;
        const QString red = d.f.root.file(u"red.png"_s);
        const QString blue = d.f.root.file(u"blue.png"_s);
        for (const auto& [file, colour] :
             {std::pair{red, QColor(200, 30, 30)}, std::pair{blue, QColor(30, 30, 200)}}) {
            QImage picture(1024, 768, QImage::Format_RGB32);
            picture.fill(colour);
            QVERIFY(picture.save(file));
        }
        ScreenWindow* s = d.shell().screen(1);
        s->setAttribute(Qt::WA_DontShowOnScreen);
        QVERIFY(s->SetBackgroundPicture(red));
        s->show();
        QCOMPARE(s->bgimg()->pixmap().toImage().pixelColor(500, 400), QColor(200, 30, 30));

        // Hiding releases the picture; a missing file is refused, and a valid file is accepted but
        // not loaded until the screen shows again.
        s->hide();
        QVERIFY(s->bgimg()->isReleased());
        QVERIFY(s->bgimg()->pixmap().isNull());
        QVERIFY(!s->SetBackgroundPicture(d.f.root.file(u"missing.png"_s)));
        QVERIFY(s->SetBackgroundPicture(blue));
        QVERIFY(s->bgimg()->pixmap().isNull());

        s->show();
        // Shown again, the screen reads the file set while it was hidden: blue, not the earlier
        // red.
        QVERIFY(!s->bgimg()->isReleased());
        QCOMPARE(s->bgimg()->pixmap().size(), s->bgimg()->size());
        QCOMPARE(s->bgimg()->pixmap().toImage().pixelColor(500, 400), QColor(30, 30, 200));
    }

    void bannerGivesWayToIcons()
    {
        Desk d;
        d.addApps(6);
        d.setScreen(1, d.idsOf(1, 5), 5);
        ScreenWindow* s = d.shell().screen(1);
        QVERIFY(vela::test::AppsSettled(s));
        QWidget* banner = s->ad();
        // If the screen has no banner, one named "ad" is created so s->ad() finds it.
        if (!banner) {
            banner = new QWidget(s);
            banner->setObjectName(u"ad"_s);
        }
        QCOMPARE(s->ad(), banner);
        // The banner spans y 3500 to 4400, inside the second row (3036 to 3756). Five apps fill
        // slots 1 to 5 of the first row, so it stays; a sixth app takes slot 6 in the second row,
        // so it is hidden.
        vela::SetTwipsGeometry(banner, QRect(2000, 3500, 9600, 900)); // over the second row
        banner->show();
        QVERIFY(vela::test::LoadApps(s));
        QVERIFY(!banner->isHidden());
        d.setScreen(1, d.idsOf(1, 6), 6);
        QVERIFY(vela::test::LoadApps(s));
        QVERIFY(banner->isHidden());
    }
};

QTEST_MAIN(TestDesktop)
#include "test_desktop.moc"
