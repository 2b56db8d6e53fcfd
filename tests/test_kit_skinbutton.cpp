/*
 * Checks the skin that vela::SkinButton puts on push buttons, and the DragWindow helper. The skin
 * draws from one shared 9×84 image whose looks for normal, hover, pressed and disabled start at
 * rows 0, 21, 42 and 63. That image lives only while some button holds it. Each button cross-fades
 * between looks on one timer, whose steps the tests call directly through fadeStep. Skinning also
 * sets a mask that cuts the corner pixels, and it rebuilds the look images when the button is
 * resized. DragWindow moves a frameless window with the mouse until the button is released, and
 * refuses a maximised window.
 */
#include "kit/DragWindow.h"
#include "kit/SkinButton.h"
#include "support/Fixtures.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The darkest pixel of an image's middle band, where the caption is drawn.
QColor DarkestCaptionPixel(const QImage& image)
{
    // Starts from white so that any darker pixel replaces it.
    QColor darkest = Qt::white;
    // A 4-pixel border is skipped so that the outline and rim colours are not counted as caption.
    for (int y = 4; y < image.height() - 4; ++y) {
        for (int x = 4; x < image.width() - 4; ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.lightness() < darkest.lightness())
                darkest = c;
        }
    }
    return darkest;
}

void Hover(QPushButton& button)
{
    // An enter event sent straight to the button makes it see the pointer without moving the real
    // cursor.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), button.mapToGlobal(QPointF(5, 5)));
    QApplication::sendEvent(&button, &enter);
}

} // namespace

