/*
 * Checks the navigation screen's layout, headlines, search box, link clicks and pointer feedback
 * across several display sizes. Each test builds a Page: rows go into the store's news and daohang
 * tables first, then load() constructs the screen, runs Load and settles the fixture so the
 * answered headlines are in place. Positions are compared in twips, 15 to a pixel, through
 * TwipsGeometry. Opened addresses and toasts are read back from the fixture's fake and from the
 * client. rawSql reaches the SQLite file directly to drop tables the store would not let a test
 * drop.
 */
#include "navigation/NavigationScreen.h"
#include "support/ClientFixture.h"
#include "ui/DesignFont.h"
#include "ui/TwipsPlacement.h"
#include "values/Twips.h"

#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <QUuid>

using namespace Qt::StringLiterals;
using vela::NavigationScreen;
using vela::test::ClientFixture;

namespace {

// Shorthand for a widget's geometry in twips, used by every placement check.
QRect twips(const QWidget* w)
{
    return vela::TwipsGeometry(w);
}

// A client on a display of that size with its navigation screen, built after the rows are in.
struct Page
{
    ClientFixture f;
    // Declared after f, so it is destroyed before the client it was built from.
    std::unique_ptr<NavigationScreen> screen;

    // Display width and height are in pixels; the third fixture argument is passed as it stands.
    explicit Page(int width = 1366, int height = 768) : f(width, height, 40) {}

    // Adds a news row under the given id. A headline click reads its row when clicked, so deleting
    // the row after load turns that click into a toast.
    void news(const QString& id, const QString& title, const QString& url = u"https://news.example/1"_s)
    {
        f.store().InsertRow(u"news", {{u"id"_s, id}, {u"newname"_s, title}, {u"newurl"_s, url}});
    }
    // Adds a daohang row under the name the clicked control carries; with no row, a click toasts
    // that name instead of opening anything.
    void site(const QString& name, const QString& url)
    {
        f.store().InsertRow(u"daohang", {{u"urlname"_s, name}, {u"url"_s, url}});
    }
    NavigationScreen* load()
    {
        // Building the screen again replaces and destroys any earlier one.
        screen = std::make_unique<NavigationScreen>(*f.client);
        screen->Load();
        // The headlines come in with the store's answer.
        f.settle();
        return screen.get();
    }
    // Bypasses the store, as a broken or half-migrated database would.
    void rawSql(const QString& sql)
    {
        // A fresh connection name per call keeps this connection apart from any other open on the
        // same file, and the inner scope ends the database handle and the query before
        // removeDatabase, which Qt expects to run only once nothing uses the connection.
        const QString name = QUuid::createUuid().toString();
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, name);
            db.setDatabaseName(f.root.sqlite().database);
            QVERIFY(db.open());
            QSqlQuery q(db);
            QVERIFY2(q.exec(sql), qPrintable(sql));
        }
        QSqlDatabase::removeDatabase(name);
    }
};

// A move at (2, 2) with no button held, delivered synchronously.
void sendMove(QWidget* w)
{
    QMouseEvent move(QEvent::MouseMove, QPointF(2, 2), w->mapToGlobal(QPointF(2, 2)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &move);
}

// An enter event at (2, 2); the hover colour, underline and highlight checks are driven by this
// rather than by a move.
void sendEnter(QWidget* w)
{
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), w->mapToGlobal(QPointF(2, 2)));
    QCoreApplication::sendEvent(w, &enter);
}

QColor textColour(const QLabel* l)
{
    return l->palette().color(QPalette::WindowText);
}

QString repeated(const QString& s, int n)
{
    return s.repeated(n);
}

} // namespace

