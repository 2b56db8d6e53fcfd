// Opening, adding and deleting apps, the icon menu, the app window's own rules and the share
// dialog, on an offscreen display (the app window's page is tested in a real web view elsewhere).
#include "datastore/Accounts.h"
#include "desktop/AppIds.h"
#include "desktop/AppInstall.h"
#include "desktop/AppOpening.h"
#include "desktop/AppWindow.h"
#include "desktop/IconMenu.h"
#include "desktop/ScreenControls.h"
#include "desktop/ScreenWindow.h"
#include "points/ShareDialog.h"
#include "support/ClientFixture.h"
#include "support/LatencyProxy.h"
#include "test_net_server.h"
#include "ui/PictureButton.h"
#include "ui/TwipsPlacement.h"
#include "ui/WindowFader.h"
#include "values/SkinPictures.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMouseEvent>
#include <QTest>
#include <QThread>
#include <QUrlQuery>

using namespace Qt::StringLiterals;
using vela::AppWindow;
using vela::ScreenWindow;
using vela::ShareDialog;
using vela::TwipsGeometry;
using vela::test::ClientFixture;

namespace {

// A signed-in client on a 1024 × 768 display (30-pixel taskbar: 30 icons, highest index 29) with
// toasts recorded and a small catalogue.
struct Desk
{
    // The fixture owns the client, shell, data store and fake display; every helper below reaches
    // them through it.
    ClientFixture f;
    // Every message sent to the first sink is appended in order, so cases read the latest toast
    // with last().
    QStringList toasts;

    Desk() : f(1024, 768, 30)
    {
        // The taskbar height is in twips: 30 pixels at 15 twips each gives 450. This matches the
        // 1024 × 738-pixel work area (15360 × 11070 twips) used in appWindowSizes.
        f.client->TaskbarHeight = 30 * 15;
        // Only the first sink is set; the second is left empty.
        f.client->setMessageSinks([this](const QString& t) { toasts << t; }, {});
        f.client->setCurrentAccount(u"10001"_s);
        f.client->setSignedIn(true);
        // The stored balance of 20 is the base for the point checks: a delete leaves 15 and three
        // shares leave 29.
        f.store().InsertRow(u"user", {{u"username"_s, u"10001"_s}, {u"userjifen"_s, u"20"_s}});
        // The row starts with no appidN fields; screen() writes them before each screen loads.
        f.store().InsertRow(u"userapp", {{u"username"_s, u"10001"_s}});
        // Each catalogue app gets an address built from its id and a 600-high, 800-wide size. At
        // 15 twips a pixel that size becomes the 12000 × 9000 twips checked in openingIcons.
        for (const auto& [id, name] : QList<QPair<QString, QString>>{{u"00012"_s, u"天气"_s},
                                                                     {u"00045"_s, u"贪吃蛇"_s},
                                                                     {u"00078"_s, u"日历"_s},
                                                                     {u"00090"_s, u"时钟"_s},
                                                                     {u"34567"_s, u"跨界"_s},
                                                                     {u"00555"_s, u"Notepad"_s}})
            f.store().InsertRow(u"app",
                                {{u"appid"_s, id},
                                 {u"appname"_s, name},
                                 {u"applogo"_s, u"http://127.0.0.1:9/x.png"_s},
                                 {u"appurl"_s, QString(u"http://apps.example/"_s + id + u"/index.html"_s)},
                                 {u"appheight"_s, u"600"_s},
                                 {u"appwidth"_s, u"800"_s}});
    }
    // The body runs before the fixture member is destroyed, so these windows go while the client
    // they were built on still exists.
    ~Desk()
    {
        // App windows and dialogs live on their own; they go with the case.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<AppWindow*>(w) || qobject_cast<ShareDialog*>(w))
                delete w;
    }
    vela::Client& client() { return *f.client; }
    vela::Shell& shell() { return *f.shell; }
    // Screen n with its stored apps loaded.
    ScreenWindow* screen(int n, const QString& ids)
    {
        // Stored ids are five-character ids joined end to end, so the count is the length over
        // five: "0004500012" gives 2.
        const QString count = QString::number(ids.size() / 5);
        // The appidN string and the useryingyongshuN count are written before the screen is
        // fetched, so its load reads them.
        f.store().UpdateFields(u"userapp", u"username", u"10001"_s, {{u"appid"_s + QString::number(n), ids}});
        f.store().UpdateFields(u"user", u"username", u"10001"_s,
                               {{u"useryingyongshu"_s + QString::number(n), count}});
        ScreenWindow* s = shell().screen(n);
        // A failed load only warns. Cases whose ids are missing from the catalogue, like the "id
        // across a joint" row, still go on.
        if (!vela::test::LoadApps(s))
            qWarning("the load of screen %d did not end well", n);
        return s;
    }
    // The stored appidN string for screen n is returned as-is, for comparison with an expected
    // joined string.
    QString ids(int n)
    {
        return f.store().LookupField(u"userapp", u"username", u"10001"_s,
                                     QString(u"appid"_s + QString::number(n)));
    }
    QString user(const QString& field)
    {
        return f.store().LookupField(u"user", u"username", u"10001"_s, field);
    }
    // Names are read from index 1 upward until appicon returns null. Index 0, the "+更多" store
    // icon, is never included.
    QStringList icons(ScreenWindow* s) const
    {
        QStringList out;
        for (int i = 1; s->appicon(i); ++i)
            out << s->iconAppName(i);
        return out;
    }
    // Opens icon i and waits for its window; null when none came (the store's answer was a failure).
    AppWindow* open(ScreenWindow* s, int i)
    {
        // The connection lives only as long as this local object, so the lambda that captures the
        // local pointer is cut off when open returns.
        QObject context;
        AppWindow* opened = nullptr;
        QObject::connect(f.shell.get(), &vela::Shell::appWindowOpened, &context,
                         [&opened](AppWindow* w) { opened = w; });
        // Null comes back when OpenIcon refuses or the wait fails. Otherwise the result is the
        // last window announced during the wait, which stays null if none came.
        if (!shell().OpenIcon(s, i) || !f.settle())
            return nullptr;
        return opened;
    }
    // A request from the store page for the app called name, on screen n, answered.
    void install(int n, const QString& name)
    {
        // The install goes to the client's current screen. With screen 0, as in
        // installRequestAward, nothing is placed.
        client().setCurrentScreen(n);
        shell().InstallRequested(name);
        // This waits for the store's answer before checking whether the screen is still placing
        // icons. existingScreen does not create a screen that was never shown.
        f.settle();
        // An icon goes up once its logo's download has ended.
        if (ScreenWindow* s = shell().existingScreen(n);
            s && !QTest::qWaitFor([s] { return !s->isPlacingIcons(); }))
            qWarning("the icons of screen %d are still waiting", n);
    }
    // Only visible AppWindow top-levels are counted; hidden ones are left out.
    static QList<AppWindow*> appWindows()
    {
        QList<AppWindow*> out;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* a = qobject_cast<AppWindow*>(w); a && !a->isHidden())
                out << a;
        return out;
    }
};

