/*
 * Qt Test cases for the discovery screen, each built on a 1366 by 768 client fixture with Load
 * called first. They check that clicking an app shows a toast with its running number, that ten
 * boxes sit in rows of four at fixed twips positions, and that the stretched page background shows
 * through the boxes. Child controls are found by object name and ordered by position.
 */
#include "navigation/DiscoveryScreen.h"
#include "support/ClientFixture.h"
#include "ui/TwipsPlacement.h"

#include <QImage>
#include <QLabel>
#include <QTest>

using namespace Qt::StringLiterals;
using vela::DiscoveryScreen;
using vela::test::ClientFixture;

namespace {

QRect twips(const QWidget* w)
{
    return vela::TwipsGeometry(w);
}

// The controls called name in a box, in reading order (row by row, left to right).
QList<QLabel*> inReadingOrder(QWidget* box, const QString& name)
{
    QList<QLabel*> out = box->findChildren<QLabel*>(name, Qt::FindDirectChildrenOnly);
    // Sorts by top edge first and by left edge only on ties, so a box's apps come out as row one,
    // then row two.
    std::sort(out.begin(), out.end(), [](QLabel* a, QLabel* b) {
        const QRect ra = twips(a), rb = twips(b);
        return ra.y() != rb.y() ? ra.y() < rb.y() : ra.x() < rb.x();
    });
    return out;
}

} // namespace

class TestDiscovery final : public QObject
{
    Q_OBJECT
private slots:
    void clickReportsTheAppsNumber_data()
    {
        QTest::addColumn<int>("box");
        QTest::addColumn<int>("app");
        QTest::addColumn<QString>("part");
        QTest::addColumn<QString>("reported");
        // Apps are numbered across boxes at eight per box, so the number is (box − 1) × 8 + app;
        // for box 6, app 3 that is 5 × 8 + 3 = 43.
        QTest::newRow("first app of the first box") << 1 << 1 << u"boxappicon"_s << u"1"_s;
        QTest::newRow("its name says the same") << 1 << 1 << u"boxappname"_s << u"1"_s;
        QTest::newRow("last app of the first box") << 1 << 8 << u"boxappicon"_s << u"8"_s;
        QTest::newRow("second row of a box") << 1 << 5 << u"boxappname"_s << u"5"_s;
        QTest::newRow("second box goes on counting") << 2 << 1 << u"boxappicon"_s << u"9"_s;
        QTest::newRow("a box in the second row") << 6 << 3 << u"boxappname"_s << u"43"_s;
        QTest::newRow("last app of the last box") << 10 << 8 << u"boxappicon"_s << u"80"_s;
    }
    void clickReportsTheAppsNumber()
    {
        QFETCH(int, box);
        QFETCH(int, app);
        QFETCH(QString, part);
        QFETCH(QString, reported);
        ClientFixture f(1366, 768, 40);
        DiscoveryScreen page(*f.client);
        page.Load();
        page.show();

        const QList<QLabel*> parts = inReadingOrder(page.box(box), part);
        // Requiring exactly eight makes a missing or extra control fail here rather than a wrong
        // one being clicked.
        QCOMPARE(parts.size(), 8);
        // The app number is 1-based; the click lands three pixels in from the corner, so it stays
        // inside the label.
        QTest::mouseClick(parts.at(app - 1), Qt::LeftButton, {}, QPoint(3, 3));
        QCOMPARE(f.client->lastToast(), reported);
    }

