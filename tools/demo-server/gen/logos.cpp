/*
 * Draws the square app logos for the sample catalogue: each known folder name maps to a pair of
 * gradient colours and a glyph function, and Logos::draw paints the gradient tile first and the
 * glyph over it. Every glyph works in a 100 × 100 grid, because draw scales the painter by size /
 * 100 before handing it over, so pens, fonts and shapes all grow with the requested size. The tile
 * helper leaves the painter with no pen and a gradient brush, so each glyph sets its own pen and
 * brush before drawing. A name not in the table falls back to a grey tile with the first character
 * of the app name.
 */
#include "logos.h"

#include "painting.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

// Every glyph is drawn on a 100 × 100 grid; the painter is scaled to the tile.
using Glyph = std::function<void(QPainter&)>;

// Full white for strokes and shapes; softInk is the same white at alpha 170 of 255, used for
// secondary marks such as finished to-do lines and the back card.
const QColor ink(255, 255, 255);
const QColor softInk(255, 255, 255, 170);

// Round caps and joins make short strokes end in dots rather than squares; the width is in grid
// units and scales with the painter.
QPen stroke(qreal width, const QColor& colour = ink)
{
    QPen pen(colour, width);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

void calculator(QPainter& p)
{
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    // Body, display, then a 3 × 3 keypad at a 13-unit pitch: the right column starts at 32 + 2 ×
    // 13 = 58 and ends at 68, flush with the display's right edge.
    p.drawRoundedRect(QRectF(26, 18, 48, 64), 8, 8);
    p.setBrush(QColor(60, 80, 110));
    p.drawRoundedRect(QRectF(32, 24, 36, 14), 3, 3);
    p.setBrush(QColor(255, 140, 60));
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            p.drawRoundedRect(QRectF(32 + col * 13, 44 + row * 12, 10, 9), 2, 2);
}

void clock(QPainter& p)
{
    // A face of radius 28 around (50, 53), two hands from its centre, and two short strokes above
    // the face at its upper left and right.
    p.setPen(stroke(6));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(50, 53), 28, 28);
    p.setPen(stroke(5));
    p.drawLine(QPointF(50, 53), QPointF(50, 35));
    p.drawLine(QPointF(50, 53), QPointF(63, 60));
    p.setPen(stroke(6));
    p.drawLine(QPointF(27, 24), QPointF(20, 31));
    p.drawLine(QPointF(73, 24), QPointF(80, 31));
}

void notes(QPainter& p)
{
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    QPainterPath paper;
    // The sheet's top-right corner is cut from (64, 18) to (76, 30), giving a folded-corner
    // outline.
    paper.moveTo(26, 18);
    paper.lineTo(64, 18);
    paper.lineTo(76, 30);
    paper.lineTo(76, 82);
    paper.lineTo(26, 82);
    paper.closeSubpath();
    p.drawPath(paper);
    p.setPen(stroke(4, QColor(240, 170, 40)));
    for (int i = 0; i < 4; ++i)
        p.drawLine(QPointF(34, 38 + i * 11), QPointF(i == 3 ? 54 : 68, 38 + i * 11));
}

void todo(QPainter& p)
{
    // Three rows 20 units apart; the first two get a tick and a soft line, the last an empty box
    // and a full-white line.
    for (int i = 0; i < 3; ++i) {
        const qreal y = 26 + i * 20;
        p.setPen(stroke(4));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(22, y, 14, 14), 3, 3);
        if (i < 2) {
            p.setPen(stroke(4));
            // The tick's last point (40, y - 2) lies above and right of the box, so the tick
            // reaches out of it.
            p.drawPolyline(QList<QPointF>{{25, y + 7}, {29, y + 11}, {40, y - 2}});
        }
        p.setPen(stroke(5, i < 2 ? softInk : ink));
        p.drawLine(QPointF(46, y + 7), QPointF(78, y + 7));
    }
}

