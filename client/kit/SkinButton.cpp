/*
 * Draws a skin image of four nine-part button strips from a colour table and shares it through a
 * weak cache, so it lives only while some ButtonSkin holds it. A ButtonSkin renders every look
 * once at its button's size, caption and focus rectangle included, and masks the button's four
 * corner pixels. Its event filter on the button picks a look from pointer, key, focus and enabled
 * changes. It cross-fades to that look by painting it over m_shown at rising opacity on each timer
 * tick. The filter also takes over the button's paint event and draws m_shown instead.
 */
#include "SkinButton.h"

#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <qdrawutil.h>

using namespace Qt::StringLiterals;

namespace vela {

namespace {

constexpr int SkinWidth = 9;
constexpr int StripHeight = 21;
constexpr int LookCount = 4;
// A fade from level 0 draws at levels 0, 3, …, 255, which is 86 ticks or about 1.3 s; from 70 it
// takes 62 ticks.
constexpr int FadeIntervalMs = 15;
constexpr int FadeIncrement = 3;
// The caption, and the focus rectangle drawn round it, sit this many pixels inside the button.
constexpr int CaptionInset = 2;
// The nine-part split of a strip: 4 columns of left and right edge, 5 rows of top and bottom.
const QMargins FaceMargins(4, 5, 4, 5);

// Per-channel linear blend, rounded: halfway from 27 to 120 gives int(74.0) = 74.
QRgb Mix(QRgb a, QRgb b, double t)
{
    auto ch = [t](int x, int y) { return int(x + (y - x) * t + 0.5); };
    return qRgb(ch(qRed(a), qRed(b)), ch(qGreen(a), qGreen(b)), ch(qBlue(a), qBlue(b)));
}

// The colours of one look: an outline softened at the corners, an optional inner rim and a
// face that runs from `faceTop` at row `topRow` to `faceBottom` at row `bottomRow`.
struct StripColours
{
    QRgb outline;
    std::array<QRgb, 3> corner; // outermost first: the corner pixel, then along the edge
    QRgb rim;                   // 0: no rim
    QRgb faceTop;
    QRgb faceBottom;
    int topRow;
    int bottomRow;
    std::array<QRgb, 2> belowFace; // rows 18 and 19 when the face ends at row 17
};

const std::array<StripColours, LookCount> Looks = {{
    // 0 normal: white fading down to a pale blue.
    {qRgb(27, 143, 213),
     {qRgb(120, 186, 230), qRgb(107, 179, 227), qRgb(44, 151, 216)},
     0,
     qRgb(255, 255, 255),
     qRgb(177, 208, 234),
     2,
     17,
     {qRgb(186, 214, 237), qRgb(201, 224, 242)}},
    // 1 pointer over it: a brighter sky blue inside a light-blue rim.
    {qRgb(27, 143, 213),
     {qRgb(120, 186, 230), qRgb(107, 179, 227), qRgb(44, 151, 216)},
     qRgb(71, 195, 252),
     qRgb(223, 242, 252),
     qRgb(153, 210, 243),
     2,
     18,
     {0, 0}},
    // 2 pressed: the same rim, darker at the top.
    {qRgb(27, 143, 213),
     {qRgb(120, 186, 230), qRgb(107, 179, 227), qRgb(44, 151, 216)},
     qRgb(71, 195, 252),
     qRgb(153, 210, 243),
     qRgb(223, 242, 252),
     2,
     18,
     {0, 0}},
    // 3 disabled: grey.
    {qRgb(191, 191, 191),
     {qRgb(236, 236, 236), qRgb(229, 229, 229), qRgb(203, 203, 203)},
     0,
     qRgb(255, 255, 255),
     qRgb(217, 217, 217),
     2,
     17,
     {qRgb(223, 223, 223), qRgb(232, 232, 232)}},
}};

QRgb FaceColour(const StripColours& c, int row)
{
    // Row 2, and row 1 of a look without a rim, take faceTop; rows below bottomRow take belowFace,
    // where look 0's row 18 gives index 0 and row 19 index 1.
    if (row <= c.topRow)
        return c.faceTop;
    if (row <= c.bottomRow)
        return Mix(c.faceTop, c.faceBottom, double(row - c.topRow) / (c.bottomRow - c.topRow));
    return c.belowFace.at(std::min(row - c.bottomRow - 1, 1));
}

void DrawStrip(QImage& image, int look)
{
    const StripColours& c = Looks.at(look);
    // Look n occupies rows 21n to 21n + 20 of the image.
    const int top = look * StripHeight;
    const int lastCol = SkinWidth - 1;
    const int lastRow = StripHeight - 1;
    for (int y = 0; y < StripHeight; ++y) {
        for (int x = 0; x < SkinWidth; ++x) {
            const int fromEdgeX = std::min(x, lastCol - x);
            const int fromEdgeY = std::min(y, lastRow - y);
            QRgb colour;
            if (fromEdgeX == 0 || fromEdgeY == 0) {
                // The outline; its three pixels nearest each corner are softened.
                const int along = fromEdgeX + fromEdgeY;
                // One of the two distances is zero on the outline, so their sum counts pixels from
                // the nearest corner: (0, 2) is corner[2], (0, 3) plain outline.
                colour = along < 3 ? c.corner.at(along) : c.outline;
            } else if (fromEdgeX == 1 && fromEdgeY == 1) {
                // Inner corner: halfway between outline and face, so the corner reads round.
                colour = Mix(c.outline, c.rim ? c.rim : FaceColour(c, y), 0.5);
            } else if (c.rim && (fromEdgeX == 1 || fromEdgeY == 1)) {
                colour = c.rim;
            } else {
                colour = FaceColour(c, y);
            }
            image.setPixel(x, top + y, colour);
        }
    }
}

QImage BuildSkinImage()
{
    QImage image(SkinWidth, StripHeight * LookCount, QImage::Format_RGB32);
    for (int look = 0; look < LookCount; ++look)
        DrawStrip(image, look);
    return image;
}

// A 3 × 3 corner ellipse on a button cuts exactly its four corner pixels.
QRegion ButtonOutline(QSize size)
{
    QRegion region(0, 0, size.width(), size.height());
    // A button narrower or shorter than 3 pixels keeps its full rectangle.
    if (size.width() < 3 || size.height() < 3)
        return region;
    const int r = size.width() - 1;
    const int b = size.height() - 1;
    for (const QPoint& corner : {QPoint(0, 0), QPoint(r, 0), QPoint(0, b), QPoint(r, b)})
        region -= QRegion(corner.x(), corner.y(), 1, 1);
    return region;
}

} // namespace

std::shared_ptr<const QImage> SkinImage()
{
    // Shared by every skinned button; released with the last of them.
    static std::weak_ptr<const QImage> cached;
    // lock returns the image while any ButtonSkin keeps its pointer; after the last is gone the
    // image is built anew.
    std::shared_ptr<const QImage> image = cached.lock();
    if (!image) {
        image = std::make_shared<const QImage>(BuildSkinImage());
        cached = image;
    }
    return image;
}

ButtonSkin::ButtonSkin(QPushButton* button) : QObject(button), m_button(button), m_skin(SkinImage())
{
    setObjectName(u"skin"_s);
    m_fade.setParent(this);
    m_fade.setObjectName(u"fade"_s);
    m_fade.setInterval(FadeIntervalMs);
    connect(&m_fade, &QTimer::timeout, this, &ButtonSkin::fadeStep);
    // A disabled button starts on look 3, any other on look 0, shown at once without a fade.
    m_look = button->isEnabled() ? 0 : 3;
    renderLooks();
    m_shown = m_looks.at(m_look);
    applyOutline();
    // The looks exist before the filter is installed, so the first paint it takes over has
    // something to draw.
    button->installEventFilter(this);
    button->update();
}

ButtonSkin::~ButtonSkin() = default;

ButtonSkin* ButtonSkin::of(const QWidget* button)
{
    return button ? button->findChild<ButtonSkin*>(u"skin"_s, Qt::FindDirectChildrenOnly) : nullptr;
}

void ButtonSkin::renderLooks()
{
    const QSize size = m_button->size();
    const QPixmap skin = QPixmap::fromImage(*m_skin);
    const QRect caption =
        QRect(QPoint(0, 0), size).adjusted(CaptionInset, CaptionInset, -CaptionInset, -CaptionInset);
    const QFontMetrics metrics(m_button->font());
    const QString text =
        metrics.elidedText(m_button->text(), Qt::ElideRight, caption.width(), Qt::TextShowMnemonic);
    // The unelided text is kept so a paint can tell whether the caption changed.
    m_renderedCaption = m_button->text();
    for (int look = 0; look < LookCount; ++look) {
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        if (!size.isEmpty()) {
            QPainter p(&image);
            // The strip's 4-pixel side columns and 5-pixel top and bottom rows keep their size
            // while the middle stretches to the button.
            qDrawBorderPixmap(&p, image.rect(), FaceMargins, skin,
                              QRect(0, look * StripHeight, SkinWidth, StripHeight), FaceMargins,
                              QTileRules(Qt::StretchTile));
            p.setFont(m_button->font());
            p.setPen(look == 3 ? QColor(128, 128, 128) : QColor(Qt::black));
            p.drawText(caption, Qt::AlignCenter | Qt::TextSingleLine | Qt::TextShowMnemonic, text);
            // Focus is drawn into every look, so a fade between looks keeps it visible.
            if (m_button->hasFocus()) {
                p.setPen(QPen(Qt::black, 1, Qt::DotLine));
                p.drawRect(caption.adjusted(0, 0, -1, -1));
            }
        }
        m_looks.at(look) = image;
    }
}

void ButtonSkin::applyOutline()
{
    m_button->setMask(ButtonOutline(m_button->size()));
}

void ButtonSkin::showLookAtOnce(int look)
{
    m_fade.stop();
    m_alphaLevel = 0;
    m_look = look;
    m_shown = m_looks.at(look);
    m_button->update();
}

void ButtonSkin::startFade(int look, int level)
{
    m_look = look;
    m_alphaLevel = level;
    // A fade that runs just carries on towards the new look from the new level.
    if (!m_fade.isActive())
        m_fade.start();
}

void ButtonSkin::fadeStep()
{
    {
        // Each tick paints over the previous blend, so the shown image nears the target faster
        // than the opacity alone suggests; the painter's scope ends before m_shown may be
        // replaced.
        QPainter p(&m_shown);
        p.setOpacity(std::min(m_alphaLevel, 255) / 255.0);
        p.drawImage(0, 0, m_looks.at(m_look));
    }
    m_alphaLevel += FadeIncrement;
    if (m_alphaLevel >= 256) {
        m_fade.stop();
        m_alphaLevel = 0;
        // The end snaps to the exact look, clearing what rounding of the blends left behind.
        m_shown = m_looks.at(m_look);
    }
    m_button->update();
}

bool ButtonSkin::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_button)
        return false;
    const bool enabled = m_button->isEnabled();
    switch (event->type()) {
    case QEvent::Enter:
    case QEvent::MouseMove:
        // m_pointerOver makes the fade to look 1 start once per visit, not on every mouse move.
        if (enabled && !m_pointerOver) {
            m_pointerOver = true;
            // Starting at level 70 makes the hover look come in partly at the first tick.
            startFade(1, 70);
        }
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        if (enabled && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
            startFade(2, 10);
        break;
    case QEvent::MouseButtonRelease:
        if (enabled && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            // Release returns to look 0, not the hover look, and clearing m_pointerOver lets the
            // next move fade to look 1 again.
            m_pointerOver = false;
            startFade(0, 0);
        }
        break;
    case QEvent::Leave:
        if (enabled) {
            m_pointerOver = false;
            startFade(0, 0);
        }
        break;
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        const auto* key = static_cast<QKeyEvent*>(event);
        // A held Space repeats; restarting the fade at every repeat would flicker.
        if (!enabled || key->key() != Qt::Key_Space || key->isAutoRepeat())
            break;
        if (event->type() == QEvent::KeyPress) {
            startFade(2, 50);
        } else {
            m_pointerOver = false;
            startFade(0, 0);
        }
        break;
    }
    case QEvent::FocusIn:
    case QEvent::FocusOut:
        // Focus changes redraw the focus rectangle into all looks, then fade from what is shown to
        // the re-rendered current look.
        renderLooks();
        startFade(m_look, 0);
        break;
    case QEvent::EnabledChange:
        m_pointerOver = false;
        // The flag holds the button's new state here; the look switches without a fade.
        showLookAtOnce(enabled ? 0 : 3);
        break;
    case QEvent::FontChange:
    case QEvent::Resize:
        renderLooks();
        // Looks at the new size replace the shown image at once; a running fade continues toward
        // the new look.
        m_shown = m_looks.at(m_look);
        applyOutline();
        break;
    case QEvent::Paint: {
        // A caption changed since the looks were drawn is drawn anew.
        if (m_button->text() != m_renderedCaption) {
            renderLooks();
            // Mid-fade, m_shown keeps blending toward the re-rendered look.
            if (!m_fade.isActive())
                m_shown = m_looks.at(m_look);
        }
        QPainter p(m_button);
        p.drawImage(0, 0, m_shown);
        // Returning true keeps QPushButton from painting its own face over the skin.
        return true;
    }
    default:
        break;
    }
    return false;
}

ButtonSkin* SkinButton(QWidget* window)
{
    auto* button = qobject_cast<QPushButton*>(window);
    if (!button)
        return nullptr;
    // An existing skin is returned, so skinning twice never stacks two skins.
    if (ButtonSkin* skin = ButtonSkin::of(button))
        return skin;
    return new ButtonSkin(button);
}

void UnskinButton(QWidget* window)
{
    ButtonSkin* skin = ButtonSkin::of(window);
    if (!skin)
        return;
    window->removeEventFilter(skin);
    delete skin;
    // Clearing the mask gives back the corner pixels.
    window->clearMask();
    window->update();
}

} // namespace vela
