/*
 * Provides the desktop icon widgets and the pictures drawn in code for them. AppIcon shows a
 * picture scaled to the display's device pixels and turns mouse events into signals that carry its
 * index. IconNameLabel paints its name shortened to fit, over a faint halo whose shade contrasts
 * with the text colour. The anonymous helpers each paint one pixmap with QPainter; StandIn picks
 * one of them by kind, and DrawnLoadingFrame draws one frame of a nine-dot ring.
 */
#include "ScreenControls.h"

#include "ui/DesignFont.h"

#include <QFontMetrics>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

using namespace Qt::StringLiterals;

namespace vela {

namespace {
constexpr int IconPixels = 48;
} // namespace

AppIcon::AppIcon(int index, QWidget* parent) : QLabel(parent), m_index(index)
{
    setObjectName(u"appicon"_s);
    setAlignment(Qt::AlignCenter);
    setMouseTracking(true);
    setCursor(Qt::PointingHandCursor);
}

void AppIcon::setPicture(const QPixmap& picture)
{
    // Scaled to the icon's size in device pixels: a logo larger than the icon keeps what the
    // display can show of it instead of being shrunk to the logical size and blown up again.
    const qreal ratio = devicePixelRatioF();
    // The icon's size in device pixels. For example, a ratio of 2 gives 96 × 96.
    const QSize shown = QSize(IconPixels, IconPixels) * ratio;
    // A null picture, or one already 48 × 48 or already at device size, is set as it is with no
    // scaling.
    if (picture.isNull() || picture.size() == QSize(IconPixels, IconPixels) || picture.size() == shown) {
        setPixmap(picture);
        return;
    }
    // KeepAspectRatio fits the whole logo inside the square. At ratio 2, a 200 × 100 logo becomes
    // 96 × 48, and the label's centre alignment places it.
    QPixmap scaled = picture.scaled(shown, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    // With the ratio set, the label lays out 96 device pixels as 48 logical ones rather than twice
    // the size.
    scaled.setDevicePixelRatio(ratio);
    setPixmap(scaled);
}

void AppIcon::mouseMoveEvent(QMouseEvent* event)
{
    // Mouse tracking is on, so this fires on every move over the icon, even with no button down,
    // and hovered repeats as the pointer moves.
    emit hovered(m_index);
    QLabel::mouseMoveEvent(event);
}

void AppIcon::mousePressEvent(QMouseEvent* event)
{
    // Every button is reported, with the global position in pixels. The press is not passed on to
    // QLabel.
    emit pressed(m_index, event->button(), event->globalPosition().toPoint());
}

void AppIcon::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Only a left double-click is reported; double-clicks of other buttons are dropped.
    if (event->button() == Qt::LeftButton)
        emit doubleClicked(m_index);
}

IconNameLabel::IconNameLabel(const QString& text, QWidget* parent) : QLabel(text, parent)
{
    setObjectName(u"appname"_s);
    setAlignment(Qt::AlignCenter);
    setFont(DesignFont(9));
}

void IconNameLabel::setTextColour(const QColor& colour)
{
    // An unchanged colour skips the repaint.
    if (m_colour == colour)
        return;
    m_colour = colour;
    update();
}

void IconNameLabel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setFont(font());
    // Only the drawn text is elided; text() keeps the whole name. Two pixels are kept spare for
    // the copies shifted one pixel sideways.
    const QString shown = QFontMetrics(font()).elidedText(text(), Qt::ElideRight, width() - 2);
    const QRect r = rect();
    const QColor colour = textColour();
    // A soft halo under the text, a few faint offsets that read as a blurred shadow: dark under
    // light text, light under the dark text of a light skin.
    const bool darkText = colour.lightness() < 128;
    // White text has lightness 255, so darkText is false and the halo is black at alpha 70 with a
    // 150 shadow. Text with lightness under 128 gets a white halo at 90 and a 110 shadow.
    const int shade = darkText ? 255 : 0;
    p.setPen(QColor(shade, shade, shade, darkText ? 90 : 70));
    // The five offset copies overlap, so the shade builds up most where they coincide.
    for (const QPoint d : {QPoint(-1, 0), QPoint(1, 0), QPoint(0, -1), QPoint(0, 2), QPoint(1, 2)})
        p.drawText(r.translated(d), Qt::AlignCenter, shown);
    p.setPen(QColor(shade, shade, shade, darkText ? 110 : 150));
    // The stronger (1,1) copy goes over the halo, and the text itself is drawn last, on top of
    // both.
    p.drawText(r.translated(1, 1), Qt::AlignCenter, shown);
    p.setPen(colour);
    p.drawText(r, Qt::AlignCenter, shown);
}

