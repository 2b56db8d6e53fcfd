/*
 * Tests the skin centre and the way a chosen skin is applied. SkinWorld fills the store's skin
 * table and serves each skin's thumbnail, preview and screen pictures from a local web server.
 * Every one of those pictures is a flat colour worked out from the skin's pid, so sampling one
 * pixel of a shown or installed picture tells which skin it came from. The tests open the centre,
 * page through its groups, preview and apply skins, and then check three things: which URLs were
 * requested, which bytes landed in the installed picture files, and what colours the screens and
 * the app window took. Colour-number parsing and label readability are covered as data-driven
 * cases.
 */
#include "desktop/AppWindow.h"
#include "desktop/ScreenControls.h"
#include "desktop/ScreenWindow.h"
#include "navigation/NavBar.h"
#include "navigation/SkinCentre.h"
#include "shell/Switching.h"
#include "support/ClientFixture.h"
#include "test_net_server.h"
#include "ui/PictureButton.h"
#include "ui/TwipsPlacement.h"
#include "values/SkinPictures.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;
using vela::Client;
using vela::SkinCentre;
using vela::test::ClientFixture;
using vela::test::LocalWebServer;

namespace {

// Encodes a 64×36 image filled with one colour in the given Qt image format. The tests compare
// served or installed files byte for byte against a fresh call with the same colour and format.
QByteArray pictureBytes(QColor colour, const char* format)
{
    QImage image(64, 36, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// The colour a skin's pictures are filled with: each skin its own, told apart by the pid.
QColor skinColour(int pid)
{
    // The hue steps by 37 degrees per pid, wrapping at 360: pid 1 gives 37, pid 10 gives 10, pid
    // 17 gives 269 and pid 19 gives 343. Because 37 and 360 share no factor, pids 1 to 19 all get
    // different hues. Saturation and value stay fixed.
    return QColor::fromHsv((pid * 37) % 360, 200, 220);
}

bool near(QColor a, QColor b)
{
    // Each channel may differ by up to 7 levels either way. This lets a flat colour that went
    // through lossy JPEG encoding still match the colour it was filled with.
    return std::abs(a.red() - b.red()) < 8 && std::abs(a.green() - b.green()) < 8 &&
           std::abs(a.blue() - b.blue()) < 8;
}

QColor centreOf(const QPixmap& picture)
{
    const QImage image = picture.toImage();
    // Samples one pixel in the middle of the picture. For a single-colour picture this is enough
    // to identify the skin.
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

// Text of that colour stands out from that background.
bool readable(QColor text, QColor background)
{
    // qGray is Qt's weighted grey level from 0 to 255, and readable needs a gap of at least 96.
    // Worked examples: white (255) on QColor(20,40,70) (grey 37) passes; red (grey 87) on
    // QColor(240,240,235) (grey 239) passes with a gap of 152; QColor(30,30,30) on grey 37 fails
    // with a gap of 7.
    return std::abs(qGray(text.rgb()) - qGray(background.rgb())) >= 96;
}

QColor labelColour(const QLabel* label)
{
    // The app window colours its labels with style sheets; the palette the style gives follows them.
    label->ensurePolished();
    return label->palette().color(QPalette::WindowText);
}

// A client on a fresh install whose [skin] table holds the skins given, all served by a local web
// server: group 1 with 16 skins (pids 1–16), group 2 with 3 (pids 17–19).
struct SkinWorld
{
    ClientFixture f{1366, 768, 40};
    LocalWebServer web;

    // groupCount is written as zongzushu in the nubo row and may be larger than the number of
    // groups that have rows. SkinWorld(3) declares a third group that holds no skins at all.
    SkinWorld(int groupCount = 2)
    {
        f.store().DeleteAllRows(u"skin");
        f.store().UpdateFields(u"nubo", u"id", u"00000"_s, {{u"zongzushu"_s, groupCount}});
        for (int pid = 1; pid <= 16; ++pid)
            addSkin(pid, 1, 15);
        for (int pid = 17; pid <= 19; ++pid)
            addSkin(pid, 2, 2);
    }

    // Builds paths such as "/skins/19/preview.png". The same path both registers a response and
    // counts requests, so the tests must build it the same way both times.
    QByteArray path(int pid, const QString& name) const
    {
        return "/skins/" + QByteArray::number(pid) + '/' + name.toLatin1();
    }

    // Each URL the row names is served with status 200 and a picture in the pid's colour. Screen
    // pictures are JPEGs named after their field with ".jpg". All six text-colour fields get ziti,
    // whose default "255" is red, as colourNumbers shows.
    void addSkin(int pid, int group, int picshu, const QString& ziti = u"255"_s)
    {
        vela::FieldValues row{{u"pid"_s, QString::number(pid)},
                              {u"zushu"_s, QString::number(group)},
                              {u"picshu"_s, QString::number(picshu)},
                              {u"minipic"_s, web.url(path(pid, u"mini.png"_s))},
                              {u"yulanpic"_s, web.url(path(pid, u"preview.png"_s))}};
        web.serve(path(pid, u"mini.png"_s), {200, pictureBytes(skinColour(pid), "PNG")});
        web.serve(path(pid, u"preview.png"_s), {200, pictureBytes(skinColour(pid), "PNG")});
        for (const char16_t* name : vela::skin::ScreenPictures) {
            const QString field = QString::fromUtf16(name);
            // Each field listed in ScreenPictures is stored as a column whose value is that
            // picture's URL.
            row << qMakePair(field, QVariant(web.url(path(pid, field + u".jpg"_s))));
            web.serve(path(pid, field + u".jpg"_s), {200, pictureBytes(skinColour(pid), "JPEG")});
        }
        for (const QString& field :
             {u"ziti1"_s, u"ziti2"_s, u"ziti3"_s, u"ziti4"_s, u"ziti5"_s, u"daohangziti"_s})
            row << qMakePair(field, QVariant(ziti));
        f.store().InsertRow(u"skin", row);
    }

    // Counts how often the local server was asked for a path. The tests use it to tell a fresh
    // download from a kept copy.
    int requests(const QByteArray& path) const { return int(web.requested.count(path)); }

    // Returns an empty array when the installed file cannot be opened. Any encoded picture
    // compares unequal to that, so a missing file fails the comparison.
    QByteArray installed(int i) const
    {
        QFile file(f.root.file(vela::skin::InstalledPictureFile(i)));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // A first skin as an installation brings it.
    void installFirstSkin()
    {
        // Writes a dark blue JPEG to every installed picture slot, giving the apply tests an old
        // skin to compare against. The directory is created first, because the file opens fail
        // without it. A failed QVERIFY here returns only from this helper, not from the test that
        // called it.
        QDir().mkpath(f.root.file(u"res/pic/skin/main"_s));
        for (int i = 0; i < int(vela::skin::ScreenPictures.size()); ++i) {
            QFile file(f.root.file(vela::skin::InstalledPictureFile(i)));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(pictureBytes(Qt::darkBlue, "JPEG"));
        }
    }

    // The skin centre as the bar's T-shirt opens it, its first downloads done.
    SkinCentre* open()
    {
        SkinCentre* centre = f.shell->ShowSkinCentre();
        // Waits up to 20 s for busy() to clear. On timeout it only warns and still returns the
        // centre, so the calling test's own checks report the failure.
        if (!QTest::qWaitFor([centre] { return !centre->busy(); }, 20000))
            qWarning("the skin centre's first downloads never ended");
        return centre;
    }
};

QList<int> shownPids(SkinCentre* centre)
{
    QList<int> pids;
    // Each thumbnail label is named "pic" and ends its accessible name with the pid; a last word
    // that is not a number reads as 0. Sorting the result makes the list independent of the order
    // of the child widgets.
    for (QLabel* pic : centre->thumbnailArea()->findChildren<QLabel*>(u"pic"_s))
        pids << pic->accessibleName().section(u' ', -1).toInt();
    std::sort(pids.begin(), pids.end());
    return pids;
}

QList<int> range(int from, int to)
{
    QList<int> list;
    // Includes both ends: range(17, 19) is {17, 18, 19}. When from is greater than to, the list is
    // empty.
    for (int i = from; i <= to; ++i)
        list << i;
    return list;
}

} // namespace

class TestSkins final : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { vela::test::QuietOffscreenWarnings(); }

    // In the expected colours, red is the number's low byte, green the middle byte and blue the
    // high byte. For example, 32767 is 0x7FFF, giving red 255, green 127 and blue 0, and 10336 is
    // 40 × 256 + 96, giving red 96 and green 40. ColourNumber trims and rounds text, keeps leading
    // digits, and gives 0 for text that is not a number, for negative values and for values above
    // 16777215.
    void colourNumbers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("number");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("0 is black") << u"0"_s << 0 << QColor(0, 0, 0);
        QTest::newRow("red is the low byte") << u"255"_s << 255 << QColor(255, 0, 0);
        QTest::newRow("the 16-bit top") << u"32767"_s << 32767 << QColor(255, 127, 0);
        QTest::newRow("beyond 16 bits, held whole") << u"16777215"_s << 16777215 << QColor(255, 255, 255);
        QTest::newRow("blue is the high byte") << u"16711680"_s << 16711680 << QColor(0, 0, 255);
        QTest::newRow("trimmed and rounded") << u" 10336.4"_s << 10336 << QColor(96, 40, 0);
        QTest::newRow("digits before other text") << u"12abc"_s << 12 << QColor(12, 0, 0);
        QTest::newRow("not a number") << u"abc"_s << 0 << QColor(0, 0, 0);
        QTest::newRow("negative: no colour") << u"-1"_s << 0 << QColor(0, 0, 0);
        QTest::newRow("past 24 bits: no colour") << u"16777216"_s << 0 << QColor(0, 0, 0);
    }
    void colourNumbers()
    {
        QFETCH(QString, text);
        QFETCH(int, number);
        QFETCH(QColor, colour);
        // Each step is checked on its own: the parse against the row's number, and the conversion
        // against the row's colour.
        QCOMPARE(SkinCentre::ColourNumber(text), number);
        QCOMPARE(Client::ColourFromNumber(number), colour);
    }

    void theBarsTShirtOpensOneCentreAtATime()
    {
        SkinWorld w;
        vela::NavBar* bar = w.f.shell->navbar();
        QTest::mouseClick(bar->skinIcon, Qt::LeftButton);
        SkinCentre* centre = w.f.shell->skinCentre();
        QVERIFY(centre);
        QVERIFY(centre->isVisible());
        QCOMPARE(centre->objectName(), u"huanfuform"_s);
        // The centre's size, measured in twips, must equal SkinCentre::Width by
        // SkinCentre::Height.
        QCOMPARE(vela::TwipsGeometry(centre).size(), QSize(SkinCentre::Width, SkinCentre::Height));
        // The first downloads must finish before the second click, so that the click meets a
        // settled centre rather than a loading one.
        QTRY_VERIFY(!centre->busy());
        QTest::mouseClick(bar->skinIcon, Qt::LeftButton);
        QCOMPARE(w.f.shell->skinCentre(), centre);

        // Closing destroys it; the next opening starts again at group 1 and fetches the thumbnails again.
        centre->NextGroup();
        QTRY_VERIFY(!centre->busy());
        QCOMPARE(centre->group(), 2);
        QTest::mouseClick(centre->closeButton(), Qt::LeftButton);
        QTRY_VERIFY(!w.f.shell->skinCentre());
        SkinCentre* again = w.open();
        QCOMPARE(again->group(), 1);
        // Two requests for pid 1's thumbnail: one from the first opening and one from the reopened
        // centre. Visiting group 2 in between fetched only pids 17 to 19.
        QCOMPARE(w.requests(w.path(1, u"mini.png"_s)), 2);
    }

    void groupsPageAndWrapAround()
    {
        // Three groups are declared but only two hold skins, which sets up the empty-group case
        // further down.
        SkinWorld w(3);
        SkinCentre* centre = w.open();
        QCOMPARE(centre->groupCount(), 3);
        QCOMPARE(centre->group(), 1);
        QCOMPARE(shownPids(centre), range(1, 16));
        // Four columns, rows 1440 apart, every thumbnail with its downloaded picture.
        for (int i : {0, 1, 3, 4, 15}) {
            QLabel* pic = centre->thumbnail(i);
            // Thumbnail i sits in column i % 4 and row i / 4, with columns 2520 twips apart and
            // rows 1440 apart. For example, i = 4 lands at (0, 1440) and i = 15 at (7560, 4320);
            // every thumbnail is 2280 by 1200.
            QCOMPARE(vela::TwipsGeometry(pic), QRect((i % 4) * 2520, (i / 4) * 1440, 2280, 1200));
            // Group 1 holds pids 1 to 16 in order, so thumbnail i shows pid i + 1's colour.
            QVERIFY(near(centreOf(pic->pixmap()), skinColour(i + 1)));
        }
        QVERIFY(QFile::exists(w.f.root.file(u"res/pic/skin/16/1.png"_s)));

        // From the full group to the smaller one: nothing of the first is left behind.
        QTest::mouseClick(centre->nextGroupLink(), Qt::LeftButton);
        QTRY_VERIFY(!centre->busy());
        QCOMPARE(centre->group(), 2);
        QCOMPARE(shownPids(centre), range(17, 19));
        // A count of exactly 3 shows that none of group 1's sixteen labels survived the change of
        // group.
        QCOMPARE(centre->thumbnailCount(), 3);

        // Group 3 has no rows: a toast, and the window stays as it was.
        centre->NextGroup();
        // The toast arrives asynchronously, so the test waits for it and checks only the start of
        // its text.
        QTRY_VERIFY(w.f.client->lastToast().startsWith(u"3021 "_s));
        QCOMPARE(centre->group(), 2);
        QCOMPARE(shownPids(centre), range(17, 19));

        // With two groups, the last wraps to the first, whose thumbnails are fetched again.
        w.f.store().UpdateFields(u"nubo", u"id", u"00000"_s, {{u"zongzushu"_s, 2}});
        centre->close();
        QTRY_VERIFY(!w.f.shell->skinCentre());
        SkinCentre* two = w.open();
        two->NextGroup();
        QTRY_VERIFY(!two->busy());
        two->NextGroup();
        QTRY_VERIFY(!two->busy());
        QCOMPARE(two->group(), 1);
        QCOMPARE(shownPids(two), range(1, 16));
        // Pid 5 is fetched three times: on the first centre's group 1, on the second centre's
        // opening and after the wrap. Pid 18 is fetched twice, once per visit to group 2.
        QCOMPARE(w.requests(w.path(5, u"mini.png"_s)), 3);
        QCOMPARE(w.requests(w.path(18, u"mini.png"_s)), 2);
    }

    void previewIsFetchedOnceAndAppliedByItsPid()
    {
        SkinWorld w;
        w.installFirstSkin();
        SkinCentre* centre = w.open();
        centre->NextGroup();
        QTRY_VERIFY(!centre->busy());

        // The third skin of group 2 is skin 19.
        QTest::mouseClick(centre->thumbnail(2), Qt::LeftButton);
        QTRY_VERIFY(centre->previewing());
        // selected() counts from 1 within the group, so thumbnail index 2 reads as 3. Group 2's
        // third skin is pid 19.
        QCOMPARE(centre->selected(), 3);
        QTRY_VERIFY(centre->applyPreviewButton()->isVisible());
        QVERIFY(centre->backToBrowsingButton()->isVisible());
        QVERIFY(!centre->thumbnailArea()->isVisible());
        QVERIFY(!centre->nextGroupLink()->isVisible());
        QVERIFY(near(centreOf(centre->previewPicture()->pixmap()), skinColour(19)));

        QTest::mouseClick(centre->backToBrowsingButton(), Qt::LeftButton);
        QVERIFY(!centre->previewing());
        QVERIFY(centre->thumbnailArea()->isVisible());
        QVERIFY(!centre->applyPreviewButton()->isVisible());
        // Preview takes the same zero-based index as thumbnail(). The preview shows at once and
        // the request count stays at 1, which proves the kept picture was reused.
        centre->Preview(2);
        QVERIFY(centre->applyPreviewButton()->isVisible()); // the kept preview shows at once
        QCOMPARE(w.requests(w.path(19, u"preview.png"_s)), 1);

        QTest::mouseClick(centre->applyPreviewButton(), Qt::LeftButton);
        QVERIFY(!centre->previewing());
        QTRY_COMPARE(w.f.client->lastToast(), u"换肤成功！"_s);
        for (int i = 0; i < int(vela::skin::ScreenPictures.size()); ++i) {
            const QString field = QString::fromUtf16(vela::skin::ScreenPictures[size_t(i)]);
            // Every screen picture of pid 19 is downloaded exactly once, and each installed slot
            // ends up holding the served JPEG's exact bytes.
            QCOMPARE(w.requests(w.path(19, field + u".jpg"_s)), 1);
            QCOMPARE(w.installed(i), pictureBytes(skinColour(19), "JPEG"));
        }
        // Once the apply has finished, no directory matching incoming-* may be left under
        // res/pic/skin.
        QVERIFY(QDir(w.f.root.file(u"res/pic/skin"_s)).entryList({u"incoming-*"_s}, QDir::Dirs).isEmpty());
    }

    void oneMissingPictureKeepsTheOldSkin_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("not found") << 404 << QByteArray("not here");
        QTest::newRow("an answer that is no picture") << 200 << QByteArray("<html>maintenance</html>");
        // Each passes a look at its header; only decoding it whole shows it is broken.
        const QByteArray jpeg = pictureBytes(skinColour(3), "JPEG");
        QTest::newRow("a JPEG cut short") << 200 << jpeg.left(jpeg.size() / 2);
        QByteArray corrupt = jpeg;
        // Overwrites every seventh byte with 0xFF, starting a third of the way in. It stops two
        // bytes short of the end, so the JPEG end marker stays intact and the file still looks
        // complete.
        for (qsizetype i = corrupt.size() / 3; i < corrupt.size() - 2; i += 7)
            corrupt[i] = char(0xFF);
        QTest::newRow("a corrupt JPEG") << 200 << corrupt;
        const QByteArray png = pictureBytes(skinColour(3), "PNG");
        // Drops the last 20 bytes, which removes the end of the PNG stream.
        QTest::newRow("a PNG cut short") << 200 << png.left(png.size() - 20);
    }
    void oneMissingPictureKeepsTheOldSkin()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        SkinWorld w;
        w.installFirstSkin();
        // Registers the row's status and body for the same path that the constructor served
        // normally.
        w.web.serve(w.path(3, u"pic4.jpg"_s), {status, body});
        // installFirstSkin wrote the same bytes to every slot, so each slot is compared with slot
        // 0's contents.
        const QByteArray before = w.installed(0);
        const auto coloursBefore = w.f.client->skinColours();
        const QColor textBefore = w.f.client->skinTextColour();

        SkinCentre* centre = w.open();
        QSignalSpy applied(centre, &SkinCentre::skinApplied);
        centre->ApplySkin(3);
        // ApplySkin marks the centre busy before it returns, and the busy sign is already visible
        // while the downloads are still pending.
        QVERIFY(centre->busy());
        QVERIFY(centre->busySign()->isVisible());
        QTRY_VERIFY(!centre->busy());
        // A failed apply leaves no trace: the failure toast is shown, no skinApplied signal fires,
        // the installed files, colour table and text colour are unchanged, and no incoming
        // directory is left behind.
        QCOMPARE(w.f.client->lastToast(), SkinCentre::ApplyFailedText());
        QCOMPARE(applied.count(), 0);
        for (int i = 0; i < int(vela::skin::ScreenPictures.size()); ++i)
            QCOMPARE(w.installed(i), before);
        QCOMPARE(w.f.client->skinColours(), coloursBefore);
        QCOMPARE(w.f.client->skinTextColour(), textBefore);
        QVERIFY(QDir(w.f.root.file(u"res/pic/skin"_s)).entryList({u"incoming-*"_s}, QDir::Dirs).isEmpty());
    }

