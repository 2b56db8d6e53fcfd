/*
 * Paints the navigation-bar pictures and other small controls, each function filling a canvas of
 * the size it is handed with gradients, discs, rounded rectangles and glyphs. Functions that take
 * a Look draw one of three states, Normal, Hover or Pressed, which share geometry and differ in
 * colours, offsets and extras such as a glow or a backing disc. Glyphs, glows, text, fonts and
 * named colours come from Paint.h, while canvas and drawCross are local helpers. Most functions
 * leave their pen, brush or clip set on the painter, so each picture expects a painter of its own,
 * as render gives it.
 */
#include "Drawings.h"
#include "Paint.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QRadialGradient>

using namespace Qt::StringLiterals;

namespace genassets {

namespace {

// Returns the whole canvas as a floating-point rectangle at the origin, so a 26 x 26 canvas has
// its centre at (13, 13).
QRectF canvas(QSize s)
{
    return QRectF(QPointF(0, 0), QSizeF(s));
}

// Draws an X whose arms reach half units along each axis from c, so the cross spans 2 * half plus
// the round caps; save and restore keep the pen change from leaking into the caller's later
// drawing.
void drawCross(QPainter& p, const QPointF& c, qreal half, qreal width, const QColor& colour)
{
    p.save();
    p.setPen(QPen(colour, width, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(c + QPointF(-half, -half), c + QPointF(half, half));
    p.drawLine(c + QPointF(-half, half), c + QPointF(half, -half));
    p.restore();
}

} // namespace

void paintWindowsButton(QPainter& p, QSize s, Look look)
{
    const QRectF r = canvas(s);
    const QPointF c = r.center();
    // The radius comes from the width alone and sits half a pixel inside the edge so the
    // antialiased rim is not cut: 26 px gives 12.5.
    const qreal radius = r.width() / 2 - 0.5;
    // A 5-pixel inset on every side gives the glyph a 16 x 16 box on the 26-pixel canvas.
    const QRectF glyph = r.adjusted(5, 5, -5, -5);
    switch (look) {
    case Look::Normal:
        // The faint dark copy 0.6 px lower is drawn first, so the white glyph on top reads as
        // having a drop shadow.
        drawGlyph(p, u"desktop"_s, glyph.translated(0, 0.6), QColor(0, 0, 0, 50));
        drawGlyph(p, u"desktop"_s, glyph, QColor(255, 255, 255, 240));
        break;
    case Look::Hover:
        p.setPen(Qt::NoPen);
        // Hover drops the shadow and puts a translucent white disc behind a gold glyph instead.
        p.setBrush(QColor(255, 255, 255, 48));
        p.drawEllipse(c, radius, radius);
        drawGlyph(p, u"desktop"_s, glyph, colours::gold);
        break;
    case Look::Pressed: {
        // Stays on while the plain desktop is the current view, so it must read as "selected".
        QLinearGradient g(r.topLeft(), r.bottomLeft());
        g.setColorAt(0, QColor(255, 255, 255, 250));
        g.setColorAt(1, QColor(226, 236, 247, 250));
        p.setPen(Qt::NoPen);
        p.setBrush(g);
        p.drawEllipse(c, radius, radius);
        drawGlyph(p, u"desktop"_s, glyph, colours::deepBlue);
        break;
    }
    }
}

void paintSeparator(QPainter& p, QSize s)
{
    // Integer division: a 20-px width puts the dark column at x 10 and the light one at x 9, side
    // by side.
    const qreal x = s.width() / 2;
    // Both columns span y 3 to height - 3 and peak at their middle, fading to nothing at both
    // ends; on the 34-px height that is a 28-px line.
    QLinearGradient light(0, 3, 0, s.height() - 3);
    light.setColorAt(0, QColor(255, 255, 255, 0));
    light.setColorAt(0.5, QColor(255, 255, 255, 190));
    light.setColorAt(1, QColor(255, 255, 255, 0));
    p.fillRect(QRectF(x - 1, 3, 1, s.height() - 6), light);
    QLinearGradient dark(0, 3, 0, s.height() - 3);
    dark.setColorAt(0, QColor(0, 20, 50, 0));
    dark.setColorAt(0.5, QColor(0, 20, 50, 70));
    dark.setColorAt(1, QColor(0, 20, 50, 0));
    p.fillRect(QRectF(x, 3, 1, s.height() - 6), dark);
}

void paintScreenButton(QPainter& p, QSize s, Look look)
{
    // The bar draws the digit in dark grey on top, so the face stays light in both looks.
    const QRectF r = canvas(s);
    const QPointF c = r.center();
    // The radius stays 1.5 px inside the edge to leave room for the 1-px pen: 25 px gives 11.
    const qreal radius = r.width() / 2 - 1.5;
    // The gradient spans only the disc's own height, so its end colours land on the disc's top and
    // bottom rather than on the canvas edges.
    QLinearGradient g(0, c.y() - radius, 0, c.y() + radius);
    if (look == Look::Hover) {
        // On hover the glow is painted before the face, so the face covers its centre and only the
        // fringe shows around it.
        drawGlow(p, c, r.width() / 2, QColor(255, 236, 170, 150));
        g.setColorAt(0, QColor(255, 240, 196));
        g.setColorAt(1, colours::gold);
    } else {
        // Normal and Pressed both take this branch and get the same light face.
        g.setColorAt(0, QColor(255, 255, 255, 235));
        g.setColorAt(1, QColor(214, 230, 246, 225));
    }
    p.setPen(QPen(look == Look::Hover ? QColor(255, 255, 255) : QColor(255, 255, 255, 170), 1));
    p.setBrush(g);
    p.drawEllipse(c, radius, radius);
}

void paintSkinButton(QPainter& p, QSize s)
{
    // The glyph box is the canvas inset by 1 px; a dark copy 0.7 px lower is drawn first as its
    // shadow.
    const QRectF r = canvas(s).adjusted(1, 1, -1, -1);
    drawGlyph(p, u"tshirt"_s, r.translated(0, 0.7), QColor(0, 0, 0, 55));
    drawGlyph(p, u"tshirt"_s, r, QColor(255, 255, 255, 245));
}

void paintCoinsButton(QPainter& p, QSize s)
{
    // Geometry is laid out on a 23-unit grid; at the manifest's 23 px u is 1, and other widths
    // scale every coordinate and pen width.
    const qreal u = s.width() / 23.0;
    auto coin = [&](QPointF c, qreal radius) {
        // The gradient's focus is shifted up and left of the coin's centre, so the highlight sits
        // on its upper-left.
        QRadialGradient g(c - QPointF(radius * 0.35, radius * 0.4), radius * 1.4);
        g.setColorAt(0, QColor(255, 240, 178));
        g.setColorAt(0.6, QColor(240, 193, 74));
        g.setColorAt(1, QColor(205, 148, 32));
        p.setPen(QPen(QColor(168, 112, 18), 1.0 * u));
        p.setBrush(g);
        p.drawEllipse(c, radius, radius);
        p.setPen(QPen(QColor(255, 246, 205, 200), 0.9 * u));
        p.setBrush(Qt::NoBrush);
        // A thin light ring at 62 % of the radius marks the coin's rim.
        p.drawEllipse(c, radius * 0.62, radius * 0.62);
    };
    // The smaller back coin is drawn first, so the larger front one, lower left, overlaps it.
    coin(QPointF(14.5 * u, 8.0 * u), 6.8 * u);
    coin(QPointF(8.8 * u, 14.4 * u), 7.6 * u);
}

void paintAvatarHalo(QPainter& p, QSize s)
{
    // The avatar (30 px) sits 4 px in from the halo's top-left corner; the ring hugs it.
    const QPointF c(4 + 15, 4 + 15);
    // The radial gradient is clear out to 0.78 of 19 (about 14.8 px), peaks at 0.86 (about 16.3)
    // and fades out by 19, a soft band that the gold ring at 16.2 then outlines.
    QRadialGradient g(c, 19);
    g.setColorAt(0.0, QColor(255, 236, 170, 0));
    g.setColorAt(0.78, QColor(255, 236, 170, 0));
    g.setColorAt(0.86, QColor(255, 236, 170, 170));
    g.setColorAt(1.0, QColor(255, 236, 170, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawEllipse(c, 19, 19);
    p.setPen(QPen(colours::gold, 1.6));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(c, 16.2, 16.2);
    // Geometry is fixed in pixels, so the canvas size is never read.
    Q_UNUSED(s);
}

void paintCheckBox(QPainter& p, QSize s, bool ticked, bool hover)
{
    // The half-pixel inset puts the 1-px pen on pixel centres, giving a crisp border.
    const QRectF r = canvas(s).adjusted(0.5, 0.5, -0.5, -0.5);
    if (ticked) {
        QLinearGradient g(r.topLeft(), r.bottomLeft());
        // Hover lightens both gradient stops and the border of the ticked box.
        g.setColorAt(0, hover ? QColor(92, 196, 240) : QColor(58, 175, 228));
        g.setColorAt(1, hover ? QColor(43, 163, 214) : QColor(27, 135, 196));
        p.setPen(QPen(hover ? QColor(27, 135, 196) : QColor(22, 112, 168), 1));
        p.setBrush(g);
        p.drawRoundedRect(r, 3, 3);
        // The tick is laid out on a 14-unit grid; at 14 px u is 1.
        const qreal u = s.width() / 14.0;
        QPainterPath tick;
        tick.moveTo(3.4 * u, 7.2 * u);
        tick.lineTo(5.9 * u, 9.8 * u);
        tick.lineTo(10.8 * u, 4.4 * u);
        p.setPen(QPen(Qt::white, 1.8 * u, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPath(tick);
    } else {
        QLinearGradient g(r.topLeft(), r.bottomLeft());
        g.setColorAt(0, Qt::white);
        g.setColorAt(1, hover ? QColor(226, 242, 252) : QColor(238, 242, 246));
        p.setPen(QPen(hover ? colours::accent : QColor(146, 160, 176), 1));
        p.setBrush(g);
        p.drawRoundedRect(r, 3, 3);
    }
}

void paintCloseButton(QPainter& p, QSize s, Look look)
{
    // Used on light dialogs and on the photo behind app windows alike: a faint plate keeps the
    // cross visible on both.
    const QRectF plate = canvas(s).adjusted(3, 3, -3, -3);
    const QPointF c = plate.center();
    switch (look) {
    case Look::Normal:
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 110));
        p.drawRoundedRect(plate, 6, 6);
        drawCross(p, c, 4.6, 1.7, QColor(84, 98, 114));
        break;
    case Look::Hover: {
        QLinearGradient g(plate.topLeft(), plate.bottomLeft());
        g.setColorAt(0, QColor(240, 98, 102));
        g.setColorAt(1, colours::danger);
        p.setPen(Qt::NoPen);
        p.setBrush(g);
        p.drawRoundedRect(plate, 6, 6);
        drawCross(p, c, 4.6, 1.9, Qt::white);
        break;
    }
    case Look::Pressed:
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(184, 48, 54));
        p.drawRoundedRect(plate, 6, 6);
        // Pressed moves the cross half a pixel down and shrinks it from 4.6 to 4.3, so the button
        // reads as pushed in.
        drawCross(p, c + QPointF(0, 0.5), 4.3, 1.9, QColor(255, 255, 255, 225));
        break;
    }
}

void paintResizeGrip(QPainter& p, QSize s)
{
    // Splits the width into a 3 x 3 grid: 12 px gives cells of 4 and dot centres at 2, 6 and 10.
    const qreal step = s.width() / 3.0;
    p.setPen(Qt::NoPen);
    for (int row = 0; row < 3; ++row) {
        // The column starts at 2 - row, so the rows hold one, two and three dots, a triangle of
        // six filling the bottom-right corner.
        for (int col = 2 - row; col < 3; ++col) {
            const QPointF c(step * col + step / 2, step * row + step / 2);
            p.setBrush(QColor(255, 255, 255, 150));
            // A light copy half a pixel down and right goes under each dark dot as an embossed
            // highlight.
            p.drawEllipse(c + QPointF(0.5, 0.5), 1.2, 1.2);
            p.setBrush(QColor(96, 110, 126));
            p.drawEllipse(c, 1.2, 1.2);
        }
    }
}

namespace {

// The white field of the search box runs from y 2.7 to 34 on both end pieces.
void paintSearchCap(QPainter& p, QSize s, bool left)
{
    const qreal top = 2.5, bottom = 34.3;
    // r is the corner radius of both caps, and it is also how far each rounded rectangle overruns
    // the canvas so that its far corners fall outside the clip.
    const qreal r = 7;
    QPainterPath field;
    // The left cap's shape runs r past the right edge and the right cap's starts r + 1 before the
    // left edge, so only the outer rounded corners show and the straight ends meet the middle of
    // the box.
    if (left)
        field.addRoundedRect(QRectF(0.5, top, s.width() + r, bottom - top), r, r);
    else
        field.addRoundedRect(QRectF(-r - 1, top, s.width() + r + 0.5, bottom - top), r, r);
    QPainterPath clip;
    clip.addRect(QRectF(0, 0, s.width(), s.height()));
    // The clip stays set on the painter after this function returns.
    p.setClipPath(clip);
    p.setPen(QPen(QColor(150, 190, 226), 1));
    p.setBrush(Qt::white);
    p.drawPath(field);
}

} // namespace

void paintSearchCapLeft(QPainter& p, QSize s)
{
    paintSearchCap(p, s, true);
}
void paintSearchCapRight(QPainter& p, QSize s)
{
    paintSearchCap(p, s, false);
}

void paintSearchButton(QPainter& p, QSize s, Look look)
{
    // The 1-px inset turns 77 x 32 into 75 x 30, and a corner radius of half the height makes both
    // ends fully round.
    QRectF r = canvas(s).adjusted(1, 1, -1, -1);
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    switch (look) {
    case Look::Normal:
        g.setColorAt(0, QColor(56, 186, 232));
        g.setColorAt(1, QColor(28, 138, 204));
        break;
    case Look::Hover:
        g.setColorAt(0, QColor(96, 206, 244));
        g.setColorAt(1, QColor(43, 163, 214));
        break;
    case Look::Pressed:
        // Pressed reverses the gradient, darker on top, and moves the whole button half a pixel
        // down.
        g.setColorAt(0, QColor(22, 116, 176));
        g.setColorAt(1, QColor(30, 140, 204));
        r.translate(0, 0.5);
        break;
    }
    p.setPen(QPen(QColor(18, 104, 160), 1));
    p.setBrush(g);
    p.drawRoundedRect(r, r.height() / 2, r.height() / 2);

    const QFont font = uiFont(14, true);
    const QString caption = u"搜索"_s;
    const qreal textWidth = QFontMetricsF(font).horizontalAdvance(caption);
    const qreal glyphSize = 15;
    // The glyph, a 4-px gap and the caption are centred as one group: x is where the group starts,
    // so the glyph sits at x and the caption follows right after the gap.
    const qreal total = glyphSize + 4 + textWidth;
    const qreal x = r.center().x() - total / 2;
    drawGlyph(p, u"search"_s, QRectF(x, r.center().y() - glyphSize / 2, glyphSize, glyphSize), Qt::white);
    drawCentredText(p, QRectF(x + glyphSize + 4, r.top(), textWidth, r.height()), caption, font, Qt::white,
                    true);
}

void paintPencil(QPainter& p, QSize s)
{
    drawGlyph(p, u"pencil"_s, canvas(s).adjusted(1, 1, -1, -1), QColor(43, 128, 196));
}

} // namespace genassets