    void boxesStandInRowsOfFour_data()
    {
        QTest::addColumn<int>("box");
        QTest::addColumn<QRect>("expected");
        // Columns step 4920 twips (4575 wide plus a 345 gap) and rows 7875 (7335 plus 540), so box
        // 10 sits at 960 + 4920 = 5880.
        QTest::newRow("1") << 1 << QRect(960, 960, 4575, 7335);
        QTest::newRow("4") << 4 << QRect(15720, 960, 4575, 7335);
        QTest::newRow("5 under 1") << 5 << QRect(960, 8835, 4575, 7335);
        QTest::newRow("8 under 4") << 8 << QRect(15720, 8835, 4575, 7335);
        // The third row starts below the bottom of most displays and is cut off.
        QTest::newRow("9") << 9 << QRect(960, 16710, 4575, 7335);
        QTest::newRow("10") << 10 << QRect(5880, 16710, 4575, 7335);
    }
    void boxesStandInRowsOfFour()
    {
        QFETCH(int, box);
        QFETCH(QRect, expected);
        ClientFixture f(1366, 768, 40);
        DiscoveryScreen page(*f.client);
        page.Load();
        QCOMPARE(twips(page.box(box)), expected);
        QVERIFY(page.box(11) == nullptr);
        // Without show() the page stays hidden, one page width to the right; 20490 by 11520 twips
        // is 1366 by 768 pixels at 15 twips per pixel.
        QCOMPARE(twips(&page), QRect(20490, 0, 20490, 11520));
        QVERIFY(page.isHidden());

        // Inside each box: the title, eight apps in two rows of four, six lines of text.
        QWidget* b = page.box(box);
        QCOMPARE(b->findChild<QLabel*>(u"boxtoplabel"_s)->text(), u"精选推荐"_s);
        const QList<QLabel*> icons = inReadingOrder(b, u"boxappicon"_s);
        QCOMPARE(twips(icons.at(0)), QRect(360, 1920, 705, 705));
        // Icons step 1020 twips across and 1200 down: the eighth is at 360 + 3 × 1020 = 3420, 1920
        // + 1200 = 3120.
        QCOMPARE(twips(icons.at(7)), QRect(3420, 3120, 705, 705));
        const QList<QLabel*> names = inReadingOrder(b, u"boxappname"_s);
        QCOMPARE(twips(names.at(4)).topLeft(), QPoint(240, 3840));
        const QList<QLabel*> texts = inReadingOrder(b, u"boxlabel3"_s);
        QCOMPARE(texts.size(), 6);
        QCOMPARE(twips(texts.at(5)).topLeft(), QPoint(1200, 6240));
        QCOMPARE(texts.at(5)->text(), u"测试测试测试测试"_s);
    }

    void boxesShowThePageBackgroundBehindThem()
    {
        ClientFixture f(1366, 768, 40);
        // A background whose every column differs, so a box showing the wrong part is seen.
        QImage stripes(683, 384, QImage::Format_RGB32);
        // Hue moves 3 degrees per column and value changes with the row, so nearby pixels differ
        // both ways.
        for (int x = 0; x < stripes.width(); ++x) {
            for (int y = 0; y < stripes.height(); ++y)
                stripes.setPixelColor(x, y, QColor::fromHsv((x * 3) % 360, 200, 120 + (y % 100)));
        }
        const QString file = f.root.file(u"stripes.png"_s);
        QVERIFY(stripes.save(file));

        DiscoveryScreen page(*f.client);
        page.Load();
        QVERIFY(page.SetBackgroundPicture(file));
        QVERIFY(!page.SetBackgroundPicture(f.root.file(u"missing.jpg"_s)));

        const QImage shown = page.grab().toImage();
        const QImage behind = page.stretchedBackground().toImage();
        // The 683 by 384 picture is stretched to twice its size.
        QCOMPARE(behind.size(), QSize(1366, 768));
        QVERIFY(!page.holdsBackgroundSource()); // the stretched copy is the only one
        // The strip of box 2 that its backing leaves uncovered (right edge, 4500 … 4575 twips).
        const QPoint spot = page.box(2)->geometry().topLeft() + QPoint(302, 200);
        // The spot is given in pixels: 302 × 15 = 4530 twips, inside the uncovered strip.
        QCOMPARE(shown.pixelColor(spot), behind.pixelColor(spot));
    }
};

QTEST_MAIN(TestDiscovery)
#include "test_discovery.moc"