void game2048(QPainter& p)
{
    p.setPen(Qt::NoPen);
    // A 2 × 2 board of 28-unit tiles at a 32-unit pitch; the text rects below repeat those tile
    // rects so each number is centred on its tile.
    const QColor tiles[] = {QColor(255, 255, 255, 230), QColor(255, 220, 150), QColor(255, 190, 110),
                            QColor(255, 255, 255, 160)};
    for (int i = 0; i < 4; ++i) {
        p.setBrush(tiles[i]);
        p.drawRoundedRect(QRectF(20 + (i % 2) * 32, 20 + (i / 2) * 32, 28, 28), 5, 5);
    }
    p.setPen(QColor(120, 80, 40));
    p.setFont(Painting::uiFont(15, QFont::Black));
    p.drawText(QRectF(20, 20, 28, 28), Qt::AlignCenter, u"2"_s);
    p.drawText(QRectF(52, 20, 28, 28), Qt::AlignCenter, u"4"_s);
    p.drawText(QRectF(20, 52, 28, 28), Qt::AlignCenter, u"8"_s);
    // Two digits need a smaller font than the single digits to fit the same 28-unit tile.
    p.setFont(Painting::uiFont(11, QFont::Black));
    p.drawText(QRectF(52, 52, 28, 28), Qt::AlignCenter, u"16"_s);
}

void snake(QPainter& p)
{
    // A thick stroked curve for the body; the small dark dot at (38, 21) sits by the path's end at
    // (40, 22) as the eye, and the red dot at the lower right is the food.
    QPainterPath body;
    body.moveTo(24, 74);
    body.cubicTo(24, 52, 74, 66, 72, 44);
    body.cubicTo(70, 26, 38, 30, 40, 22);
    p.setPen(stroke(12));
    p.setBrush(Qt::NoBrush);
    p.drawPath(body);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 90, 90));
    p.drawEllipse(QPointF(72, 78), 7, 7);
    p.setBrush(QColor(40, 70, 40));
    p.drawEllipse(QPointF(38, 21), 2, 2);
}

void mines(QPainter& p)
{
    p.setPen(stroke(5));
    // Eight spikes at 45° steps, each from radius 18 to 30; the body of radius 21 is drawn after
    // them and covers their inner ends.
    for (int i = 0; i < 8; ++i) {
        const qreal a = i * M_PI / 4;
        p.drawLine(QPointF(50 + 18 * std::cos(a), 52 + 18 * std::sin(a)),
                   QPointF(50 + 30 * std::cos(a), 52 + 30 * std::sin(a)));
    }
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    p.drawEllipse(QPointF(50, 52), 21, 21);
    p.setBrush(QColor(90, 110, 140));
    p.drawEllipse(QPointF(43, 45), 6, 6);
}

void drawing(QPainter& p)
{
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    QPainterPath palette;
    palette.addEllipse(QRectF(16, 22, 64, 56));
    QPainterPath hole;
    hole.addEllipse(QRectF(54, 56, 14, 12));
    // Subtracting the small ellipse leaves a thumb hole in the palette shape, which a filled
    // ellipse alone could not show.
    p.drawPath(palette.subtracted(hole));
    const QColor dots[] = {QColor(240, 80, 80), QColor(250, 190, 50), QColor(70, 170, 90),
                           QColor(70, 130, 230)};
    // Four paint dots, matched by index with the colours above.
    const QPointF places[] = {{32, 40}, {48, 33}, {64, 38}, {30, 58}};
    for (int i = 0; i < 4; ++i) {
        p.setBrush(dots[i]);
        p.drawEllipse(places[i], 6, 6);
    }
    p.setPen(stroke(6, QColor(120, 70, 40)));
    // The brush handle is one thick line drawn last, so it lies over the palette.
    p.drawLine(QPointF(60, 82), QPointF(86, 22));
}

void converter(QPainter& p)
{
    p.setPen(stroke(6));
    p.setBrush(Qt::NoBrush);
    // Two arrows pointing opposite ways, each a line plus a three-point head at its tip.
    p.drawLine(QPointF(22, 38), QPointF(74, 38));
    p.drawPolyline(QList<QPointF>{{62, 26}, {76, 38}, {62, 50}});
    p.drawLine(QPointF(78, 64), QPointF(26, 64));
    p.drawPolyline(QList<QPointF>{{38, 52}, {24, 64}, {38, 76}});
}