// The event is built at local point (5, 5) with its global position, and the same button is used
// for both button and buttons. It is sent directly, so the handler has run by the time press
// returns; type lets a case send a double click instead.
void press(QWidget* w, Qt::MouseButton button, QEvent::Type type = QEvent::MouseButtonPress)
{
    const QPointF at(5, 5);
    QMouseEvent event(type, at, w->mapToGlobal(at), button, button, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &event);
}

} // namespace

class TestApps final : public QObject
{
    Q_OBJECT
private slots:
    // This quiets the offscreen platform's warnings once, before any case runs.
    void initTestCase() { vela::test::QuietOffscreenWarnings(); }

    // AppAddress adds from=nubo as the last query item, before any fragment. RefreshedAddress
    // rebuilds the query as from=nubo then iXd=marker, dropping an iXd already there and keeping
    // the fragment.
    void openAndRefreshAddresses_data()
    {
        QTest::addColumn<QString>("appurl");
        QTest::addColumn<QString>("opened");
        QTest::addColumn<QString>("refreshedBase"); // the address a refresh loads, before its marker
        QTest::addColumn<QString>("fragment");
        QTest::newRow("no query") << u"http://a.example/app/index.html"_s
                                  << u"http://a.example/app/index.html?from=nubo"_s
                                  << u"http://a.example/app/index.html?from=nubo&iXd="_s << QString();
        QTest::newRow("a query") << u"http://a.example/app?id=7&x=%26"_s
                                 << u"http://a.example/app?id=7&x=%26&from=nubo"_s
                                 << u"http://a.example/app?id=7&x=%26&from=nubo&iXd="_s << QString();
        QTest::newRow("a fragment") << u"http://a.example/app#board"_s
                                    << u"http://a.example/app?from=nubo#board"_s
                                    << u"http://a.example/app?from=nubo&iXd="_s << u"board"_s;
        QTest::newRow("a marker already")
            << u"http://a.example/app?iXd=1"_s << u"http://a.example/app?iXd=1&from=nubo"_s
            << u"http://a.example/app?from=nubo&iXd="_s << QString();
    }
    // Each refresh is applied to the previous result, so the second marker must replace the first
    // instead of adding a second iXd.
    void openAndRefreshAddresses()
    {
        QFETCH(QString, appurl);
        QFETCH(QString, refreshedBase);
        QFETCH(QString, fragment);
        const QUrl opened = vela::AppAddress(appurl);
        QTEST(opened.toString(QUrl::FullyEncoded), "opened");
        QUrl shown = opened;
        for (const QString& marker : {u"0.25"_s, u"0.7512345"_s}) {
            shown = vela::RefreshedAddress(shown, marker);
            QCOMPARE(shown.fragment(), fragment);
            QUrl base = shown;
            base.setFragment(QString());
            // For the "no query" row the first pass must give ".../index.html?from=nubo&iXd=0.25"
            // once the fragment is stripped.
            QCOMPARE(base.toString(QUrl::FullyEncoded), refreshedBase + marker);
            // The page still reads from=nubo, and sees exactly one marker.
            const QUrlQuery query(shown);
            QCOMPARE(query.queryItemValue(u"from"_s), u"nubo"_s);
            QCOMPARE(query.allQueryItemValues(u"iXd"_s), QStringList{marker});
        }
    }

    // AppWindowSize takes height then width in pixels and gives a width × height size in twips.
    // Row one gives 800 × 15 = 12000 by 600 × 15 = 9000, and row two gives 360 × 15 = 5400 by
    // 533.4 × 15 = 8001.
    void appWindowSizes_data()
    {
        QTest::addColumn<QString>("height");
        QTest::addColumn<QString>("width");
        QTest::addColumn<QSize>("twips");
        // Reversing the order of the height and width arguments would swap 12000 and 9000 here.
        QTest::newRow("600 × 800") << u"600"_s << u"800"_s << QSize(12000, 9000);
        QTest::newRow("odd pixels") << u"533.4"_s << u"360"_s << QSize(5400, 8001);
        // Above what 16 bits hold, and above the work area (1024 × 738 pixels): the work area.
        QTest::newRow("too big") << u"3000"_s << u"2500"_s << QSize(15360, 11070);
        // An empty height and a non-numeric width both fall back to the designed size.
        QTest::newRow("no size") << QString() << u"abc"_s
                                 << QSize(AppWindow::DesignedWidth, AppWindow::DesignedHeight);
    }
    void appWindowSizes()
    {
        QFETCH(QString, height);
        QFETCH(QString, width);
        // The work area passed is 1024 × 738 pixels in twips.
        QTEST(vela::AppWindowSize(height, width, QRect(0, 0, 15360, 11070)), "twips");
    }

    // With the primary monitor right of another one, an app opens in the middle of the primary
    // one, where the screen that opened it stands.
    void appWindowOpensOnThePrimaryMonitor()
    {
        Desk d;
        // This puts the primary monitor's origin at x = 1366, so a window centred on the wrong
        // monitor would fall outside the rectangle checked below.
        d.f.fake.setScreenOrigin({1366, 0});
        ScreenWindow* s = d.screen(1, u"00012"_s);
        AppWindow* w = d.open(s, 1);
        QVERIFY(w);
        const QRect monitor(1366, 0, 1024, 768);
        QVERIFY(monitor.contains(w->geometry()));
        // Two pixels of slack allow for rounding between twips and pixels when centring.
        QVERIFY((w->geometry().center() - monitor.center()).manhattanLength() <= 2);
    }

