/*
 * Paints the icon pictures: notice badges, loading-animation frames, app and site tiles, share
 * buttons, the avatar, small decorations and the logo mark. Two local helpers hold the shared
 * shapes: roundBadge, a gradient disc with a darker outline and an upper sheen, and tile, a
 * rounded square with a sheen and a light inner edge. Glyphs, glows, text and colour mixing come
 * from Paint.h. Most geometry is written on a fixed unit grid and scaled by u, the width divided
 * by the grid size, so one function serves several canvas sizes, while site and service indexes
 * pick from small static tables wrapped with a modulo.
 */
#include "Drawings.h"
#include "Paint.h"

#include <QLinearGradient>
#include <QRadialGradient>
#include <cmath>
#include <numbers>

using namespace Qt::StringLiterals;

namespace genassets {

namespace {

// Returns the whole canvas as a floating-point rectangle at the origin.
QRectF canvas(QSize s)
{
    return QRectF(QPointF(0, 0), QSizeF(s));
}

void roundBadge(QPainter& p, const QRectF& r, const QColor& top, const QColor& bottom)
{
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    // The outline is the bottom colour darkened by Qt's factor 118, its value divided by 1.18, so
    // the edge always keeps the badge's hue.
    p.setPen(QPen(bottom.darker(118), 1));
    p.setBrush(g);
    p.drawEllipse(r);
    // A soft sheen on the upper half reads as a glossy but flat badge.
    QLinearGradient sheen(r.topLeft(), QPointF(r.left(), r.center().y()));
    sheen.setColorAt(0, QColor(255, 255, 255, 70));
    sheen.setColorAt(1, QColor(255, 255, 255, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(sheen);
    // The sheen ellipse is inset 12 % at each side and 5 % at the top, and it ends at the middle:
    // on a 38-px badge it is about 28.9 wide and 17.1 tall.
    p.drawEllipse(r.adjusted(r.width() * 0.12, r.height() * 0.05, -r.width() * 0.12, -r.height() * 0.5));
}

// A rounded square app tile with a vertical gradient and a light top edge.
void tile(QPainter& p, const QRectF& r, const QColor& top, const QColor& bottom)
{
    // The corner radius scales with the width: the 46-px tile of a 48-px logo gets about 10.6.
    const qreal radius = r.width() * 0.23;
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawRoundedRect(r, radius, radius);
    // The sheen is drawn over the same rounded shape, so it follows the corners, and it fades out
    // by half height.
    QLinearGradient sheen(r.topLeft(), QPointF(r.left(), r.top() + r.height() * 0.5));
    sheen.setColorAt(0, QColor(255, 255, 255, 60));
    sheen.setColorAt(1, QColor(255, 255, 255, 0));
    p.setBrush(sheen);
    p.drawRoundedRect(r, radius, radius);
    p.setPen(QPen(QColor(255, 255, 255, 50), 1));
    p.setBrush(Qt::NoBrush);
    // The inner line is inset half a pixel so the 1-px pen falls on pixel centres.
    p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
}

} // namespace

void paintInfoIcon(QPainter& p, QSize s)
{
    const QRectF r = canvas(s).adjusted(1, 1, -1, -1);
    roundBadge(p, r, QColor(86, 190, 240), QColor(28, 134, 200));
    // Units are on a 38-unit grid; the 40-px icon is inset to 38, so u is 1.
    const qreal u = r.width() / 38.0;
    const QPointF c = r.center();
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    // The dot sits 8.5 units above centre and the stem runs from 3.5 above to 10.5 below, leaving
    // a gap between them.
    p.drawEllipse(QPointF(c.x(), c.y() - 8.5 * u), 2.6 * u, 2.6 * u);
    p.drawRoundedRect(QRectF(c.x() - 2.3 * u, c.y() - 3.5 * u, 4.6 * u, 14 * u), 2.3 * u, 2.3 * u);
}

void paintErrorIcon(QPainter& p, QSize s)
{
    const QRectF r = canvas(s).adjusted(1, 1, -1, -1);
    roundBadge(p, r, QColor(246, 110, 110), QColor(206, 52, 58));
    const qreal u = r.width() / 38.0;
    const QPointF c = r.center();
    // Two crossed strokes with round caps, each arm reaching 7 units from the centre.
    p.setPen(QPen(Qt::white, 4.2 * u, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(c + QPointF(-7 * u, -7 * u), c + QPointF(7 * u, 7 * u));
    p.drawLine(c + QPointF(-7 * u, 7 * u), c + QPointF(7 * u, -7 * u));
}

void paintCautionIcon(QPainter& p, QSize s)
{
    const qreal w = s.width(), h = s.height();
    // Units come from the width alone: 40 px gives u = 1, while the 16-px small caution sign gives
    // 0.4 and an outline of 1.28 px.
    const qreal u = w / 40.0;
    QPainterPath tri;
    // The apex is 3 units from the top, the base 4 units above the bottom, and the base corners 2
    // units in from the sides.
    tri.moveTo(w / 2, 3 * u);
    tri.lineTo(w - 2 * u, h - 4 * u);
    tri.lineTo(2 * u, h - 4 * u);
    tri.closeSubpath();
    QLinearGradient g(0, 3 * u, 0, h - 4 * u);
    g.setColorAt(0, QColor(255, 204, 92));
    g.setColorAt(1, QColor(240, 150, 24));
    // A thick round-joined outline in the fill's own colour rounds the triangle's corners.
    p.setPen(QPen(QColor(234, 144, 22), 3.2 * u, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(g);
    p.drawPath(tri);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    const qreal cx = w / 2;
    // The exclamation bar spans y 13 to 25 units and its dot is centred at 29.5.
    p.drawRoundedRect(QRectF(cx - 2.1 * u, 13 * u, 4.2 * u, 12 * u), 2.1 * u, 2.1 * u);
    p.drawEllipse(QPointF(cx, 29.5 * u), 2.4 * u, 2.4 * u);
}

void paintLoadingFrame(QPainter& p, QSize s, int frame)
{
    // Nine dots on a ring; frame f lights dot f and lets the dots behind it fade, so the frames
    // 0-8 played in order turn clockwise.
    const QPointF c = canvas(s).center();
    const qreal ring = s.width() * 0.36;
    const int dots = 9;
    p.setPen(Qt::NoPen);
    for (int i = 0; i < dots; ++i) {
        // Adding dots before the modulo keeps the result non-negative when i is past frame: frame
        // 2 and dot 5 give (2 - 5 + 9) % 9 = 6, so t = 1 - 6/9 ≈ 0.33.
        const int behind = (frame - i + dots) % dots; // 0 = head
        const qreal t = 1.0 - behind / qreal(dots);
        // Dot 0 sits at the top; with y growing downwards, a rising angle moves clockwise.
        const double angle = -std::numbers::pi / 2 + 2 * std::numbers::pi * i / dots;
        const QPointF at = c + QPointF(std::cos(angle) * ring, std::sin(angle) * ring);
        // At 56 px the head (t = 1) gets radius 4.48 and the dot eight behind (t = 1/9) about 2.7.
        const qreal radius = s.width() * (0.045 + 0.035 * t);
        if (behind == 0)
            drawGlow(p, at, radius * 2.6, QColor(120, 220, 255, 120));
        // mix is given t squared, so the dot three behind gets a weight of 0.44 rather than 0.67.
        p.setBrush(mix(QColor(170, 214, 240, 70), QColor(255, 255, 255, 255), t * t));
        p.drawEllipse(at, radius, radius);
    }
}

void paintMoreIcon(QPainter& p, QSize s)
{
    const QRectF r = canvas(s).adjusted(2.5, 2.5, -2.5, -2.5);
    // The 2.5-px inset on 48 px leaves 43, so the corner radius and the arm length are both about
    // 10.3.
    const qreal radius = r.width() * 0.24;
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, QColor(255, 255, 255, 82));
    g.setColorAt(1, QColor(255, 255, 255, 38));
    p.setPen(QPen(QColor(255, 255, 255, 150), 1.2));
    p.setBrush(g);
    p.drawRoundedRect(r, radius, radius);
    const QPointF c = r.center();
    const qreal arm = r.width() * 0.24;
    // The plus is drawn first as a faint dark copy 0.8 px lower and then in white, which gives it
    // a drop shadow.
    p.setPen(QPen(QColor(0, 0, 0, 45), 3.6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(c + QPointF(-arm, 0.8), c + QPointF(arm, 0.8));
    p.drawLine(c + QPointF(0, -arm + 0.8), c + QPointF(0, arm + 0.8));
    p.setPen(QPen(Qt::white, 3.6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(c + QPointF(-arm, 0), c + QPointF(arm, 0));
    p.drawLine(c + QPointF(0, -arm), c + QPointF(0, arm));
}

void paintIconHighlight(QPainter& p, QSize s)
{
    const QRectF r = canvas(s).adjusted(1, 1, -1, -1);
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, QColor(255, 255, 255, 78));
    g.setColorAt(1, QColor(255, 255, 255, 34));
    p.setPen(QPen(QColor(255, 255, 255, 120), 1));
    p.setBrush(g);
    // The corner radius is a fixed 12 px whatever the canvas size.
    p.drawRoundedRect(r, 12, 12);
}

void paintDefaultAppLogo(QPainter& p, QSize s)
{
    const QRectF r = canvas(s).adjusted(1, 1, -1, -1);
    tile(p, r, QColor(132, 156, 184), QColor(82, 104, 134));
    // The glyph box is inset by 24 % of the width on every side, top and bottom included: 46 px
    // leaves about 23.9 square.
    drawGlyph(p, u"apps"_s,
              r.adjusted(r.width() * 0.24, r.width() * 0.24, -r.width() * 0.24, -r.width() * 0.24),
              QColor(255, 255, 255, 235));
}

void paintSampleAppIcon(QPainter& p, QSize s)
{
    const QRectF r = canvas(s).adjusted(1, 1, -1, -1);
    tile(p, r, QColor(64, 204, 190), QColor(30, 136, 196));
    drawGlyph(p, u"apps"_s,
              r.adjusted(r.width() * 0.24, r.width() * 0.24, -r.width() * 0.24, -r.width() * 0.24),
              Qt::white);
}

void paintSiteTile(QPainter& p, QSize s, int site)
{
    // One calm colour and one character per site; the real site logos are not ours to ship.
    struct Mark
    {
        QColor top, bottom;
        // Points to a static UTF-16 literal that QString::fromUtf16 reads up to its terminating
        // null.
        const char16_t* mark;
    };
    static const Mark looks[10] = {
        {QColor(64, 200, 214), QColor(30, 120, 196), u"V"},
        {QColor(88, 140, 240), QColor(44, 86, 200), u"百"},
        {QColor(240, 96, 96), QColor(196, 40, 52), u"易"},
        {QColor(80, 170, 240), QColor(26, 112, 196), u"腾"},
        {QColor(255, 150, 70), QColor(236, 92, 30), u"淘"},
        {QColor(236, 84, 84), QColor(180, 26, 38), u"京"},
        {QColor(255, 128, 96), QColor(222, 70, 50), u"微"},
        {QColor(96, 196, 120), QColor(40, 148, 80), u"搜"},
        {QColor(255, 176, 64), QColor(230, 120, 20), u"豆"},
        {QColor(250, 112, 112), QColor(210, 56, 64), u"新"},
    };
    // The index is taken modulo 10, so site 10 wraps back to the first entry.
    const Mark& look = looks[site % 10];
    const QRectF r = canvas(s).adjusted(1.5, 1.5, -1.5, -1.5);
    tile(p, r, look.top, look.bottom);
    // The character's font size is half the tile height, which is 26 for the 52-px tile left on a
    // 55-px canvas, and it is drawn half a pixel high.
    drawCentredText(p, r.translated(0, -0.5), QString::fromUtf16(look.mark), uiFont(r.height() * 0.5, true),
                    Qt::white, true);
}

void paintSiteHighlight(QPainter& p, QSize s)
{
    const QRectF r = canvas(s).adjusted(0.5, 0.5, -0.5, -0.5);
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, QColor(0, 178, 238, 40));
    g.setColorAt(1, QColor(0, 178, 238, 22));
    p.setPen(QPen(QColor(0, 178, 238, 120), 1));
    p.setBrush(g);
    p.drawRoundedRect(r, 10, 10);
}

void paintShareButton(QPainter& p, QSize s, int service)
{
    struct Mark
    {
        QColor top, bottom;
        const char16_t* mark;
    };
    static const Mark looks[5] = {
        {QColor(255, 120, 100), QColor(222, 56, 48), u"新"}, // Sina Weibo
        {QColor(86, 184, 246), QColor(30, 128, 206), u"腾"}, // Tencent Weibo
        {QColor(255, 204, 80), QColor(240, 150, 20), u"Q"},  // QZone
        {QColor(72, 146, 236), QColor(26, 90, 190), u"人"},  // Renren
        {QColor(252, 128, 70), QColor(226, 76, 30), u"开"},  // Kaixin001
    };
    // The entry order matches the service names in the manifest, which passes each name's position
    // as service.
    const Mark& look = looks[service % 5];
    const QRectF r = canvas(s).adjusted(1, 1, -1, -1);
    roundBadge(p, r, look.top, look.bottom);
    // The character is set at 46 % of the badge height, about 17.5 on the 38-px badge of a 36-px
    // canvas.
    drawCentredText(p, r, QString::fromUtf16(look.mark), uiFont(r.height() * 0.46, true), Qt::white, true);
}

void paintAvatar(QPainter& p, QSize s)
{
    const QRectF r = canvas(s);
    // The gradient runs corner to corner, from the top-left to the bottom-right.
    QLinearGradient g(r.topLeft(), r.bottomRight());
    g.setColorAt(0, QColor(120, 214, 222));
    g.setColorAt(1, QColor(44, 120, 196));
    p.fillRect(r, g);
    // A soft white glow up and left of centre, reaching 0.6 of the width, lights the backdrop
    // before the figure is drawn.
    drawGlow(p, QPointF(r.width() * 0.3, r.height() * 0.2), r.width() * 0.6, QColor(255, 255, 255, 70));
    // The figure's box is inset at the sides and top but not at the bottom, so it runs to the
    // lower edge.
    drawGlyph(p, u"user"_s, r.adjusted(r.width() * 0.14, r.height() * 0.16, -r.width() * 0.14, 0),
              QColor(255, 255, 255, 236));
}

void paintTipDecoration(QPainter& p, QSize s)
{
    const QRectF r = canvas(s).adjusted(1, 1, -1, -1);
    drawGlyph(p, u"bell"_s, r, QColor(226, 132, 24));
}

void paintMessageDecoration(QPainter& p, QSize s)
{
    const QRectF r = canvas(s).adjusted(1, 1, -1, -1);
    drawGlyph(p, u"envelope"_s, r, colours::accent);
}

void paintLogoMark(QPainter& p, const QRectF& r)
{
    // Takes a rectangle rather than a canvas size, so the mark can be drawn at any place inside a
    // larger picture.
    const qreal radius = r.width() * 0.24;
    QLinearGradient g(r.topLeft(), r.bottomRight());
    g.setColorAt(0, QColor(64, 214, 204));
    g.setColorAt(1, QColor(36, 110, 214));
    // save and restore wrap the tile, so the caller's pen and brush come back before the glyph is
    // drawn.
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawRoundedRect(r, radius, radius);
    QLinearGradient sheen(r.topLeft(), QPointF(r.left(), r.center().y()));
    sheen.setColorAt(0, QColor(255, 255, 255, 70));
    sheen.setColorAt(1, QColor(255, 255, 255, 0));
    p.setBrush(sheen);
    p.drawRoundedRect(r, radius, radius);
    p.restore();
    // The glyph margin is 20 % of the width, with 0.9 of it on top and 1.1 below, so the glyph
    // sits slightly high: a 50-px mark gets 9 px above and 11 below.
    const qreal m = r.width() * 0.2;
    drawGlyph(p, u"sail"_s, r.adjusted(m, m * 0.9, -m, -m * 1.1), Qt::white);
}

} // namespace genassets
