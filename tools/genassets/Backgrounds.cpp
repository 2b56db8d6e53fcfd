/*
 * Paints the generated background pictures onto a caller's QPainter at a caller-given size: five
 * desktop scenes picked by number, a splash, and two full-screen backdrops. Each scene layers the
 * private helpers in a fixed order, usually a gradient sky, then seeded ridges, stars, bands or
 * glows, then a vignette, with every random choice drawn from an Rng given a fixed seed. Each
 * public painter ends with finish, which ends the painter and adds grain when the device is a
 * QImage, so callers must not paint on p afterwards.
 */
#include "Drawings.h"
#include "Paint.h"

#include <QLinearGradient>
#include <QRadialGradient>
#include <cmath>
#include <numbers>
#include <vector>

using namespace Qt::StringLiterals;

namespace genassets {

namespace {

// Vertical gradient from the top edge to the bottom; each stop pairs a position from 0 to 1 with
// its colour.
void sky(QPainter& p, QSize s, std::initializer_list<std::pair<qreal, QColor>> stops)
{
    QLinearGradient g(0, 0, 0, s.height());
    for (const auto& [at, colour] : stops)
        g.setColorAt(at, colour);
    p.fillRect(QRect(QPoint(0, 0), s), g);
}

// A smooth curve through the points (Catmull-Rom turned into cubic segments).
QPainterPath smoothThrough(const std::vector<QPointF>& pts)
{
    // pts must not be empty, because front() is read before any size check.
    QPainterPath path(pts.front());
    for (size_t i = 0; i + 1 < pts.size(); ++i) {
        // At the ends the endpoint stands in for the missing neighbour, so the first and last
        // tangents are one-sided.
        const QPointF p0 = pts[i == 0 ? 0 : i - 1];
        const QPointF p1 = pts[i];
        const QPointF p2 = pts[i + 1];
        const QPointF p3 = pts[i + 2 < pts.size() ? i + 2 : i + 1];
        // Control points are p1 + (p2 − p0)/6 and p2 − (p3 − p1)/6. Example: for (0,0), (10,0),
        // (20,10), the first segment has p0 = p1 = (0,0) and gets controls (1.67, 0) and (6.67,
        // −1.67).
        path.cubicTo(p1 + (p2 - p0) / 6.0, p2 - (p3 - p1) / 6.0, p2);
    }
    return path;
}

// A hill or mountain line across the whole width, filled down to the bottom edge.
void ridge(QPainter& p, QSize s, std::uint32_t seed, qreal baseline, qreal amplitude, int points,
           const QColor& top, const QColor& bottom)
{
    Rng rng(seed);
    const qreal w = s.width(), h = s.height();
    std::vector<QPointF> pts;
    for (int i = 0; i <= points; ++i)
        pts.emplace_back(-w * 0.05 + w * 1.1 * i / points, h * baseline - h * amplitude * rng.unit());
    QPainterPath path = smoothThrough(pts);
    path.lineTo(w * 1.05, h);
    path.lineTo(-w * 0.05, h);
    path.closeSubpath();
    // Starts the gradient at h × (baseline − amplitude), the highest point a full unit draw would
    // give, so the top colour sits at the crest.
    QLinearGradient g(0, h * (baseline - amplitude), 0, h);
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawPath(path);
}

void stars(QPainter& p, QSize s, std::uint32_t seed, int count, qreal maxY)
{
    Rng rng(seed);
    p.setPen(Qt::NoPen);
    for (int i = 0; i < count; ++i) {
        // Multiplying a second draw into y pulls the stars towards the top of the allowed band.
        const QPointF at(rng.range(0, s.width()), rng.range(0, s.height() * maxY) * rng.unit());
        // The product of two draws keeps most radii near 0.5; only the few above 1.2 also get a
        // halo, at a third of the star's alpha.
        const qreal r = 0.5 + 1.1 * rng.unit() * rng.unit();
        const int alpha = int(70 + 170 * rng.unit());
        if (r > 1.2)
            drawGlow(p, at, r * 4, QColor(200, 230, 255, alpha / 3));
        p.setBrush(QColor(235, 245, 255, alpha));
        p.drawEllipse(at, r, r);
    }
}

// A flowing band between two wavy edges, for the abstract screens and the aurora.
void band(QPainter& p, QSize s, qreal centre, qreal thickness, qreal phase, qreal amplitude,
          const QColor& colour, const QColor& edge)
{
    const qreal w = s.width(), h = s.height();
    std::vector<QPointF> upper, lower;
    const int steps = 8;
    for (int i = 0; i <= steps; ++i) {
        const qreal x = -w * 0.05 + w * 1.1 * i / steps;
        const qreal t = double(i) / steps;
        // Nine points across; the centre line swings by amplitude × h, and phase shifts the wave
        // so bands with different phases do not line up.
        const qreal y = h * (centre + amplitude * std::sin(2 * std::numbers::pi * (t * 0.9 + phase)));
        // The thickness varies between 0.2 and 1.0 times thickness × h along the band.
        const qreal th =
            h * thickness * (0.6 + 0.4 * std::sin(2 * std::numbers::pi * (t * 0.7 + phase * 1.3)));
        upper.emplace_back(x, y - th / 2);
        lower.emplace_back(x, y + th / 2);
    }
    QPainterPath path = smoothThrough(upper);
    // The lower edge is reversed so the outline runs right along the top and back left along the
    // bottom; connectPath joins the two with a straight line.
    std::vector<QPointF> back(lower.rbegin(), lower.rend());
    path.connectPath(smoothThrough(back));
    path.closeSubpath();
    // Both ends of the gradient are the edge colour at zero alpha, so the band fades in from both
    // sides to full colour at its centre line.
    QLinearGradient g(0, h * (centre - thickness), 0, h * (centre + thickness));
    g.setColorAt(0, withAlpha(edge, 0));
    g.setColorAt(0.5, colour);
    g.setColorAt(1, withAlpha(edge, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawPath(path);
}

void finish(QPainter& p, std::uint32_t seed)
{
    // Grain hides the steps of long, dark gradients once the picture is a JPEG.
    auto* image = dynamic_cast<QImage*>(p.device());
    if (!image)
        return;
    // The painter is ended before addGrain, so all painting is on the image before the grain is
    // applied.
    p.end();
    addGrain(*image, seed, 2);
}

void vignette(QPainter& p, QSize s, int alpha)
{
    // On 1920 x 1080 the radius is 1440; the middle 792 px stay clear, and a corner about 1101 px
    // out is roughly 48 % of the way to the full alpha.
    QRadialGradient g(QPointF(s.width() / 2.0, s.height() / 2.0), s.width() * 0.75);
    g.setColorAt(0.55, QColor(0, 0, 0, 0));
    g.setColorAt(1, QColor(0, 0, 0, alpha));
    p.fillRect(QRect(QPoint(0, 0), s), g);
}

void desktopSea(QPainter& p, QSize s)
{
    const qreal w = s.width(), h = s.height();
    sky(p, s,
        {{0, QColor(10, 30, 60)},
         {0.38, QColor(24, 74, 126)},
         {0.62, QColor(70, 150, 176)},
         {0.64, QColor(40, 110, 146)},
         {1, QColor(8, 32, 58)}});
    drawGlow(p, QPointF(w * 0.66, h * 0.6), h * 0.55, QColor(190, 240, 235, 110));
    drawGlow(p, QPointF(w * 0.66, h * 0.61), h * 0.12, QColor(255, 250, 235, 150));
    // Far islands on the horizon.
    ridge(p, s, 11, 0.635, 0.05, 9, QColor(20, 60, 96, 230), QColor(20, 60, 96, 230));
    // The sea below the horizon, with the light's reflection on it.
    QLinearGradient sea(0, h * 0.63, 0, h);
    sea.setColorAt(0, QColor(36, 104, 142));
    sea.setColorAt(1, QColor(6, 28, 52));
    p.fillRect(QRectF(0, h * 0.63, w, h * 0.37), sea);
    Rng rng(12);
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 90; ++i) {
        // The power of 1.6 gathers the streaks towards the horizon.
        const qreal y = h * 0.64 + h * 0.36 * std::pow(rng.unit(), 1.6);
        // The spread grows from 0.04 of the width at the horizon to 0.29 at the bottom, so the
        // glitter fans out below the light at 0.66 × w.
        const qreal spread = 0.04 + 0.25 * (y - h * 0.64) / (h * 0.36);
        const qreal x = w * (0.66 + rng.range(-spread, spread));
        const qreal len = w * rng.range(0.01, 0.06);
        p.setBrush(QColor(220, 250, 245, int(rng.range(18, 60))));
        p.drawRoundedRect(QRectF(x - len / 2, y, len, 2 + 2 * rng.unit()), 1.5, 1.5);
    }
    vignette(p, s, 110);
}

// Draws at a sixteenth of the size and scales up: a cheap, deterministic blur for soft light.
template <typename Paint> void softLayer(QPainter& p, QSize s, QPainter::CompositionMode mode, Paint paint)
{
    const int factor = 16;
    // Integer division: 1920 x 1080 gives a 120 x 67 layer, which is then stretched back over the
    // whole size.
    const QSize small(s.width() / factor, s.height() / factor);
    QImage layer(small, QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    {
        QPainter lp(&layer);
        lp.setRenderHint(QPainter::Antialiasing);
        paint(lp, small);
    }
    // save and restore keep the composition mode and the hint from leaking into later drawing.
    p.save();
    p.setCompositionMode(mode);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(QRect(QPoint(0, 0), s), layer.scaled(s, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    p.restore();
}

void desktopAurora(QPainter& p, QSize s)
{
    sky(p, s, {{0, QColor(5, 14, 32)}, {0.6, QColor(12, 40, 70)}, {1, QColor(18, 58, 88)}});
    stars(p, s, 21, 420, 0.75);
    // Plus mode adds the bands' light onto the stars beneath, brightening them rather than
    // covering them.
    softLayer(p, s, QPainter::CompositionMode_Plus, [](QPainter& lp, QSize ls) {
        band(lp, ls, 0.30, 0.22, 0.10, 0.07, QColor(40, 200, 160, 90), QColor(40, 200, 160));
        band(lp, ls, 0.36, 0.14, 0.35, 0.05, QColor(60, 170, 230, 80), QColor(60, 170, 230));
        band(lp, ls, 0.25, 0.10, 0.62, 0.06, QColor(120, 110, 220, 55), QColor(120, 110, 220));
    });
    // Drawn after the aurora so the hills cover its lower edge.
    ridge(p, s, 22, 0.80, 0.10, 7, QColor(14, 36, 58), QColor(6, 16, 28));
    ridge(p, s, 23, 0.90, 0.07, 6, QColor(8, 22, 38), QColor(3, 10, 20));
    vignette(p, s, 90);
}

void desktopMountains(QPainter& p, QSize s)
{
    const qreal w = s.width(), h = s.height();
    sky(p, s,
        {{0, QColor(26, 44, 96)},
         {0.5, QColor(66, 96, 156)},
         {0.78, QColor(150, 150, 190)},
         {1, QColor(180, 160, 190)}});
    drawGlow(p, QPointF(w * 0.3, h * 0.72), h * 0.6, QColor(255, 196, 170, 80));
    ridge(p, s, 31, 0.60, 0.16, 8, QColor(92, 110, 168), QColor(70, 84, 140));
    ridge(p, s, 32, 0.70, 0.14, 9, QColor(62, 78, 136), QColor(44, 56, 104));
    ridge(p, s, 33, 0.80, 0.12, 10, QColor(38, 52, 100), QColor(26, 36, 74));
    ridge(p, s, 34, 0.91, 0.10, 8, QColor(20, 30, 64), QColor(12, 18, 42));
    vignette(p, s, 90);
}

void desktopWaves(QPainter& p, QSize s)
{
    const qreal w = s.width(), h = s.height();
    QLinearGradient g(0, 0, w, h);
    g.setColorAt(0, QColor(12, 34, 78));
    g.setColorAt(0.55, QColor(16, 78, 124));
    g.setColorAt(1, QColor(14, 112, 126));
    p.fillRect(QRectF(0, 0, w, h), g);
    drawGlow(p, QPointF(w * 0.8, h * 0.2), h * 0.7, QColor(80, 200, 220, 60));
    // Screen mode lightens where bands overlap; it is reset before the vignette, which must darken
    // with normal blending.
    p.setCompositionMode(QPainter::CompositionMode_Screen);
    const struct
    {
        // Passed to band in order as centre, thickness, phase and amplitude; each band's colour
        // also serves as its fading edge.
        qreal c, t, ph, a;
        QColor col;
    } bands[] = {
        {0.32, 0.30, 0.05, 0.08, QColor(60, 150, 230, 70)},
        {0.48, 0.24, 0.30, 0.06, QColor(40, 200, 200, 60)},
        {0.62, 0.30, 0.55, 0.07, QColor(90, 120, 230, 55)},
        {0.76, 0.20, 0.80, 0.05, QColor(40, 190, 180, 60)},
    };
    for (const auto& b : bands)
        band(p, s, b.c, b.t, b.ph, b.a, b.col, b.col);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    vignette(p, s, 100);
}

void desktopNight(QPainter& p, QSize s)
{
    const qreal w = s.width(), h = s.height();
    sky(p, s, {{0, QColor(4, 10, 26)}, {0.65, QColor(16, 38, 80)}, {1, QColor(30, 62, 106)}});
    stars(p, s, 51, 650, 0.8);
    drawGlow(p, QPointF(w * 0.78, h * 0.22), h * 0.3, QColor(200, 225, 255, 60));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(236, 242, 255));
    // The moon disc sits on the centre of the glow drawn just before it.
    p.drawEllipse(QPointF(w * 0.78, h * 0.22), h * 0.045, h * 0.045);
    ridge(p, s, 52, 0.82, 0.08, 5, QColor(26, 46, 84), QColor(12, 24, 48));
    ridge(p, s, 53, 0.92, 0.07, 4, QColor(14, 28, 56), QColor(6, 14, 30));
    vignette(p, s, 80);
}

} // namespace

void paintDesktop(QPainter& p, QSize s, int screen)
{
    // Screens 1 to 4 pick their own scene; any other number, including 0 or a negative one, gets
    // the night scene.
    switch (screen) {
    case 1:
        desktopSea(p, s);
        break;
    case 2:
        desktopAurora(p, s);
        break;
    case 3:
        desktopMountains(p, s);
        break;
    case 4:
        desktopWaves(p, s);
        break;
    default:
        desktopNight(p, s);
        break;
    }
    // The grain seed is 1000 + screen, e.g. 1003 for screen 3, apart from the 999, 2001 and 3002
    // of the other pictures.
    finish(p, 1000u + unsigned(screen));
}

void paintSplash(QPainter& p, QSize s)
{
    const qreal w = s.width(), h = s.height();
    const QPointF c(w / 2, h / 2);
    QRadialGradient g(c, w * 0.7);
    g.setColorAt(0, QColor(24, 74, 126));
    g.setColorAt(0.5, QColor(10, 34, 66));
    g.setColorAt(1, QColor(4, 12, 28));
    p.fillRect(QRectF(0, 0, w, h), g);
    stars(p, s, 71, 260, 1.0);

    // The sail's constellation around the mark, kept inside the middle 800 x 450 so the splash
    // still reads when a smaller screen crops its edges.
    const QPointF cons[] = {{-330, -150}, {-220, -190}, {-110, -120}, {120, -170}, {260, -110},
                            {330, 20},    {230, 150},   {-250, 130},  {-340, 30}};
    p.setPen(QPen(QColor(140, 200, 240, 60), 1.2));
    // Lines join the stars in list order, leaving an open chain rather than a closed outline.
    for (size_t i = 0; i + 1 < std::size(cons); ++i)
        p.drawLine(c + cons[i], c + cons[i + 1]);
    p.setPen(Qt::NoPen);
    for (const QPointF& d : cons) {
        drawGlow(p, c + d, 12, QColor(160, 220, 255, 110));
        p.setBrush(QColor(230, 245, 255));
        p.drawEllipse(c + d, 2.2, 2.2);
    }

    drawGlow(p, c + QPointF(0, -70), 300, QColor(60, 200, 210, 80));
    paintLogoMark(p, QRectF(c.x() - 90, c.y() - 200, 180, 180));
    // Both text boxes are placed relative to the centre, below the mark that ends at c.y() − 20.
    drawCentredText(p, QRectF(c.x() - 300, c.y() + 2, 600, 110), u"Vela"_s, uiFont(92, true), Qt::white,
                    true);
    drawCentredText(p, QRectF(c.x() - 300, c.y() + 112, 600, 40), u"云端桌面 · 随你而行"_s, uiFont(28),
                    QColor(214, 236, 250), false);
    // A quiet rule under the text.
    QLinearGradient rule(c.x() - 140, 0, c.x() + 140, 0);
    rule.setColorAt(0, QColor(120, 220, 230, 0));
    rule.setColorAt(0.5, QColor(120, 220, 230, 170));
    rule.setColorAt(1, QColor(120, 220, 230, 0));
    p.fillRect(QRectF(c.x() - 140, c.y() + 170, 280, 2), rule);
    finish(p, 999);
}

void paintNavigationScreen(QPainter& p, QSize s)
{
    // Stretched over the whole screen, so the layout is in fractions of the height: the dark
    // header holds the search box and the white headlines (to about 23 %), the light body the
    // site tiles and the black directory links.
    const qreal w = s.width(), h = s.height();
    QLinearGradient body(0, 0, 0, h);
    body.setColorAt(0, QColor(246, 249, 252));
    body.setColorAt(1, QColor(226, 236, 246));
    p.fillRect(QRectF(0, 0, w, h), body);
    drawGlow(p, QPointF(w * 0.12, h * 0.9), h * 0.5, QColor(43, 163, 214, 22));
    drawGlow(p, QPointF(w * 0.9, h * 0.6), h * 0.45, QColor(32, 178, 170, 18));

    QPainterPath header;
    header.moveTo(0, 0);
    header.lineTo(w, 0);
    header.lineTo(w, h * 0.235);
    header.cubicTo(w * 0.7, h * 0.262, w * 0.3, h * 0.236, 0, h * 0.252);
    header.closeSubpath();
    QLinearGradient hg(0, 0, w, h * 0.25);
    hg.setColorAt(0, QColor(10, 34, 68));
    hg.setColorAt(0.6, QColor(20, 70, 122));
    hg.setColorAt(1, QColor(22, 112, 140));
    p.setPen(Qt::NoPen);
    p.setBrush(hg);
    p.drawPath(header);
    p.save();
    // Clipped to the header, so its glow and stars stay out of the light body.
    p.setClipPath(header);
    drawGlow(p, QPointF(w * 0.5, h * 0.02), h * 0.35, QColor(60, 190, 220, 60));
    stars(p, s, 81, 90, 0.24);
    p.restore();
    p.setPen(QPen(QColor(255, 255, 255, 160), 2));
    p.setBrush(Qt::NoBrush);
    QPainterPath edge;
    edge.moveTo(w, h * 0.235);
    // Repeats the header's lower curve so the white line traces only that edge, not the whole
    // header outline.
    edge.cubicTo(w * 0.7, h * 0.262, w * 0.3, h * 0.236, 0, h * 0.252);
    p.drawPath(edge);
    finish(p, 2001);
}

void paintDiscoveryScreen(QPainter& p, QSize s)
{
    const qreal w = s.width(), h = s.height();
    QLinearGradient g(0, 0, w, h);
    g.setColorAt(0, QColor(8, 28, 58));
    g.setColorAt(0.6, QColor(24, 36, 92));
    g.setColorAt(1, QColor(16, 76, 104));
    p.fillRect(QRectF(0, 0, w, h), g);
    // The glows are drawn from one Rng in a fixed order, so changing how many values one glow
    // draws changes every later glow.
    Rng rng(3001);
    for (int i = 0; i < 28; ++i) {
        const QPointF c(rng.range(0, w), rng.range(0, h));
        const qreal r = rng.range(30, 180);
        const QColor tint = rng.unit() < 0.5 ? QColor(60, 200, 210) : QColor(130, 110, 230);
        drawGlow(p, c, r, withAlpha(tint, int(rng.range(20, 60))));
    }
    vignette(p, s, 90);
    finish(p, 3002);
}

} // namespace genassets