    // Open app windows scale their backgrounds from one picture; once they are all gone it goes,
    // and the next window reads the file as it is then.
    void appWindowsShareTheirPicture()
    {
        Desk d;
        // The path comes from the install root, so each case writes its own copy of the screen 1
        // background.
        const QString file = d.f.root.file(vela::skin::ScreenBackgroundFile(1));
        QVERIFY(QDir().mkpath(QFileInfo(file).path()));
        auto save = [&file](const QColor& colour) {
            QImage picture(1920, 1080, QImage::Format_RGB32);
            picture.fill(colour);
            return picture.save(file);
        };
        QVERIFY(save(QColor(200, 30, 30)));
        // Both windows exist at once, so the matching cacheKey shows they hold one shared pixmap,
        // scaled from 1920 × 1080 to the 1024 × 768 display.
        auto first = std::make_unique<AppWindow>(*d.f.client, vela::AppBrowserFactory{});
        auto second = std::make_unique<AppWindow>(*d.f.client, vela::AppBrowserFactory{});
        QCOMPARE(first->backgroundSource().cacheKey(), second->backgroundSource().cacheKey());
        QCOMPARE(first->backgroundSource().size(), QSize(1024, 768));
        // Once both windows are gone nothing holds the picture, so the next window must read the
        // file again.
        first.reset();
        second.reset();

        // The file is rewritten in blue. A window that reused the old red picture would fail the
        // colour check below.
        QVERIFY(save(QColor(30, 30, 200)));
        AppWindow third(*d.f.client, {});
        const QColor shown = third.backgroundSource().toImage().pixelColor(10, 10); // a JPEG: nearly
        // Thresholds are used instead of equality, because a stale red pixel would show red near
        // 200 and blue near 30.
        QVERIFY2(shown.blue() > 180 && shown.red() < 50, qPrintable(shown.name()));
    }

    void openingIcons()
    {
        Desk d;
        // Icon 1 is 贪吃蛇 (00045) and icon 2 is 天气 (00012).
        ScreenWindow* s = d.screen(2, u"0004500012"_s);
        // "+更多": the store, 4500 and 6000 twips smaller than the display, centred, not counted.
        AppWindow* store = d.open(s, 0);
        QVERIFY(store);
        QCOMPARE(store->appname()->text(), u"应用市场-加更多"_s);
        // The display is 15360 × 11520 twips (1024 and 768 pixels × 15). Taking away 6000 and 4500
        // leaves 9360 × 7020, centred at (3000, 2250).
        QCOMPARE(store->geometryTwips(), QRect(3000, 2250, 15360 - 6000, 11520 - 4500));
        QCOMPARE(store->Address(), QUrl(u"http://127.0.0.1:9/appstore"_s));
        // Opening the store leaves the nubo shiyong counter at 0.
        QCOMPARE(d.f.nubo(u"shiyong"), u"0"_s);

        // An app: its catalogue size centred, its address with from=nubo, one count per opening.
        AppWindow* first = d.open(s, 2);
        // A second opening of the same icon gives a new window and does not reuse the first.
        AppWindow* second = d.open(s, 2);
        QVERIFY(first && second && first != second);
        QCOMPARE(first->appname()->text(), u"天气"_s);
        QCOMPARE(first->geometryTwips(), QRect(15360 / 2 - 6000, 11520 / 2 - 4500, 12000, 9000));
        QCOMPARE(first->Address(), QUrl(u"http://apps.example/00012/index.html?from=nubo"_s));
        QCOMPARE(d.f.nubo(u"shiyong"), u"2"_s);
        // One statement finds the app, one counts the opening.
        const quint64 before = d.f.clientStatements();
        QVERIFY(d.open(s, 1));
        // Exactly two statements may pass to open one app; any extra lookup or write would fail
        // this check.
        QCOMPARE(d.f.clientStatements() - before, 2u);
        // The four windows are the store, two 天气 and one 贪吃蛇.
        QCOMPARE(Desk::appWindows().size(), 4);

        // An app that has left the catalogue: the toast, no window, nothing counted.
        d.f.store().DeleteRows(u"app", u"appname", u"贪吃蛇"_s);
        QVERIFY(!d.open(s, 1));
        QVERIFY(d.toasts.last().startsWith(u"致命错误5！成功拦截 3021,"_s));
        QCOMPARE(Desk::appWindows().size(), 4);
        // shiyong stays at 3, so a failed lookup is not counted.
        QCOMPARE(d.f.nubo(u"shiyong"), u"3"_s);
    }

    void iconEvents()
    {
        Desk d;
        // Icons 1 to 3 are 天气, 贪吃蛇 and 日历.
        ScreenWindow* s = d.screen(3, u"000120004500078"_s);
        // A right press only shows the menu at the pointer and remembers the icon.
        press(s->appicon(2), Qt::RightButton);
        QVERIFY(Desk::appWindows().isEmpty());
        QCOMPARE(d.client().SelectedIcon, 2);
        vela::IconMenu* menu = d.shell().iconMenu();
        QVERIFY(menu && menu->isVisible());
        const QPoint pointer = s->appicon(2)->mapToGlobal(QPoint(5, 5));
        // The menu's top-left in twips is the pointer's global pixel position times 15.
        QCOMPARE(menu->rollDown().geometryTwips().topLeft(), pointer * 15);
        // A press opens the icon's app; a double click opens it once more.
        press(s->appicon(3), Qt::LeftButton);
        // QTRY is needed because the window only appears after the store answers.
        QTRY_COMPARE(Desk::appWindows().size(), 1);
        press(s->appicon(3), Qt::LeftButton, QEvent::MouseButtonDblClick);
        QTRY_COMPARE(Desk::appWindows().size(), 2);
        const QList<AppWindow*> windows = Desk::appWindows();
        for (AppWindow* w : windows)
            QCOMPARE(w->appname()->text(), u"日历"_s);
        // The menu's open command opens the remembered icon of the current screen.
        d.client().setCurrentScreen(3);
        menu->Open();
        QTRY_COMPARE(Desk::appWindows().size(), 3);
        // Three app windows give shiyong 3; showing the menu counts nothing.
        QVERIFY(d.f.nubo(u"shiyong") == u"3"_s);
    }