namespace {

QPixmap blank(int size)
{
    QPixmap pm(size, size);
    // A new QPixmap's contents are undefined until filled, so it is cleared to transparent first.
    pm.fill(Qt::transparent);
    return pm;
}

QPixmap drawnMoreIcon()
{
    QPixmap pm = blank(IconPixels);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, IconPixels);
    g.setColorAt(0, QColor(120, 178, 236));
    g.setColorAt(1, QColor(62, 120, 196));
    p.setBrush(g);
    p.setPen(QPen(QColor(255, 255, 255, 120), 1));
    // The 0.5 offsets put the one-pixel border on pixel centres. Each side keeps a 2.5-pixel
    // margin inside 48.
    p.drawRoundedRect(QRectF(2.5, 2.5, 43, 43), 9, 9);
    p.setPen(QPen(Qt::white, 5, Qt::SolidLine, Qt::RoundCap));
    // The two strokes, each 22 long, cross at the centre (24, 24); round caps soften their ends.
    p.drawLine(QPointF(24, 13), QPointF(24, 35));
    p.drawLine(QPointF(13, 24), QPointF(35, 24));
    return pm;
}

QPixmap drawnAppLogo()
{
    QPixmap pm = blank(IconPixels);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, IconPixels);
    g.setColorAt(0, QColor(168, 180, 196));
    g.setColorAt(1, QColor(108, 120, 140));
    p.setBrush(g);
    p.setPen(QPen(QColor(255, 255, 255, 110), 1));
    p.drawRoundedRect(QRectF(2.5, 2.5, 43, 43), 9, 9);
    // A small window: the app is a web page.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Qt::white, 2.5));
    p.drawRoundedRect(QRectF(12, 14, 24, 20), 3, 3);
    p.drawLine(QPointF(12, 20), QPointF(36, 20));
    return pm;
}

QPixmap drawnHighlight()
{
    QPixmap pm = blank(64);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(255, 255, 255, 48));
    p.setPen(QPen(QColor(255, 255, 255, 90), 1));
    // The rounded border fills the whole 64 × 64 pixmap, from 0.5 to 63.5.
    p.drawRoundedRect(QRectF(0.5, 0.5, 63, 63), 10, 10);
    return pm;
}

QPixmap drawnBackground()
{
    // There is no transparent fill here, because fillRect covers every pixel of the 4 × 256 strip.
    QPixmap pm(4, 256);
    QPainter p(&pm);
    QLinearGradient g(0, 0, 0, 256);
    g.setColorAt(0, QColor(34, 64, 102));
    g.setColorAt(1, QColor(16, 30, 52));
    p.fillRect(pm.rect(), g);
    return pm;
}

} // namespace

QPixmap StandIn(StandInPicture kind)
{
    switch (kind) {
    case StandInPicture::MoreIcon:
        return drawnMoreIcon();
    case StandInPicture::AppLogo:
        return drawnAppLogo();
    case StandInPicture::Highlight:
        return drawnHighlight();
    case StandInPicture::Background:
        return drawnBackground();
    }
    // This is reached only if kind holds a value outside the enumerators; it returns a null
    // pixmap.
    return {};
}

QPixmap DrawnLoadingFrame(int frame)
{
    // Nine dots in a ring; the one of this frame is brightest and the ones behind it fade.
    QPixmap pm = blank(56);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 9; ++i) {
        // Age is how many frames ago dot i was the current one. For frame 2, dot 0 has age 2 and
        // alpha 175, while dot 3 has age (2−3+9)%9 = 8 and is floored at 50.
        const int age = (frame - i + 9) % 9;
        // Steps of 40° spread the nine dots over 360°, starting at −90°, which is the top because
        // y points down. Rising i goes clockwise.
        const double angle = qDegreesToRadians(-90.0 + i * 40.0);
        // The ring has radius 19 about (28, 28). With the 4-pixel dots, the outer edge reaches 51,
        // inside the 56-pixel square.
        const QPointF c(28 + 19 * qCos(angle), 28 + 19 * qSin(angle));
        p.setBrush(QColor(255, 255, 255, std::max(50, 255 - age * 40)));
        p.drawEllipse(c, 4.0, 4.0);
    }
    return pm;
}

} // namespace vela