class TestKitSkinButton final : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { vela::test::QuietOffscreenWarnings(); }

    void skinImageKeepsItsTellingColours_data()
    {
        QTest::addColumn<QPoint>("pixel");
        QTest::addColumn<QColor>("colour");
        // Points in the 9-pixel-wide strip; the y offsets of 21, 42 and 63 select the hover,
        // pressed and disabled looks.
        QTest::newRow("normal corner") << QPoint(0, 0) << QColor(120, 186, 230);
        QTest::newRow("normal corner, 2nd") << QPoint(1, 0) << QColor(107, 179, 227);
        QTest::newRow("normal corner, 3rd") << QPoint(2, 0) << QColor(44, 151, 216);
        QTest::newRow("normal top edge") << QPoint(4, 0) << QColor(27, 143, 213);
        QTest::newRow("normal corner mirrored") << QPoint(8, 0) << QColor(120, 186, 230);
        QTest::newRow("normal face top") << QPoint(4, 1) << QColor(255, 255, 255);
        QTest::newRow("normal face row 17") << QPoint(4, 17) << QColor(177, 208, 234);
        QTest::newRow("hover outline") << QPoint(0, 21 + 10) << QColor(27, 143, 213);
        QTest::newRow("hover rim") << QPoint(1, 21 + 10) << QColor(71, 195, 252);
        QTest::newRow("hover centre top") << QPoint(4, 21 + 2) << QColor(223, 242, 252);
        QTest::newRow("hover centre bottom") << QPoint(4, 21 + 18) << QColor(153, 210, 243);
        QTest::newRow("pressed rim") << QPoint(7, 42 + 10) << QColor(71, 195, 252);
        QTest::newRow("pressed darker at top") << QPoint(4, 42 + 2) << QColor(153, 210, 243);
        QTest::newRow("disabled outline") << QPoint(4, 63) << QColor(191, 191, 191);
        QTest::newRow("disabled face row 17") << QPoint(4, 63 + 17) << QColor(217, 217, 217);
    }
    void skinImageKeepsItsTellingColours()
    {
        QFETCH(QPoint, pixel);
        QFETCH(QColor, colour);
        const auto skin = vela::SkinImage();
        QCOMPARE(skin->size(), QSize(9, 84));
        QCOMPARE(skin->pixelColor(pixel), colour);
    }

    void skinningTwiceChangesNothing()
    {
        QWidget form;
        auto* button = new QPushButton(u"登录"_s, &form);
        button->resize(121, 33);
        form.show();
        vela::ButtonSkin* skin = vela::SkinButton(button);
        QVERIFY(skin);
        // cacheKey changes when an image is regenerated, so an equal key after the second
        // SkinButton shows that the look was not rebuilt.
        const qint64 look0 = skin->lookImage(0).cacheKey();
        const QRegion outline = button->mask();
        // The mask cuts the top-left corner pixel.
        QVERIFY(!outline.contains(QPoint(0, 0)));

        QCOMPARE(vela::SkinButton(button), skin);
        QCOMPARE(button->findChildren<vela::ButtonSkin*>().size(), 1);
        // There is still one skin object and one fade timer, because a second SkinButton returns
        // the existing skin.
        QCOMPARE(button->findChildren<QTimer*>().size(), 1);
        QCOMPARE(skin->lookImage(0).cacheKey(), look0);
        QCOMPARE(button->mask(), outline);

        // Only push buttons are skinned.
        auto* label = new QLabel(u"说明"_s, &form);
        // SkinButton returns null for a widget that is not a push button, and adds no children to
        // it.
        QVERIFY(!vela::SkinButton(label));
        QVERIFY(label->children().isEmpty());

        vela::UnskinButton(button);
        QVERIFY(!vela::ButtonSkin::of(button));
        // Unskinning removes the skin and clears the mask.
        QVERIFY(button->mask().isEmpty());
    }

    void theSkinImageLivesWhileAButtonWearsIt()
    {
        auto* first = new QPushButton(u"一"_s);
        auto* second = new QPushButton(u"二"_s);
        vela::SkinButton(first);
        vela::SkinButton(second);
        // The weak_ptr adds no count, and the temporary from SkinImage() is gone by the next line,
        // so the two references belong to the two buttons' skins.
        std::weak_ptr<const QImage> image = vela::SkinImage();
        QCOMPARE(image.use_count(), 2);
        delete first;
        QCOMPARE(image.use_count(), 1);
        delete second;
        // With no button left, nothing holds the image and it is freed.
        QVERIFY(image.expired());
        // The next button builds it again.
        auto third = std::make_unique<QPushButton>(u"三"_s);
        vela::SkinButton(third.get());
        // Pixel (4, 0) is the normal look's top edge, so the rebuilt image has the same colours.
        QCOMPARE(vela::SkinImage()->pixelColor(4, 0), QColor(27, 143, 213));
    }

    void pressDuringTheHoverFadeTakesOverTheRunningFade()
    {
        QWidget form;
        auto* button = new QPushButton(u"注册"_s, &form);
        button->setGeometry(10, 10, 121, 33);
        form.show();
        vela::ButtonSkin* skin = vela::SkinButton(button);
        QCOMPARE(skin->look(), 0);
        QVERIFY(!skin->fadeRunning());

        Hover(*button);
        QCOMPARE(skin->look(), 1);
        // Hovering starts the fade at level 70, and each fadeStep adds 3, so five steps give 85.
        QCOMPARE(skin->alphaLevel(), 70);
        QVERIFY(skin->fadeRunning());
        for (int i = 0; i < 5; ++i)
            skin->fadeStep();
        QCOMPARE(skin->alphaLevel(), 85);

        QTest::mousePress(button, Qt::LeftButton, {}, QPoint(20, 15));
        QCOMPARE(skin->look(), 2);
        // The press restarts the fade from level 10 toward the pressed look.
        QCOMPARE(skin->alphaLevel(), 10);
        QVERIFY(skin->fadeRunning());
        // Still one timer on the button: the press took over the running fade instead of starting
        // a second one.
        QCOMPARE(button->findChildren<QTimer*>().size(), 1);

        // (256 − 10) / 3 steps later the pressed look shows fully and the fade has stopped.
        for (int i = 0; i < 81; ++i)
            skin->fadeStep();
        // After 81 steps the level is 10 + 243 = 253, still short of 256.
        QVERIFY(skin->fadeRunning());
        skin->fadeStep();
        QVERIFY(!skin->fadeRunning());
        // A finished fade reports level 0 and shows the target look on its own.
        QCOMPARE(skin->alphaLevel(), 0);
        QCOMPARE(skin->shown(), skin->lookImage(2));

        QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(20, 15));
        // The release goes back to the normal look from level 0, and the pointer is no longer
        // counted as over the button.
        QCOMPARE(skin->look(), 0);
        QCOMPARE(skin->alphaLevel(), 0);
        QVERIFY(!skin->pointerOver());
        QVERIFY(skin->fadeRunning());
        // The first step of a fade from level 0 changes nothing that shows.
        skin->fadeStep();
        QCOMPARE(skin->shown(), skin->lookImage(2));
    }

    void spaceKeyPressesFromLevel50()
    {
        QWidget form;
        auto* button = new QPushButton(u"兑换"_s, &form);
        button->resize(100, 30);
        form.show();
        vela::ButtonSkin* skin = vela::SkinButton(button);
        QTest::keyPress(button, Qt::Key_Space);
        QCOMPARE(skin->look(), 2);
        // A keyboard press starts the pressed fade at level 50, not at 10 as a mouse press does.
        QCOMPARE(skin->alphaLevel(), 50);
        QTest::keyRelease(button, Qt::Key_Space);
        QCOMPARE(skin->look(), 0);
        QCOMPARE(skin->alphaLevel(), 0);
    }

    void disabledShowsTheGreyLookAtOnce()
    {
        QWidget form;
        auto* button = new QPushButton(u"我知道了"_s, &form);
        button->resize(121, 33);
        form.show();
        vela::ButtonSkin* skin = vela::SkinButton(button);
        Hover(*button);
        QVERIFY(skin->fadeRunning());

        button->setEnabled(false);
        QCOMPARE(skin->look(), 3);
        // Disabling stops any running fade and shows the grey look at once.
        QVERIFY(!skin->fadeRunning());
        QCOMPARE(skin->shown(), skin->lookImage(3));
        const QColor grey = DarkestCaptionPixel(skin->lookImage(3));
        // The grey caption is neutral, with red, green and blue equal, and lies between 120 and
        // 140. The normal look's caption is far darker.
        QCOMPARE(grey.red(), grey.green());
        QCOMPARE(grey.green(), grey.blue());
        QVERIFY2(grey.red() >= 120 && grey.red() <= 140, qPrintable(grey.name()));
        QVERIFY(DarkestCaptionPixel(skin->lookImage(0)).lightness() < 60);

        // A disabled button does not react to the pointer.
        Hover(*button);
        QCOMPARE(skin->look(), 3);

        button->setEnabled(true);
        // Re-enabling shows the normal look directly, with no fade.
        QCOMPARE(skin->look(), 0);
        QCOMPARE(skin->shown(), skin->lookImage(0));

        // A button disabled before it is skinned starts grey.
        auto* other = new QPushButton(u"删除"_s, &form);
        other->resize(80, 30);
        other->setEnabled(false);
        // SkinButton reads the enabled state at the moment it skins the button.
        QCOMPARE(vela::SkinButton(other)->look(), 3);
    }

    void resizedButtonKeepsItsOutlineAndFace_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("wider") << QSize(200, 33);
        QTest::newRow("taller") << QSize(121, 60);
        QTest::newRow("small") << QSize(20, 14);
    }
    void resizedButtonKeepsItsOutlineAndFace()
    {
        QFETCH(QSize, size);
        QWidget form;
        auto* button = new QPushButton(u"切换账号"_s, &form);
        button->resize(121, 33);
        form.show();
        vela::ButtonSkin* skin = vela::SkinButton(button);
        button->resize(size);

        const QRegion outline = button->mask();
        // The mask spans the whole new size except its four corner pixels.
        QCOMPARE(outline.boundingRect(), QRect(QPoint(0, 0), size));
        const int r = size.width() - 1;
        const int b = size.height() - 1;
        for (const QPoint& corner : {QPoint(0, 0), QPoint(r, 0), QPoint(0, b), QPoint(r, b)})
            QVERIFY(!outline.contains(corner));
        // The pixels next to the corners stay in the mask, so only one pixel is cut at each
        // corner.
        QVERIFY(outline.contains(QPoint(1, 0)));
        QVERIFY(outline.contains(QPoint(r, b - 1)));

        // The normal look is rebuilt at the new size.
        const QImage face = skin->lookImage(0);
        QCOMPARE(face.size(), size);
        QCOMPARE(skin->shown().size(), size);
        // The edges stretch: outline colour along the middle of every side.
        const QColor outlineColour(27, 143, 213);
        // Halfway along each side the colour is the strip's outline colour, so the image's edges
        // are stretched to the new size.
        QCOMPARE(face.pixelColor(r / 2, 0), outlineColour);
        QCOMPARE(face.pixelColor(r / 2, b), outlineColour);
        QCOMPARE(face.pixelColor(0, b / 2), outlineColour);
        QCOMPARE(face.pixelColor(r, b / 2), outlineColour);
    }

    void dragWindowLeavesAMaximisedWindowAlone()
    {
        QWidget form(nullptr, Qt::FramelessWindowHint);
        form.setGeometry(100, 100, 300, 200);
        form.showMaximized();
        QVERIFY(form.isMaximized());
        const QPoint before = form.pos();
        // DragWindow returns null for a maximised window, and a move with the left button held
        // leaves that window where it was.
        QVERIFY(!vela::DragWindow(&form));
        QMouseEvent move(QEvent::MouseMove, QPointF(10, 10), QPointF(500, 500), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(&form, &move);
        QCOMPARE(form.pos(), before);
    }

    void dragWindowMovesTheWindowWithTheMouse()
    {
        QWidget form(nullptr, Qt::FramelessWindowHint);
        form.setGeometry(100, 100, 300, 200);
        form.show();
        // The cursor is placed first because the drag measures from the cursor's position at the
        // time of the call.
        QCursor::setPos(150, 120);
        QVERIFY(vela::DragWindow(&form));
        QMouseEvent move(QEvent::MouseMove, QPointF(80, 40), QPointF(180, 140), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(&form, &move);
        // The window moves by (180 − 150, 140 − 120) = (30, 20) from (100, 100).
        QCOMPARE(form.pos(), QPoint(130, 120));
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(80, 40), QPointF(180, 140), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&form, &release);
        // The release ends the drag. Flushing deferred deletions lets anything the drag scheduled
        // with deleteLater go before the next move.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QMouseEvent later(QEvent::MouseMove, QPointF(80, 40), QPointF(400, 400), Qt::NoButton, Qt::NoButton,
                          Qt::NoModifier);
        QApplication::sendEvent(&form, &later);
        // A later move with no button held leaves the window where it is.
        QCOMPARE(form.pos(), QPoint(130, 120));
    }
};

QTEST_MAIN(TestKitSkinButton)
#include "test_kit_skinbutton.moc"