    void iconMenuUnrollsAndRollsUp()
    {
        Desk d;
        // Pixel (100, 200) becomes (1500, 3000) twips. The menu starts as a strip 1470 wide and
        // 210 high.
        vela::IconMenu* menu = d.shell().ShowIconMenu(QPoint(100, 200), 1);
        vela::RollDown& roll = menu->rollDown();
        QCOMPARE(roll.geometryTwips(), QRect(1500, 3000, 1470, 210));
        // The timer is stopped and ticks are driven by hand, so the growth is step by step. The
        // 100-tick bound ends the loop if the height never reaches 1200.
        roll.unrollTimer.stop();
        int ticks = 0;
        while (roll.geometryTwips().height() < 1200 && ticks < 100) {
            roll.onUnrollTick();
            ++ticks;
        }
        QCOMPARE(roll.geometryTwips().height(), 1200);
        // The timer was stopped above, so this shows that reaching full height did not start it
        // again.
        QVERIFY(!roll.unrollTimer.isActive());
        // A second right press moves the open menu and does not unroll it again.
        QCOMPARE(d.shell().ShowIconMenu(QPoint(300, 40), 2), menu);
        QCOMPARE(roll.geometryTwips(), QRect(4500, 600, 1470, 1200));
        // A click on the background rolls it up; it fades out and goes.
        QPointer<vela::IconMenu> alive(menu);
        emit d.shell().screen(1)->backgroundClicked();
        QVERIFY(menu->rollingUp());
        // QPointer turns null once the menu is deleted; the long timeout leaves room for the fade.
        QTRY_VERIFY_WITH_TIMEOUT(alive.isNull(), 20000);
    }

    void install_data()
    {
        QTest::addColumn<int>("screen");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QString>("toast");
        // A new id is appended after the existing ones: "00012" + "00045".
        QTest::newRow("added") << 1 << u"00012"_s << u"贪吃蛇"_s << u"0001200045"_s
                               << u"应用 贪吃蛇 添加成功！"_s;
        // A name already on the screen changes nothing and gives its own toast.
        QTest::newRow("already there")
            << 1 << u"0001200045"_s << u"贪吃蛇"_s << u"0001200045"_s << u"您已添加过此应用！"_s;
        QTest::newRow("another screen")
            << 2 << u"00090"_s << u"贪吃蛇"_s << u"0009000045"_s << u"应用 贪吃蛇 添加成功！"_s;
        // The store page asks in capitals; the catalogue's name keeps its case on the icon.
        QTest::newRow("Latin letters in another case")
            << 1 << u"00012"_s << u"NOTEPAD"_s << u"0001200555"_s << u"应用 Notepad 添加成功！"_s;
        // 34567 shows across the joint of 12345 and 67890; it is not on the screen.
        QTest::newRow("id across a joint")
            << 1 << u"1234567890"_s << u"跨界"_s << u"123456789034567"_s << u"应用 跨界 添加成功！"_s;
        // A name missing from the catalogue leaves the ids alone. The toast carries the store's
        // not-found message after error number 4.
        QTest::newRow("unknown name")
            << 1 << u"00012"_s << u"没有"_s << u"00012"_s
            << u"致命错误4！成功拦截 3021,找不到记录：[app] 中 appname 为 '没有' 的行不存在"_s;
    }
    void install()
    {
        QFETCH(int, screen);
        QFETCH(QString, before);
        QFETCH(QString, name);
        QFETCH(QString, after);
        QFETCH(QString, toast);
        Desk d;
        // Ids that are not in the catalogue load nothing; the test sets the count itself then.
        ScreenWindow* s = d.screen(screen, before);
        d.client().IconCount[size_t(screen)] = int(before.size() / 5);
        // The stored count is the one screen() wrote, before.size() / 5.
        const QString count = d.user(u"useryingyongshu"_s + QString::number(screen));
        const int countBefore = d.client().IconCount[size_t(screen)];
        d.install(screen, name);
        // Whether the install happened is judged by the client's count rising.
        const bool added = d.client().IconCount[size_t(screen)] > countBefore;
        QCOMPARE(d.toasts.last(), toast);
        QCOMPARE(d.ids(screen), after);
        const int rise = added ? 1 : 0;
        // An install must change the stored ids exactly when it counts as added.
        QCOMPARE(added, after != before);
        QCOMPARE(d.user(u"useryingyongshu"_s + QString::number(screen)),
                 QString::number(count.toInt() + rise));
        // Each case has a fresh store, so anzhuang is 0 or 1.
        QCOMPARE(d.f.nubo(u"anzhuang"), QString::number(rise)); // once per install
        // The client's count follows the stored ids: "123456789034567" has 15 characters, so 3.
        QCOMPARE(d.client().IconCount[size_t(screen)], int(after.size() / 5));
        if (added)
            QCOMPARE(s->iconAppName(int(after.size() / 5)).toUpper(), name.toUpper());
    }

    void anInstallDuringALoadComesAfterTheLoadedIcons()
    {
        // The loaded icons wait for their logos; an install answered meanwhile goes up after them.
        vela::test::LocalWebServer web;
        // The body served is not a picture. The three loaded apps point their logos here, so their
        // placing stays open while the install is answered.
        web.serve("/slow.png", {200, QByteArray("not a picture"), false, 400});
        Desk d;
        for (const QString& id : {u"00012"_s, u"00045"_s, u"00078"_s})
            d.f.store().UpdateFields(u"app", u"appid", id, {{u"applogo"_s, QVariant(web.url("/slow.png"))}});
        // The store is written directly instead of through screen(), which calls LoadApps; that
        // way the install can arrive while isPlacingIcons is still true.
        d.f.store().UpdateFields(u"userapp", u"username", u"10001"_s, {{u"appid1"_s, u"000120004500078"_s}});
        d.f.store().UpdateFields(u"user", u"username", u"10001"_s, {{u"useryingyongshu1"_s, 3}});
        ScreenWindow* s = d.shell().screen(1);
        QVERIFY(s->LoadScreenApps());
        // The install is only sent once placing has begun.
        QTRY_VERIFY(s->isPlacingIcons());
        d.install(1, u"时钟"_s);
        // The installed app comes after the three loaded icons, at index 4, and its id is last in
        // the stored string.
        QCOMPARE(d.icons(s), (QStringList{u"天气"_s, u"贪吃蛇"_s, u"日历"_s, u"时钟"_s}));
        QCOMPARE(s->iconAppId(4), u"00090"_s);
        QCOMPARE(d.ids(1), u"00012000450007800090"_s);
        QVERIFY(vela::test::AppsSettled(s));
    }

    void installOnAFullScreenWritesNothing()
    {
        Desk d;
        d.screen(1, u"00012"_s);
        // Only the client's count is raised to GridMaxIndex (29). The refusal follows that count
        // even though the store still says 1.
        d.client().IconCount[1] = d.client().Grid.GridMaxIndex; // 29 icons up
        d.install(1, u"贪吃蛇"_s);
        QCOMPARE(d.toasts.last(), u"应用数达最大值！"_s);
        QCOMPARE(d.ids(1), u"00012"_s);
        // Neither the stored count nor the stored ids are touched by the refusal.
        QCOMPARE(d.user(u"useryingyongshu1"_s), u"1"_s);
        QCOMPARE(d.f.nubo(u"anzhuang"), u"0"_s);
        QCOMPARE(d.client().IconCount[1], 29);
    }