void calendar(QPainter& p)
{
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    p.drawRoundedRect(QRectF(20, 24, 60, 56), 8, 8);
    p.setBrush(QColor(235, 80, 80));
    // The header is a rounded rect; the plain rect over its lower 8 units squares off the bottom
    // corners so only the top ones stay round, and both use the red brush set before them.
    p.drawRoundedRect(QRectF(20, 24, 60, 18), 8, 8);
    p.drawRect(QRectF(20, 34, 60, 8));
    p.setBrush(ink);
    // Two binding rings stick up above the card's top edge, starting at y 16.
    p.drawRoundedRect(QRectF(32, 16, 6, 14), 3, 3);
    p.drawRoundedRect(QRectF(62, 16, 6, 14), 3, 3);
    p.setPen(QColor(60, 70, 90));
    p.setFont(Painting::uiFont(26, QFont::Bold));
    p.drawText(QRectF(20, 42, 60, 38), Qt::AlignCenter, u"31"_s);
}

void stopwatch(QPainter& p)
{
    // Face around (50, 56), a stem and crown on top, a side button at the upper right, and one
    // hand.
    p.setPen(stroke(6));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(50, 56), 26, 26);
    p.drawLine(QPointF(50, 20), QPointF(50, 28));
    p.drawLine(QPointF(42, 18), QPointF(58, 18));
    p.drawLine(QPointF(72, 30), QPointF(76, 26));
    p.setPen(stroke(5));
    p.drawLine(QPointF(50, 56), QPointF(60, 42));
}

void memory(QPainter& p)
{
    // Each card is drawn in its own translated, rotated frame; save and restore keep the first
    // card's transform from adding to the second's.
    p.save();
    p.translate(40, 52);
    p.rotate(-12);
    p.setPen(Qt::NoPen);
    p.setBrush(softInk);
    p.drawRoundedRect(QRectF(-18, -26, 36, 50), 6, 6);
    p.restore();
    p.save();
    p.translate(60, 50);
    p.rotate(10);
    p.setBrush(ink);
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(QRectF(-18, -26, 36, 50), 6, 6);
    p.setBrush(QColor(240, 90, 120));
    // The heart is built in the front card's local coordinates, so it follows the card's 10° tilt.
    QPainterPath heart;
    heart.moveTo(0, 10);
    heart.cubicTo(-16, -2, -8, -16, 0, -7);
    heart.cubicTo(8, -16, 16, -2, 0, 10);
    p.drawPath(heart);
    p.restore();
}

void gomoku(QPainter& p)
{
    p.setPen(stroke(2.5, softInk));
    for (int i = 0; i < 5; ++i) {
        p.drawLine(QPointF(22, 22 + i * 14), QPointF(78, 22 + i * 14));
        p.drawLine(QPointF(22 + i * 14, 22), QPointF(22 + i * 14, 78));
    }
    p.setPen(Qt::NoPen);
    const QPointF black[] = {{36, 36}, {50, 50}, {64, 64}};
    const QPointF white[] = {{50, 36}, {36, 50}};
    p.setBrush(QColor(40, 30, 20));
    for (const QPointF& at : black)
        p.drawEllipse(at, 6.5, 6.5);
    p.setBrush(ink);
    for (const QPointF& at : white)
        p.drawEllipse(at, 6.5, 6.5);
}