    void appWindowTextReadsOnEverySkin_data()
    {
        // The expected answers follow from readable(). White on the light picture (grey 239) has a
        // gap of only 16, so the labels drop it. White on the dark picture (grey 37) has a gap of
        // 218, so they keep it. Red (grey 87) on the light picture has a gap of 152 and is kept.
        // QColor(30,30,30) on the dark picture has a gap of 7 and is dropped.
        QTest::addColumn<QColor>("picture");
        QTest::addColumn<QColor>("skin");
        QTest::addColumn<bool>("takesTheSkinColour");
        // The colour a run starts with is white: a light skin from an earlier run must not hide it.
        QTest::newRow("white on a light skin") << QColor(240, 240, 235) << QColor(Qt::white) << false;
        QTest::newRow("white on a dark skin") << QColor(20, 40, 70) << QColor(Qt::white) << true;
        QTest::newRow("red on a light skin") << QColor(240, 240, 235) << QColor(255, 0, 0) << true;
        QTest::newRow("dark on a dark skin") << QColor(20, 40, 70) << QColor(30, 30, 30) << false;
    }
    void appWindowTextReadsOnEverySkin()
    {
        QFETCH(QColor, picture);
        QFETCH(QColor, skin);
        QFETCH(bool, takesTheSkinColour);
        SkinWorld w;
        QDir().mkpath(w.f.root.file(u"res/pic/skin/main"_s));
        // The background file and the text colour are both set before the AppWindow is built,
        // because the window reads them when it is constructed.
        QFile file(w.f.root.file(vela::skin::ScreenBackgroundFile(1)));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(pictureBytes(picture, "JPEG"));
        file.close();
        w.f.client->setSkinTextColour(skin);
        vela::AppWindow app(*w.f.client, {});
        for (QLabel* label : {app.appname(), app.safetyNotice(), app.refreshCommand(), app.shareCommand()}) {
            QVERIFY2(readable(labelColour(label), picture), qPrintable(label->objectName()));
            // takesTheSkinColour says whether each label shows the skin's colour itself or some
            // other colour that passed the readability check.
            QCOMPARE(labelColour(label) == skin, takesTheSkinColour);
        }
    }