    void installRequestAward_data()
    {
        QTest::addColumn<QString>("limit");
        QTest::addColumn<int>("screen");
        QTest::addColumn<QString>("points");
        // With anzhuangyingyong at 15 the request lifts 20 points to 22; at 16 it adds nothing.
        QTest::newRow("within the limit") << u"15"_s << 2 << u"22"_s;
        QTest::newRow("over the limit") << u"16"_s << 2 << u"20"_s;
        // No current screen: nothing is installed, the request still earns its points.
        QTest::newRow("no current screen") << u"0"_s << 0 << u"22"_s;
    }
    void installRequestAward()
    {
        QFETCH(QString, limit);
        QFETCH(int, screen);
        Desk d;
        // Screen 2 starts empty, so ids(2) shows whether 天气 was placed.
        d.screen(2, QString());
        d.f.store().UpdateFields(u"user", u"username", u"10001"_s, {{u"anzhuangyingyong"_s, limit}});
        // The client balance is set to match the stored 20. Both are checked, so they must move
        // together.
        d.client().setPointsBalance(u"20"_s);
        d.install(screen, u"天气"_s);
        QTEST(d.user(u"userjifen"_s), "points");
        QTEST(d.client().pointsBalance(), "points");
        // 天气 lands on screen 2 only when screen 2 is current; with screen 0, nothing is written.
        QCOMPARE(d.ids(2), screen == 2 ? u"00012"_s : QString());
    }

    void concurrentInstallsAndDeletesLoseNothing()
    {
        // Without a reachable database the case is skipped, not failed.
        const auto pg = vela::test::Postgres(u"apps"_s);
        if (!pg)
            QSKIP(vela::test::PostgresMissing().constData());
        // Dropping the schema means rows from an earlier run cannot change the counts.
        vela::test::DropSchema(*pg);
        // Ids are zero-padded to five digits: id(7) gives "00007".
        auto id = [](int k) { return u"%1"_s.arg(k, 5, 10, QChar(u'0')); };
        constexpr int Installs = 40;
        constexpr int Deletes = 20;
        QString first;
        // Screen 1 starts with 20 ids, 20000 to 20019, 100 characters, with a count of 20.
        for (int k = 0; k < Deletes; ++k)
            first += id(20000 + k);
        {
            vela::DataStore store(*pg);
            store.CreateSchema();
            store.InsertRow(u"userapp", {{u"username"_s, u"10001"_s}, {u"appid1"_s, first}});
            store.InsertRow(u"user", {{u"username"_s, u"10001"_s}, {u"useryingyongshu1"_s, Deletes}});
            store.InsertRow(u"nubo", {{u"id"_s, u"00000"_s}, {u"anzhuang"_s, 0}, {u"shanchu"_s, 0}});
            // The catalogue holds 40 apps, 10000 to 10039, named 应用 plus their id.
            for (int k = 0; k < Installs; ++k)
                store.InsertRow(u"app", {{u"appid"_s, id(10000 + k)},
                                         {u"appname"_s, QString(u"应用"_s + id(10000 + k))}});
        }
        // One computer adds apps while another deletes the first icon, again and again.
        auto installing = [&] {
            vela::DataStore store(*pg);
            for (int k = 0; k < Installs; ++k)
                vela::RecordInstall(store, u"10001"_s, 1, QString(u"应用"_s + id(10000 + k)), 0, Installs);
            // Each thread gives back its own connection before it ends.
            store.ReleaseThreadConnection();
        };
        auto deleting = [&] {
            vela::DataStore store(*pg);
            for (int k = 0; k < Deletes; ++k)
                vela::RecordDelete(store, u"10001"_s, 1, 1);
            store.ReleaseThreadConnection();
        };
        QThread* a = QThread::create(installing);
        QThread* b = QThread::create(deleting);
        a->start();
        b->start();
        // Each thread gets up to two minutes; a timeout fails the case before the results are
        // read.
        QVERIFY(a->wait(120000) && b->wait(120000));
        delete a;
        delete b;
        // The deletes took the first apps, which were there before; every added app is kept.
        vela::DataStore store(*pg);
        const QString ids = store.LookupField(u"userapp", u"username", u"10001"_s, u"appid1");
        // 40 ids of five characters give 200.
        QCOMPARE(ids.size(), Installs * 5);
        for (int k = 0; k < Installs; ++k)
            QVERIFY(vela::appids::Contains(ids, id(10000 + k)));
        // The count is 20 + 40 − 20 = 40, so no increment or decrement was lost between the
        // threads.
        QCOMPARE(store.LookupField(u"user", u"username", u"10001"_s, u"useryingyongshu1"),
                 QString::number(Installs));
        QCOMPARE(store.LookupField(u"nubo", u"id", u"00000"_s, u"anzhuang"), QString::number(Installs));
        QCOMPARE(store.LookupField(u"nubo", u"id", u"00000"_s, u"shanchu"), QString::number(Deletes));
        store.ReleaseThreadConnection();
    }