void puzzle(QPainter& p)
{
    p.setPen(Qt::NoPen);
    p.setFont(Painting::uiFont(13, QFont::Black));
    // Eight numbered tiles at a 20-unit pitch fill a 3 × 3 grid with the last slot empty; tile 8
    // (i 7) lands at column 1, row 2, i.e. (41, 61), and is drawn paler.
    for (int i = 0; i < 8; ++i) {
        const QRectF tile(21 + (i % 3) * 20, 21 + (i / 3) * 20, 18, 18);
        p.setBrush(i == 7 ? QColor(255, 255, 255, 150) : ink);
        // The pen is reset each time because drawing the number leaves it set to the text colour,
        // which would otherwise outline the next tile.
        p.setPen(Qt::NoPen);
        p.drawRoundedRect(tile, 4, 4);
        p.setPen(QColor(58, 91, 199));
        p.drawText(tile, Qt::AlignCenter, QString::number(i + 1));
    }
}

// One table entry: the gradient runs from the tile's top-left to its bottom-right, and the glyph
// is drawn over it.
struct Design
{
    QColor from;
    QColor to;
    Glyph glyph;
};

const QHash<QString, Design>& designs()
{
    // Built once on first call and kept for the program's life; keys must match the logo file's
    // base name exactly, case included.
    static const QHash<QString, Design> table = {
        {u"calculator"_s, {QColor(0x5b, 0x8d, 0xef), QColor(0x3a, 0x5b, 0xc7), calculator}},
        {u"clock"_s, {QColor(0x3f, 0xc1, 0xc9), QColor(0x25, 0x7f, 0xa8), clock}},
        {u"notes"_s, {QColor(0xff, 0xc8, 0x57), QColor(0xf0, 0x94, 0x1f), notes}},
        {u"todo"_s, {QColor(0x4c, 0xd1, 0x8a), QColor(0x20, 0x9b, 0x6a), todo}},
        {u"2048"_s, {QColor(0xf2, 0xa6, 0x5a), QColor(0xd9, 0x6a, 0x2b), game2048}},
        {u"snake"_s, {QColor(0x8b, 0xd4, 0x5c), QColor(0x3e, 0x9a, 0x3a), snake}},
        {u"minesweeper"_s, {QColor(0x8e, 0x9e, 0xb8), QColor(0x4f, 0x5d, 0x7a), mines}},
        {u"drawing"_s, {QColor(0xf7, 0x8c, 0xa8), QColor(0xc9, 0x4f, 0x8e), drawing}},
        {u"converter"_s, {QColor(0x9b, 0x7b, 0xe8), QColor(0x66, 0x4b, 0xc2), converter}},
        {u"calendar"_s, {QColor(0xff, 0x9a, 0x8b), QColor(0xe8, 0x5d, 0x6c), calendar}},
        {u"stopwatch"_s, {QColor(0x54, 0xc6, 0xeb), QColor(0x2e, 0x86, 0xde), stopwatch}},
        {u"memory"_s, {QColor(0xb3, 0x7f, 0xeb), QColor(0x7c, 0x4d, 0xd1), memory}},
        {u"gomoku"_s, {QColor(0xd9, 0xa8, 0x62), QColor(0xa8, 0x72, 0x32), gomoku}},
        {u"puzzle"_s, {QColor(0x6f, 0x9d, 0xf2), QColor(0x3a, 0x5b, 0xc7), puzzle}},
    };
    return table;
}

} // namespace

QImage Logos::draw(const QString& slug, const QString& appName, int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // From here on every coordinate is in the 100-unit grid; for the default size 96 the factor is
    // 0.96.
    painter.scale(size / 100.0, size / 100.0);

    const auto found = designs().constFind(slug);
    if (found != designs().constEnd()) {
        // The tile covers 4 to 96, leaving a 4-unit transparent margin around it.
        Painting::roundedTile(painter, QRectF(4, 4, 92, 92), found->from, found->to);
        found->glyph(painter);
    } else {
        Painting::roundedTile(painter, QRectF(4, 4, 92, 92), QColor(0x90, 0xa4, 0xae),
                              QColor(0x54, 0x6e, 0x7a));
        painter.setPen(ink);
        painter.setFont(Painting::uiFont(44, QFont::Bold));
        // Only the first UTF-16 unit of the name is drawn; an empty name leaves a plain tile.
        painter.drawText(QRectF(4, 4, 92, 92), Qt::AlignCenter, appName.left(1));
    }
    painter.end();
    return image;
}