    void applyingRepaintsTheViewAndTheAppWindows()
    {
        SkinWorld w;
        w.installFirstSkin();
        // Skin 17 colours every screen's names red; skin 18 has 0 for them all.
        w.f.store().UpdateFields(u"skin", u"pid", u"18"_s,
                                 {{u"ziti1"_s, u"0"_s}, {u"ziti2"_s, u"0"_s}, {u"daohangziti"_s, u"0"_s}});
        Client& client = *w.f.client;
        client.CurrentView = vela::view::Desktop;
        client.setCurrentScreen(1);
        vela::ScreenWindow* main = w.f.shell->screen(1);
        main->show();
        vela::AppWindow app(client, {});
        app.show();

        SkinCentre* centre = w.open();
        centre->ApplySkin(17);
        QTRY_COMPARE(client.lastToast(), u"换肤成功！"_s);
        // Colour 255 parses to red, as the colourNumbers test shows.
        QCOMPARE(client.skinColours()[1], 255);
        QCOMPARE(client.skinColours()[size_t(Client::SkinNavigationColour)], 255);
        QVERIFY(near(centreOf(main->bgimg()->pixmap()), skinColour(17)));
        QCOMPARE(main->appname(0)->textColour(), QColor(255, 0, 0));
        QVERIFY(near(centreOf(app.bgimg()->pixmap()), skinColour(17)));
        // The skin's red would not stand out from its purple picture: the labels take white.
        for (QLabel* label : {app.appname(), app.safetyNotice(), app.refreshCommand(), app.shareCommand()})
            QVERIFY(readable(labelColour(label), skinColour(17)));

        // Screen 2 takes its picture and its colour when it is switched to.
        vela::SwitchToScreen(*w.f.shell, 2);
        vela::ScreenWindow* second = w.f.shell->screen(2);
        QVERIFY(near(centreOf(second->bgimg()->pixmap()), skinColour(17)));
        QCOMPARE(second->appname(0)->textColour(), QColor(255, 0, 0));

        // A colour of 0 leaves the screen's names as they are; the app window's labels turn black.
        client.setCurrentScreen(1);
        vela::SwitchToScreen(*w.f.shell, 1);
        centre->ApplySkin(18);
        // The test waits on the background rather than on the toast, because lastToast already
        // holds the same success text from skin 17 and would pass immediately.
        QTRY_VERIFY(near(centreOf(main->bgimg()->pixmap()), skinColour(18)));
        QCOMPARE(client.skinColours()[1], 0);
        // Skin 18's 0 leaves the screen names alone, so they keep the red that skin 17 gave them.
        QCOMPARE(main->appname(0)->textColour(), QColor(255, 0, 0));
        QCOMPARE(client.skinTextColour(), QColor(0, 0, 0));
        for (QLabel* label : {app.appname(), app.safetyNotice(), app.refreshCommand(), app.shareCommand()})
            QCOMPARE(labelColour(label), QColor(0, 0, 0));
    }
};

QTEST_MAIN(TestSkins)
#include "test_skins.moc"