    void installDeleteAndExchangeTakeThreeRoundTripsEach()
    {
        const auto pg = vela::test::Postgres(u"apps"_s);
        if (!pg)
            QSKIP(vela::test::PostgresMissing().constData());
        vela::test::DropSchema(*pg);
        vela::test::LatencyProxy proxy(pg->host, quint16(pg->port), 0);
        QVERIFY2(proxy.isListening(), qPrintable(proxy.error()));
        // The settings are copied with only the port changed, so every statement passes through
        // the proxy and is counted.
        vela::ConnectionSettings through = *pg;
        through.port = proxy.port();
        vela::DataStore store(through);
        store.CreateSchema();
        store.InsertRow(u"userapp", {{u"username"_s, u"10001"_s}, {u"appid1"_s, u"00012"_s}});
        store.InsertRow(u"user",
                        {{u"username"_s, u"10001"_s}, {u"useryingyongshu1"_s, 1}, {u"userjifen"_s, 100}});
        store.InsertRow(u"nubo", {{u"id"_s, u"00000"_s}});
        store.InsertRow(u"app", {{u"appid"_s, u"00045"_s}, {u"appname"_s, u"贪吃蛇"_s}});
        // The result is the number of round trips the proxy saw while the action ran.
        const auto roundTrips = [&proxy](const auto& action) {
            const quint64 before = proxy.roundTrips();
            action();
            return proxy.roundTrips() - before;
        };
        // An install must take exactly three round trips and append 00045 after 00012.
        QCOMPARE(roundTrips([&] { vela::RecordInstall(store, u"10001"_s, 1, u"贪吃蛇"_s, 1, 29); }), 3u);
        QCOMPARE(store.LookupField(u"userapp", u"username", u"10001"_s, u"appid1"), u"0001200045"_s);
        // The delete names the id it expects at icon 1; it matches 00012, so it goes through.
        QCOMPARE(roundTrips([&] { QVERIFY(vela::RecordDelete(store, u"10001"_s, 1, 1, u"00012"_s)); }), 3u);
        QCOMPARE(store.LookupField(u"userapp", u"username", u"10001"_s, u"appid1"), u"00045"_s);
        QCOMPARE(
            roundTrips([&] { QVERIFY(vela::accounts::ExchangePointsForCoins(store, u"10001"_s, 2, 30)); }),
            3u);
        // The exchange took 100 − 40 = 60 points.
        QCOMPARE(store.LookupField(u"user", u"username", u"10001"_s, u"userjifen"), u"40"_s);
        // A refusal writes nothing and ends the transaction all the same.
        QCOMPARE(roundTrips([&] { QVERIFY(!vela::RecordDelete(store, u"10001"_s, 1, 1, u"00012"_s)); }), 2u);
        store.ReleaseThreadConnection();
    }