class TestNavScreen final : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Headline widths follow their text; measure them in the face the programs use.
        vela::InstallDesignFonts();
    }

    void layoutFollowsTheDisplay_data()
    {
        QTest::addColumn<QSize>("display");
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("index");
        QTest::addColumn<QRect>("expected"); // width or height -1: follows the text

        // Expected rectangles are in twips. For example, on 800 × 600 the box runs from 3353 to
        // 8648, and its right end piece runs from 8593 to 8773.
        const QSize small(800, 600), laptop(1366, 768), full(1920, 1080);
        QTest::newRow("800 box") << small << u"searchtextbox"_s << 0 << QRect(3353, 889, 5295, 470);
        QTest::newRow("800 button") << small << u"searchbutton"_s << 0 << QRect(5423, 1610, 1155, 480);
        QTest::newRow("800 left end") << small << u"searchtextboxleft"_s << 0 << QRect(3268, 849, 105, 585);
        QTest::newRow("800 right end") << small << u"searchtextboxright"_s << 0 << QRect(8593, 849, 180, 555);
        QTest::newRow("800 caption") << small << u"newsCaption"_s << 0 << QRect(3353, 1240, 1455, 255);
        QTest::newRow("800 headline 1") << small << u"headline1"_s << 0 << QRect(4673, 1240, -1, 300);
        // A site name sits 165 twips left of its icon (3780 - 165 = 3615) and just below it, at
        // 2480 + 825 + 15 = 3320.
        QTest::newRow("800 site 0") << small << u"urlicon"_s << 0 << QRect(3780, 2480, 825, 825);
        QTest::newRow("800 site name 0 clears its icon")
            << small << u"urlname"_s << 0 << QRect(3615, 3320, 1215, -1);
        QTest::newRow("800 site 5 clears the names above")
            << small << u"urlicon"_s << 5 << QRect(3780, 3635, 825, 825);
        QTest::newRow("800 category 0 moved to fit")
            << small << u"category"_s << 0 << QRect(300, 5445, 975, 375);
        QTest::newRow("800 link 0") << small << u"miniurl"_s << 0 << QRect(1500, 5445, -1, 375);
        // Off the right edge of so small a display, and below its bottom: designed so.
        QTest::newRow("800 link 50 on the screen")
            << small << u"miniurl"_s << 50 << QRect(10229, 8325, -1, 375);

        QTest::newRow("1366 box") << laptop << u"searchtextbox"_s << 0 << QRect(7598, 1138, 5295, 470);
        QTest::newRow("1366 button") << laptop << u"searchbutton"_s << 0 << QRect(9668, 2061, 1155, 480);
        QTest::newRow("1366 right end")
            << laptop << u"searchtextboxright"_s << 0 << QRect(12838, 1098, 180, 555);
        QTest::newRow("1366 headline 1") << laptop << u"headline1"_s << 0 << QRect(8918, 1587, -1, 300);
        QTest::newRow("1366 site 0") << laptop << u"urlicon"_s << 0 << QRect(6454, 3174, 825, 825);
        QTest::newRow("1366 site 4") << laptop << u"urlicon"_s << 4 << QRect(13654, 3174, 825, 825);
        QTest::newRow("1366 site name 9 clears its icon")
            << laptop << u"urlname"_s << 9 << QRect(13489, 5422, 1215, -1);
        QTest::newRow("1366 category 6") << laptop << u"category"_s << 6 << QRect(4280, 10800, 975, 375);
        // Links 3 to 10 share the row at y 8400, 1560 twips apart ((16400 - 5480) / 7). Link 42
        // lies four 480-twip rows lower, at 10320, so each row holds eight links.
        QTest::newRow("1366 link 2") << laptop << u"miniurl"_s << 2 << QRect(8600, 7920, -1, 375);
        QTest::newRow("1366 link 3 starts a row")
            << laptop << u"miniurl"_s << 3 << QRect(5480, 8400, -1, 375);
        QTest::newRow("1366 link 10") << laptop << u"miniurl"_s << 10 << QRect(16400, 8400, -1, 375);
        QTest::newRow("1366 link 42") << laptop << u"miniurl"_s << 42 << QRect(16400, 10320, -1, 375);
        QTest::newRow("1366 link 43 starts a row")
            << laptop << u"miniurl"_s << 43 << QRect(5480, 10800, -1, 375);
        QTest::newRow("1366 background") << laptop << u"bgimg"_s << 0 << QRect(0, 0, 20490, 11520);

        QTest::newRow("1920 box") << full << u"searchtextbox"_s << 0 << QRect(11753, 1600, 5295, 470);
        QTest::newRow("1920 left end") << full << u"searchtextboxleft"_s << 0 << QRect(11668, 1560, 105, 585);
        QTest::newRow("1920 button") << full << u"searchbutton"_s << 0 << QRect(13823, 2898, 1155, 480);
        QTest::newRow("1920 caption") << full << u"newsCaption"_s << 0 << QRect(11753, 2232, 1455, 255);
        QTest::newRow("1920 site name 9") << full << u"urlname"_s << 9 << QRect(16107, 7524, 1215, -1);
        QTest::newRow("1920 link 10 in the room below")
            << full << u"miniurl"_s << 10 << QRect(19170, 10939, -1, 375);
        QTest::newRow("1920 link 50") << full << u"miniurl"_s << 50 << QRect(19170, 13339, -1, 375);
    }
    void layoutFollowsTheDisplay()
    {
        QFETCH(QSize, display);
        QFETCH(QString, control);
        QFETCH(int, index);
        QFETCH(QRect, expected);
        Page page(display.width(), display.height());
        NavigationScreen* s = page.load();

        QWidget* w = nullptr;
        // The control is found by its object name and its index property; if several match, the
        // last one is kept.
        for (QWidget* c : s->findChildren<QWidget*>(control, Qt::FindDirectChildrenOnly)) {
            if (c->property("index").toInt() == index)
                w = c;
        }
        QVERIFY(w);
        const QRect r = twips(w);
        QCOMPARE(r.topLeft(), expected.topLeft());
        // A negative expected width or height skips that comparison, because the size follows the
        // text and the font.
        if (expected.width() >= 0)
            QCOMPARE(r.width(), expected.width());
        if (expected.height() >= 0)
            QCOMPARE(r.height(), expected.height());
        // The window itself: just off the right edge, the size of the display.
        QCOMPARE(twips(s), QRect(display.width() * 15, 0, display.width() * 15, display.height() * 15));
        QVERIFY(s->isHidden());
    }

    void textStaysOnTheScreenAndApart_data()
    {
        QTest::addColumn<QSize>("display");
        for (const QSize size : {QSize(800, 600), QSize(1024, 768), QSize(1366, 768), QSize(1920, 1080)})
            QTest::newRow(qPrintable(u"%1 x %2"_s.arg(size.width()).arg(size.height()))) << size;
    }
    void textStaysOnTheScreenAndApart()
    {
        QFETCH(QSize, display);
        Page page(display.width(), display.height());
        NavigationScreen* s = page.load();
        // The display in twips, measured from its top-left corner.
        const QRect screen(0, 0, display.width() * 15, display.height() * 15);
        // What a label's text covers: its width where it follows the text.
        auto covered = [](QLabel* l) {
            QRect r = twips(l);
            // The pixel advance of the text in the label's own font, converted to twips.
            const int text = vela::PixelsToTwips(QFontMetrics(l->font()).horizontalAdvance(l->text()));
            if (l->objectName() == u"miniurl"_s || l->objectName() == u"category"_s)
                r.setWidth(text);
            else if (l->objectName() == u"urlname"_s) // centred in its label
                r = QRect(r.center().x() - text / 2, r.y(), text, r.height());
            return r;
        };
        // Icons, names, categories and links are gathered in that order. Every pair is compared,
        // so an icon is checked against its own name too.
        QList<QLabel*> parts;
        for (const char16_t* name : {u"urlicon", u"urlname", u"category", u"miniurl"})
            parts << s->findChildren<QLabel*>(QString::fromUtf16(name), Qt::FindDirectChildrenOnly);
        // Requiring more than 60 parts stops an empty layout from passing just because it has
        // nothing to overlap.
        QVERIFY(parts.size() > 60);
        for (qsizetype i = 0; i < parts.size(); ++i) {
            const QRect a = covered(parts[i]);
            QVERIFY2(screen.contains(a), qPrintable(parts[i]->objectName() + u' ' + parts[i]->text()));
            for (qsizetype j = i + 1; j < parts.size(); ++j)
                QVERIFY2(!a.intersects(covered(parts[j])),
                         qPrintable(parts[i]->text() + u" / "_s + parts[j]->text()));
        }
    }

    void headlinesGiveWayAtTheSearchBoxEnd_data()
    {
        QTest::addColumn<QSize>("display");
        QTest::addColumn<QStringList>("titles"); // "" = no row
        QTest::addColumn<QList<bool>>("shown");

        const QString c = u"新"_s; // one full-width character, 14 px at 10.5 pt
        const QStringList shortOnes = {u"头条一"_s, u"头条二"_s, u"头条三"_s, u"头条四"_s};
        QTest::newRow("wide, all fit")
            << QSize(1920, 1080) << shortOnes << QList<bool>{true, true, true, true};
        QTest::newRow("narrow, all fit")
            << QSize(800, 600) << shortOnes << QList<bool>{true, true, true, true};
        // On 800 × 600 the first headline starts at 4673. Twelve characters take 2520 twips, then
        // a 75 gap, 420 for two characters, 75, another 420 and 75, which brings the fourth
        // headline to 8258. Its eight characters put its middle at 9098, past the box.
        QTest::newRow("narrow, the fourth's middle past the end")
            << QSize(800, 600) << QStringList{repeated(c, 12), repeated(c, 2), repeated(c, 2), repeated(c, 8)}
            << QList<bool>{true, true, true, false};
        QTest::newRow("wide, the third's middle past the end hides the fourth only")
            << QSize(1920, 1080)
            << QStringList{repeated(c, 12), repeated(c, 4), repeated(c, 10), repeated(c, 2)}
            << QList<bool>{true, true, true, false};
        QTest::newRow("narrow, the second's middle past the end hides three and four")
            << QSize(800, 600) << QStringList{repeated(c, 20), repeated(c, 3), repeated(c, 3), repeated(c, 3)}
            << QList<bool>{true, true, false, false};
        QTest::newRow("wide, a first headline longer than the box keeps the second")
            << QSize(1920, 1080)
            << QStringList{repeated(c, 40), repeated(c, 3), repeated(c, 3), repeated(c, 3)}
            << QList<bool>{true, true, false, false};
        // An empty title means no row is inserted; the headline stays shown, with empty text.
        QTest::newRow("a missing row leaves its headline empty")
            << QSize(1366, 768) << QStringList{u"头条一"_s, QString(), u"头条三"_s, u"头条四"_s}
            << QList<bool>{true, true, true, true};
    }
    void headlinesGiveWayAtTheSearchBoxEnd()
    {
        QFETCH(QSize, display);
        QFETCH(QStringList, titles);
        QFETCH(QList<bool>, shown);
        Page page(display.width(), display.height());
        // Rows are inserted only for non-empty titles, under ids 1 to 4.
        for (int k = 0; k < 4; ++k) {
            if (!titles[k].isEmpty())
                page.news(QString::number(k + 1), titles[k]);
        }
        const quint64 before = page.f.clientStatements();
        NavigationScreen* s = page.load();
        QCOMPARE(page.f.clientStatements() - before, quint64(1)); // all four in one round trip

        for (int k = 1; k <= 4; ++k) {
            // Every headline keeps its text and the link blue, whether it is hidden or shown.
            QCOMPARE(s->headline(k)->text(), titles[k - 1]);
            QVERIFY2(s->headline(k)->isHidden() != shown[k - 1], qPrintable(u"headline %1"_s.arg(k)));
            QCOMPARE(textColour(s->headline(k)), NavigationScreen::LinkBlue());
        }
        // Each headline follows the one before, 75 twips after its text.
        for (int k = 2; k <= 4; ++k) {
            const QRect prev = twips(s->headline(k - 1));
            QCOMPARE(twips(s->headline(k)).x(), prev.x() + prev.width() + 75);
        }
    }

    void searchAddressEncodesTheWords_data()
    {
        QTest::addColumn<QString>("words");
        QTest::addColumn<QByteArray>("address");
        // The words are percent-encoded as UTF-8 into the wd parameter: a space becomes %20 and +
        // becomes %2B, and an empty box still opens the bare address.
        const QByteArray base = "https://www.baidu.com/s?wd=";
        QTest::newRow("plain") << u"weather"_s << base + "weather";
        QTest::newRow("spaces") << u"hello big world"_s << base + "hello%20big%20world";
        QTest::newRow("ampersand and equals") << u"a&b=c"_s << base + "a%26b%3Dc";
        QTest::newRow("plus is not a space") << u"C++"_s << base + "C%2B%2B";
        QTest::newRow("chinese as utf-8") << u"天气"_s << base + "%E5%A4%A9%E6%B0%94";
        QTest::newRow("percent and hash") << u"50% #1"_s << base + "50%25%20%231";
        QTest::newRow("shell characters stay words") << u"a\"|b"_s << base + "a%22%7Cb";
        QTest::newRow("empty box") << QString() << base;
    }
    void searchAddressEncodesTheWords()
    {
        QFETCH(QString, words);
        QFETCH(QByteArray, address);
        Page page;
        NavigationScreen* s = page.load();
        s->show();

        // The first click enters editing and clears the placeholder, so the inserted words make up
        // the whole text.
        QTest::mouseClick(s->searchtextbox(), Qt::LeftButton);
        QVERIFY(s->isEditing());
        QCOMPARE(s->searchtextbox()->text(), QString());
        s->searchtextbox()->insert(words);
        // The fake records what the client asked to open. Exactly one address must be recorded,
        // and it is compared in encoded form.
        QTest::mouseClick(s->searchbutton(), Qt::LeftButton);

        QCOMPARE(page.f.fake.opened.size(), 1);
        QCOMPARE(page.f.fake.opened.constFirst().toEncoded(), address);
    }

    void searchBoxStates()
    {
        Page page;
        NavigationScreen* s = page.load();
        s->show();
        QLineEdit* box = s->searchtextbox();

        // Placeholder at creation: centred grey hint, and the button does nothing.
        QCOMPARE(box->text(), u"搜一搜，更精彩"_s);
        QCOMPARE(box->alignment(), Qt::AlignCenter);
        QCOMPARE(box->palette().color(QPalette::Text), QColor(128, 128, 128));
        QTest::mouseClick(s->searchbutton(), Qt::LeftButton);
        QVERIFY(page.f.fake.opened.isEmpty());

        // Editing: a click clears it, aligns left, black; a second click keeps what was typed.
        QTest::mouseClick(box, Qt::LeftButton);
        // Only the horizontal part is compared, since the alignment may also carry a vertical
        // flag.
        QCOMPARE(box->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
        QCOMPARE(box->palette().color(QPalette::Text), QColor(0, 0, 0));
        QTest::keyClicks(box, u"vela"_s);
        QTest::mouseClick(box, Qt::LeftButton);
        QCOMPARE(box->text(), u"vela"_s);

        // Enter does not search.
        QTest::keyClick(box, Qt::Key_Return);
        QVERIFY(page.f.fake.opened.isEmpty());

        // A click on the background brings the hint back.
        QTest::mouseClick(s->bgimg(), Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(!s->isEditing());
        QCOMPARE(box->text(), u"搜一搜，更精彩"_s);
        QCOMPARE(box->alignment(), Qt::AlignCenter);
        QTest::mouseClick(s->searchbutton(), Qt::LeftButton);
        QVERIFY(page.f.fake.opened.isEmpty());

        // Typing into the hint replaces it rather than adding to it.
        QTest::keyClicks(box, u"abc"_s);
        QVERIFY(s->isEditing());
        QCOMPARE(box->text(), u"abc"_s);
    }

    void clickOpensTheStoredAddress_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("stored"); // "<none>" = no row
        QTest::addColumn<QString>("opened"); // "" = nothing opened, a toast instead

        // The stored address is resolved at click time. A bare host gains http and a space is
        // encoded. A script, local-file or command-like address is refused with a toast naming the
        // site, and so is an empty address or a missing row.
        QTest::newRow("directory link")
            << u"miniurl"_s << 3 << u"QQ空间"_s << u"https://qzone.example/"_s << u"https://qzone.example/"_s;
        QTest::newRow("site icon") << u"urlicon"_s << 1 << u"百度"_s << u"https://www.baidu.com/"_s
                                   << u"https://www.baidu.com/"_s;
        QTest::newRow("site name") << u"urlname"_s << 1 << u"百度"_s << u"https://www.baidu.com/"_s
                                   << u"https://www.baidu.com/"_s;
        QTest::newRow("address with a space and an ampersand is one address")
            << u"miniurl"_s << 50 << u"TXT小说阅读网"_s << u"http://txt.example/a b?x=1&y=2"_s
            << u"http://txt.example/a%20b?x=1&y=2"_s;
        QTest::newRow("bare host goes as http")
            << u"urlname"_s << 9 << u"新浪"_s << u"www.sina.example"_s << u"http://www.sina.example"_s;
        QTest::newRow("link without a row")
            << u"miniurl"_s << 50 << u"TXT小说阅读网"_s << u"<none>"_s << QString();
        QTest::newRow("site without a row") << u"urlicon"_s << 0 << u"Vela官网"_s << u"<none>"_s << QString();
        QTest::newRow("script address is refused")
            << u"miniurl"_s << 0 << u"Vela首页"_s << u"javascript:alert(1)"_s << QString();
        QTest::newRow("local file is refused")
            << u"miniurl"_s << 0 << u"Vela首页"_s << u"file:///etc/passwd"_s << QString();
        QTest::newRow("command text is refused")
            << u"miniurl"_s << 0 << u"Vela首页"_s << u"calc.exe & del x"_s << QString();
        QTest::newRow("empty address") << u"miniurl"_s << 0 << u"Vela首页"_s << QString() << QString();
    }
    void clickOpensTheStoredAddress()
    {
        QFETCH(QString, control);
        QFETCH(int, index);
        QFETCH(QString, name);
        QFETCH(QString, stored);
        QFETCH(QString, opened);
        Page page;
        if (stored != u"<none>"_s)
            page.site(name, stored);
        NavigationScreen* s = page.load();
        s->show();
        // Each control kind has its own accessor, taking the same index.
        QLabel* target = control == u"miniurl"_s   ? s->miniurl(index)
                         : control == u"urlicon"_s ? s->urlicon(index)
                                                   : s->urlname(index);
        // Clicked at (2, 2), which is inside even a label whose width follows short text.
        QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(2, 2));
        QVERIFY(page.f.settle());

        // An empty expected address means a refusal: nothing is opened, and a toast names the
        // site.
        if (opened.isEmpty()) {
            QVERIFY(page.f.fake.opened.isEmpty());
            QVERIFY2(page.f.client->lastToast().contains(name), qPrintable(page.f.client->lastToast()));
        } else {
            QCOMPARE(page.f.fake.opened.size(), 1);
            // Compared in encoded form, so the %20 in the opened address is checked as written.
            QCOMPARE(QString::fromLatin1(page.f.fake.opened.constFirst().toEncoded()), opened);
            QCOMPARE(page.f.client->lastToast(), QString());
        }
    }

    // A headline click opens the newurl of its own row.
    void headlineOpensItsNewsAddress()
    {
        Page page;
        page.news(u"1"_s, u"头条一"_s, u"https://news.example/one"_s);
        page.news(u"2"_s, u"头条二"_s, u"https://news.example/two"_s);
        NavigationScreen* s = page.load();
        s->show();
        QTest::mouseClick(s->headline(2), Qt::LeftButton, {}, QPoint(2, 2));
        QVERIFY(page.f.settle());
        QCOMPARE(page.f.fake.opened, QList<QUrl>{QUrl(u"https://news.example/two"_s)});

        // The row went away after the load: a toast, nothing opened.
        page.f.store().DeleteRows(u"news", u"id", u"1"_s);
        QTest::mouseClick(s->headline(1), Qt::LeftButton, {}, QPoint(2, 2));
        QVERIFY(page.f.settle());
        QCOMPARE(page.f.fake.opened.size(), 1);
        QVERIFY(page.f.client->lastToast().contains(u"头条一"_s));
    }

    void unreachableTablesLeaveHeadlinesEmptyAndClicksToast()
    {
        Page page;
        page.news(u"1"_s, u"头条一"_s);
        // Both tables are dropped behind the store's back after a news row was added, so load must
        // cope with tables that no longer exist.
        page.rawSql(u"DROP TABLE news"_s);
        page.rawSql(u"DROP TABLE daohang"_s);
        NavigationScreen* s = page.load();
        s->show();
        for (int k = 1; k <= 4; ++k)
            QCOMPARE(s->headline(k)->text(), QString());
        // With its table gone, a link click opens nothing but still leaves a toast.
        QTest::mouseClick(s->miniurl(5), Qt::LeftButton, {}, QPoint(2, 2));
        QVERIFY(page.f.settle());
        QVERIFY(page.f.fake.opened.isEmpty());
        QVERIFY(!page.f.client->lastToast().isEmpty());
    }

    void pointerFeedback()
    {
        Page page;
        page.news(u"1"_s, u"头条一"_s);
        NavigationScreen* s = page.load();
        s->show();
        // This blue is both the hover colour for links and the colour a headline returns to after
        // the background move.
        const QColor blue(0, 178, 238);

        sendEnter(s->miniurl(7));
        QCOMPARE(textColour(s->miniurl(7)), blue);
        // Only the entered link changes colour; its neighbour stays black.
        QCOMPARE(textColour(s->miniurl(8)), QColor(0, 0, 0));
        sendEnter(s->headline(1));
        QVERIFY(s->headline(1)->font().underline());
        sendEnter(s->urlname(7));
        QVERIFY(!s->urlbg()->isHidden());
        const QRect icon = twips(s->urlicon(7));
        // The highlight sits 165 twips left of the hovered site's icon, level with its top, and is
        // 1170 wide and 1530 tall.
        QCOMPARE(twips(s->urlbg()), QRect(icon.x() - 165, icon.y(), 1170, 1530));

        // The search button's look follows the pointer: entering gives MouseMove, a press gives
        // MouseDown, a release returns to MouseMove, and a move over the box gives Normal.
        sendEnter(s->searchbutton());
        QCOMPARE(s->searchButtonLook(), NavigationScreen::ButtonLook::MouseMove);
        QTest::mousePress(s->searchbutton(), Qt::LeftButton);
        QCOMPARE(s->searchButtonLook(), NavigationScreen::ButtonLook::MouseDown);
        QTest::mouseRelease(s->searchbutton(), Qt::LeftButton);
        QCOMPARE(s->searchButtonLook(), NavigationScreen::ButtonLook::MouseMove);
        sendMove(s->searchtextbox());
        QCOMPARE(s->searchButtonLook(), NavigationScreen::ButtonLook::Normal);

        // The background resets everything.
        sendEnter(s->searchbutton());
        sendEnter(s->urlicon(2));
        // One move over the background resets the button, the hovered link's colour, the
        // headline's underline and the site highlight.
        sendMove(s->bgimg());
        QCOMPARE(s->searchButtonLook(), NavigationScreen::ButtonLook::Normal);
        QCOMPARE(textColour(s->miniurl(7)), QColor(0, 0, 0));
        QVERIFY(!s->headline(1)->font().underline());
        QCOMPARE(textColour(s->headline(1)), blue);
        QVERIFY(s->urlbg()->isHidden());
    }

    void skinLinkColourSurvivesThePointer()
    {
        Page page;
        NavigationScreen* s = page.load();
        s->show();
        const QColor skin(200, 40, 40);
        // A skin colour set on the screen replaces the default on categories and site names.
        s->SetLinkColour(skin);
        QCOMPARE(textColour(s->category(3)), skin);
        QCOMPARE(textColour(s->urlname(0)), skin);

        sendEnter(s->miniurl(20));
        // The hover colour stays fixed whatever the skin, and leaving restores the skin colour
        // rather than the default black.
        QCOMPARE(textColour(s->miniurl(20)), QColor(0, 178, 238));
        sendMove(s->bgimg());
        QCOMPARE(textColour(s->miniurl(20)), skin);
        QCOMPARE(textColour(s->urlname(0)), skin);
    }
};

QTEST_MAIN(TestNavScreen)
#include "test_navscreen.moc"