    void deleteFromTheMenu_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<int>("icon");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QStringList>("icons");
        QTest::newRow("icon 2 of 4") << u"00012000450007800090"_s << 2 << u"000120007800090"_s
                                     << QStringList{u"天气"_s, u"日历"_s, u"时钟"_s};
        QTest::newRow("the last icon")
            << u"000120004500078"_s << 3 << u"0001200045"_s << QStringList{u"天气"_s, u"贪吃蛇"_s};
        // Deleting the only icon leaves an empty string and no icons.
        QTest::newRow("the only icon") << u"00045"_s << 1 << QString() << QStringList{};
        // The id of that slot goes, its twin keeps its icon.
        QTest::newRow("a twin") << u"000120004500012"_s << 1 << u"0004500012"_s
                                << QStringList{u"贪吃蛇"_s, u"天气"_s};
    }
    void deleteFromTheMenu()
    {
        QFETCH(QString, before);
        QFETCH(int, icon);
        QFETCH(QString, after);
        QFETCH(QStringList, icons);
        Desk d;
        ScreenWindow* s = d.screen(1, before);
        d.client().setCurrentScreen(1);
        d.client().setPointsBalance(u"20"_s);
        // The highlight is shown on the icon first. Deleting icon 1 must hide appiconbg.
        s->ShowHighlight(icon);
        // Delete acts on the icon given to ShowIconMenu.
        d.shell().ShowIconMenu(QPoint(10, 10), icon)->Delete();
        QVERIFY(d.f.settle());
        QCOMPARE(d.ids(1), after);
        QCOMPARE(d.user(u"useryingyongshu1"_s), QString::number(icons.size()));
        QCOMPARE(d.icons(s), icons);
        QCOMPARE(d.client().IconCount[1], int(icons.size()));
        QCOMPARE(d.f.nubo(u"shanchu"), u"1"_s);
        // A delete costs 5 points, taking 20 to 15.
        QCOMPARE(d.user(u"userjifen"_s), u"15"_s);
        if (icon == 1)
            QVERIFY(s->appiconbg()->isHidden());
    }

    void aStaleScreenDeletesNothingAndCatchesUp()
    {
        // One account on two computers: the other computer deletes the first app meanwhile.
        Desk d;
        ScreenWindow* s = d.screen(1, u"000120004500078"_s);
        d.client().setCurrentScreen(1);
        d.client().setPointsBalance(u"20"_s);
        // A second client built by the fixture works on the same store as this one.
        auto other = d.f.make();
        other->setCurrentAccount(u"10001"_s);
        other->setSignedIn(true);
        other->setCurrentScreen(1);
        ScreenWindow* there = other.shell->screen(1);
        QVERIFY(vela::test::LoadApps(there));
        other.shell->DeleteIcon(1, 1);
        // QTRY is needed because the other client's delete settles on its own.
        QTRY_COMPARE(d.ids(1), u"0004500078"_s);

        // Here the first icon is still 天气; deleting it takes nothing that is not 天气.
        d.shell().ShowIconMenu(QPoint(10, 10), 1)->Delete();
        QVERIFY(d.f.settle());
        QCOMPARE(d.ids(1), u"0004500078"_s);
        // shanchu stays at 1, the other computer's delete; the stale one counted nothing.
        QCOMPARE(d.f.nubo(u"shanchu"), u"1"_s);
        QCOMPARE(d.user(u"userjifen"_s), u"15"_s); // only the other computer's delete cost points
        // The screen shows what the store holds now, and the user is told why.
        QTRY_COMPARE(d.icons(s), (QStringList{u"贪吃蛇"_s, u"日历"_s}));
        QVERIFY(vela::test::AppsSettled(s));
        QVERIFY(d.toasts.last().contains(u"别的电脑"_s));

        // An app the other computer adds shows here when the screen comes up again.
        other.shell->InstallRequested(u"时钟"_s);
        QTRY_COMPARE(d.ids(1), u"000450007800090"_s);
        // The screen does not pick up the other client's install by itself; SyncWithStore brings
        // it in.
        s->SyncWithStore();
        QTRY_COMPARE(d.icons(s), (QStringList{u"贪吃蛇"_s, u"日历"_s, u"时钟"_s}));
    }

    void deleteThatDoesNotHappenCostsNothing_data()
    {
        QTest::addColumn<int>("currentScreen");
        QTest::addColumn<int>("icon");
        QTest::addColumn<bool>("storeFails");
        QTest::addColumn<QString>("toast");
        // Icon 0 is the "+更多" store icon and cannot be deleted.
        QTest::newRow("+更多") << 1 << 0 << false << u"默认应用不可删除！"_s;
        // With current screen 0 the delete stops before any write.
        QTest::newRow("no current screen") << 0 << 2 << false << u"无法获取必要的信息！请重新切换桌面！"_s;
        // With the counter row gone, the toast carries the store's not-found message after error
        // number 3.
        QTest::newRow("store fails half way")
            << 1 << 2 << true << u"致命错误3！成功拦截 3021,找不到记录：[nubo] 中 id 为 '00000' 的行不存在"_s;
    }
    void deleteThatDoesNotHappenCostsNothing()
    {
        QFETCH(int, currentScreen);
        QFETCH(int, icon);
        QFETCH(bool, storeFails);
        Desk d;
        ScreenWindow* s = d.screen(1, u"000120004500078"_s);
        d.client().setCurrentScreen(currentScreen);
        d.client().setPointsBalance(u"20"_s);
        if (storeFails) // the counter's row is gone: the last write of the three fails
            d.f.store().DeleteRows(u"nubo", u"id", u"00000"_s);
        d.shell().ShowIconMenu(QPoint(10, 10), icon)->Delete();
        QVERIFY(d.f.settle());
        QTEST(d.toasts.last(), "toast");
        // Even when the counter write fails, the earlier writes do not remain: ids, count, icons
        // and points all match the start.
        QCOMPARE(d.ids(1), u"000120004500078"_s);
        QCOMPARE(d.user(u"useryingyongshu1"_s), u"3"_s);
        QCOMPARE(d.icons(s), (QStringList{u"天气"_s, u"贪吃蛇"_s, u"日历"_s}));
        QCOMPARE(d.client().IconCount[1], 3);
        QCOMPARE(d.user(u"userjifen"_s), u"20"_s);
    }

    void appWindowLayout_data()
    {
        QTest::addColumn<QSize>("size");
        // The rows check one designed size and one narrow, low size.
        QTest::newRow("designed") << QSize(12000, 9000);
        QTest::newRow("narrow and low") << QSize(8100, 2000);
    }
    void appWindowLayout()
    {
        QFETCH(QSize, size);
        Desk d;
        AppWindow w(d.client(), {});
        // The window is placed at (1500, 1500). All checks below are in twips relative to the
        // window.
        w.setGeometryTwips(QRect(QPoint(1500, 1500), size));
        const int W = size.width();
        const int H = size.height();
        // The page sits 120 in from each side, 360 from the top and 480 from the bottom. For 12000
        // × 9000 that gives (120, 360, 11760, 8160).
        QCOMPARE(TwipsGeometry(w.pageView()), QRect(120, 360, W - 240, H - 840));
        // The close button's right edge is 120 from the window's right.
        QCOMPARE(TwipsGeometry(w.closeButton()).left(), W - TwipsGeometry(w.closeButton()).width() - 120);
        const QRect refresh = TwipsGeometry(w.refreshCommand());
        // Refresh sits flush with the bottom at W − 1305; share sits 600 to its right at W − 705
        // on the same line.
        QCOMPARE(refresh.topLeft(), QPoint(W - 1305, H - refresh.height()));
        QCOMPARE(TwipsGeometry(w.shareCommand()).topLeft(), QPoint(W - 705, refresh.top()));
        const QRect grip = TwipsGeometry(w.gripPicture());
        // The grip picture and the resize handle both sit 50 in from the bottom-right corner.
        QCOMPARE(grip.topLeft(), QPoint(W - grip.width() - 50, H - grip.height() - 50));
        const QRect handle = TwipsGeometry(w.resizeHandle());
        QCOMPARE(handle.topLeft(), QPoint(W - handle.width() - 50, H - handle.height() - 50));
        QCOMPARE(TwipsGeometry(w.safetyNotice()).top(), refresh.top());
        QCOMPARE(TwipsGeometry(w.cautionIcon()).top(), refresh.top());
        QCOMPARE(TwipsGeometry(w.bgimg()), QRect(0, 0, W, H));
        // No app has been opened, so the title shows the default text.
        QCOMPARE(w.appname()->text(), u"V+应用"_s);
        QCOMPARE(w.safetyNotice()->text(), u"安全提示：请勿在任何应用中输入您的V号信息！"_s);
    }

    void resizeGripStopsAtItsLimits_data()
    {
        QTest::addColumn<QPoint>("pointer"); // pixels
        // The window's left and top are 1500 twips, which is 100 pixels. (1000, 700) gives 15000 −
        // 1500 = 13500 wide and 10500 − 1500 = 9000 high.
        QTest::addColumn<QSize>("size");     // twips afterwards, from 12000 × 9000 at (1500, 1500)
        QTest::newRow("larger") << QPoint(1000, 700) << QSize(13500, 9000);
        QTest::newRow("towards the top-left") << QPoint(150, 150) << QSize(12000, 9000);
        // (641, 234) gives 9615 − 1500 = 8115 by 3510 − 1500 = 2010, which is taken.
        QTest::newRow("just above the limits") << QPoint(641, 234) << QSize(8115, 2010);
        // (640, 233) would give 8100 × 1995 and is refused whole, so the size stays 12000 × 9000;
        // the same happens for (150, 150).
        QTest::newRow("at the limits") << QPoint(640, 233) << QSize(12000, 9000);
    }
    void resizeGripStopsAtItsLimits()
    {
        QFETCH(QPoint, pointer);
        Desk d;
        AppWindow w(d.client(), {});
        w.setGeometryTwips(QRect(1500, 1500, 12000, 9000));
        // ResizeTowards changes only the size; the top-left stays at (1500, 1500).
        w.ResizeTowards(pointer);
        QTEST(w.geometryTwips().size(), "size");
        QCOMPARE(w.geometryTwips().topLeft(), QPoint(1500, 1500));
    }

    void refreshAndShareFromTheWindow()
    {
        Desk d;
        ScreenWindow* s = d.screen(1, u"00012"_s);
        AppWindow* w = d.open(s, 1);
        QVERIFY(w);
        // Two refreshes in a row must still leave one iXd and keep from=nubo.
        w->Refresh();
        w->Refresh();
        const QUrlQuery query(w->Address());
        QCOMPARE(query.queryItemValue(u"from"_s), u"nubo"_s);
        QCOMPARE(query.allQueryItemValues(u"iXd"_s).size(), 1);
        // The signal carries the window's title, and the shell opens the share dialog from it.
        emit w->shareRequested(w->appname()->text());
        ShareDialog* share = nullptr;
        // The dialog is found among the top-level windows; when there are several, the last one is
        // kept.
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* found = qobject_cast<ShareDialog*>(top))
                share = found;
        QVERIFY(share && share->isVisible());
        QCOMPARE(share->headingLabel->text(), u"分享 天气 到"_s);
    }

    void nameFromHeading_data()
    {
        QTest::addColumn<QString>("heading");
        QTest::addColumn<QString>("name");
        // NameFromHeading reverses the heading "分享 X 到" and keeps the spaces inside the name.
        QTest::newRow("plain") << u"分享 天气 到"_s << u"天气"_s;
        QTest::newRow("spaces inside") << u"分享 My  App 2 到"_s << u"My  App 2"_s;
        // A heading with only spaces between its words gives an empty name.
        QTest::newRow("initial text") << u"分享   到"_s << QString();
    }
    void nameFromHeading()
    {
        QFETCH(QString, heading);
        QTEST(ShareDialog::NameFromHeading(heading), "name");
    }

    void shareAddresses_data()
    {
        const QString r1 = u"嗨，看我发现了什么！我在Vela的应用商场里发现了"_s;
        const QString r2 = u"，超级有爱哦。亲们快点来试一试吧~"
                           u"下载Vela软件，除了玩这个，还有各种类型N多有爱应用可以免费玩呢！"
                           u"积累积分还可以兑奖哦~看在我的面子上，猛击下载吧："_s;
        // The name holds &, # and +. Left unencoded, these would split the query, start a fragment
        // or turn into a space.
        const QString name = u"Tom & Jerry #1 猫鼠+"_s;
        const QString s = u"http://site.example/"_s;
        const QString t = u"Vela - 发现网络的精彩"_s;
        using Items = QList<QPair<QString, QString>>;
        QTest::addColumn<int>("service");
        QTest::addColumn<QString>("address"); // scheme, host and path
        QTest::addColumn<Items>("items");
        QTest::newRow("xinlang") << int(ShareDialog::Sina) << u"https://share.example/weibo/share/share.php"_s
                                 << Items{{u"url"_s, s},  {u"appkey"_s, {}},    {u"title"_s, r1 + name + r2},
                                          {u"pic"_s, {}}, {u"ralateUid"_s, {}}, {u"language"_s, {}}};
        // qqweibo has no separate url item; the site address is appended to the title.
        QTest::newRow("qqweibo") << int(ShareDialog::TencentWeibo) << u"https://share.v.t.qq.com/index.php"_s
                                 << Items{{u"c"_s, u"share"_s},
                                          {u"a"_s, u"index"_s},
                                          {u"title"_s, r1 + name + r2 + s}};
        // QZone and Renren use the fixed title t and do not use the app name.
        QTest::newRow("qqkongjian") << int(ShareDialog::QZone)
                                    << u"https://sns.qzone.qq.com/cgi-bin/qzshare/cgi_qzshare_onekey"_s
                                    << Items{{u"url"_s, s}, {u"title"_s, t}};
        QTest::newRow("renren") << int(ShareDialog::Renren) << u"https://widget.renren.com/dialog/share"_s
                                << Items{{u"resourceUrl"_s, s}, {u"srcUrl"_s, s}, {u"title"_s, t}};
        QTest::newRow("kaixin") << int(ShareDialog::Kaixin) << u"https://www.kaixin001.com/rest/records.php"_s
                                << Items{
                                       {u"content"_s, r1 + name + r2}, {u"url"_s, s}, {u"style"_s, u"11"_s}};
    }
    void shareAddresses()
    {
        using Items = QList<QPair<QString, QString>>;
        QFETCH(int, service);
        QFETCH(QString, address);
        QFETCH(Items, items);
        // Only xinlang is replaced; the other services keep their default hosts.
        auto hosts = vela::InstallSettings::DefaultShareHosts();
        hosts[u"xinlang"_s] = QUrl(u"https://share.example/weibo"_s); // an operator's replacement
        const QUrl url = ShareDialog::ShareAddress(ShareDialog::Service(service), u"Tom & Jerry #1 猫鼠+"_s,
                                                   QUrl(u"http://site.example/"_s), hosts);
        QVERIFY(url.isValid());
        QCOMPARE(url.adjusted(QUrl::RemoveQuery).toString(), address);
        // Each value comes back whole: nothing in a name splits the query or starts a fragment.
        QVERIFY(!url.hasFragment());
        // The raw, fully encoded query is split on '&'. An unencoded '&' inside a value would make
        // more parts than items.
        const QStringList raw = url.query(QUrl::FullyEncoded).split(u'&');
        QCOMPARE(raw.size(), items.size());
        for (qsizetype i = 0; i < items.size(); ++i) {
            const QString part = raw[i];
            QCOMPARE(part.section(u'=', 0, 0), items[i].first);
            // Everything after the first '=' is decoded and compared whole.
            QCOMPARE(QUrl::fromPercentEncoding(part.section(u'=', 1).toLatin1()), items[i].second);
        }
    }

    void sharingEarnsThreePointsAClick()
    {
        Desk d;
        d.client().setPointsBalance(u"20"_s);
        // The name given contains '&', so the addresses the presses open must still encode it.
        ShareDialog* share = d.shell().ShowShareDialog(u"天 & 气"_s);
        for (int i = 0; i < 3; ++i)
            press(share->services[ShareDialog::Renren], Qt::LeftButton);
        QVERIFY(d.f.settle());
        // Each click earns 3 points: 20 + 3 × 3 = 29.
        QCOMPARE(d.user(u"userjifen"_s), u"29"_s);
        // The fake display records each address opened: three, one per press, all on the Renren
        // host.
        QCOMPARE(d.f.fake.opened.size(), 3);
        QCOMPARE(d.f.fake.opened.first().host(), u"widget.renren.com"_s);
        QVERIFY(share->isVisible()); // it stays for more
    }

    void shareHostsFromTheSettings()
    {
        vela::test::TempInstallRoot root;
        // The default settings are written with a [share] section added that replaces only the
        // kaixin host.
        root.writeSettings(vela::test::TempInstallRoot::defaultSettings() +
                           "[share]\nkaixin=https://kx.example/base\n");
        const auto settings = vela::InstallSettings::load(root.path(), nullptr);
        QVERIFY(settings);
        QCOMPARE(settings->shareHosts.value(u"kaixin"_s), QUrl(u"https://kx.example/base"_s));
        // A service missing from the section keeps its default host.
        QCOMPARE(settings->shareHosts.value(u"renren"_s), QUrl(u"https://widget.renren.com"_s));
        root.writeSettings(vela::test::TempInstallRoot::defaultSettings() +
                           "[share]\nkaixin=file:///etc/passwd\n");
        QString error;
        // A file address in [share] makes load fail, and the error names the section and key.
        QVERIFY(!vela::InstallSettings::load(root.path(), &error));
        QVERIFY(error.contains(u"[share] kaixin"_s));
    }
};

// QTEST_MAIN creates the application object and runs every private slot in turn. The moc include
// is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestApps)
#include "test_apps.moc"
