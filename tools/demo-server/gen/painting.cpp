/*
 * Holds the skin palettes and the drawing helpers shared by the logo and skin generators: a
 * generated screen background, the rounded logo tile, a fixed interface font and a save step that
 * creates folders. background layers a diagonal gradient, a radial glow, a per-variant motif,
 * faint bubbles and three wavy bands along the bottom, each painted over the last. Its random
 * numbers are seeded from the variant and the palette, so the same inputs always draw the same
 * picture. saveImage reports a failure on standard error and returns false, leaving the exit code
 * to the caller.
 */
#include "painting.h"

#include <QDir>
#include <QFileInfo>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QRandomGenerator>
#include <cmath>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace Painting {

// Built once on first call; skins index into it by ordinal modulo its size.
const QList<Palette>& palettes()
{
    // The first six are light scenes with dark texts; the catalogue gives each skin its text
    // colour as blue × 65536 + green × 256 + red.
    static const QList<Palette> list = {
        {u"晨曦"_s, QColor(0xfd, 0xe6, 0xc8), QColor(0xf8, 0xb1, 0x95), QColor(0xf6, 0x72, 0x80),
         QColor(255, 250, 230), QColor(96, 40, 0)},
        {u"湖光"_s, QColor(0xd8, 0xf3, 0xf6), QColor(0x8e, 0xc5, 0xe6), QColor(0x4a, 0x90, 0xc0),
         QColor(240, 255, 255), QColor(10, 50, 0)},
        {u"森林"_s, QColor(0xe6, 0xf4, 0xd8), QColor(0x9c, 0xcf, 0x9a), QColor(0x3f, 0x8f, 0x5f),
         QColor(250, 255, 235), QColor(20, 70, 0)},
        {u"薰衣草"_s, QColor(0xee, 0xe4, 0xfa), QColor(0xc3, 0xb1, 0xe1), QColor(0x8b, 0x6f, 0xc4),
         QColor(255, 250, 255), QColor(60, 20, 0)},
        {u"珊瑚"_s, QColor(0xff, 0xec, 0xe3), QColor(0xff, 0xb4, 0xa2), QColor(0xe5, 0x6b, 0x6f),
         QColor(255, 245, 235), QColor(110, 30, 0)},
        {u"麦田"_s, QColor(0xfb, 0xf3, 0xd5), QColor(0xe9, 0xc8, 0x7a), QColor(0xc8, 0x8a, 0x2e),
         QColor(255, 252, 230), QColor(90, 60, 0)},
        // The second group: night scenes with light texts, so a change of group shows at a glance.
        {u"夜空"_s, QColor(0x0b, 0x1a, 0x3a), QColor(0x1f, 0x3b, 0x73), QColor(0x4a, 0x6f, 0xd1),
         QColor(90, 120, 200), QColor(255, 236, 179)},
        {u"深海"_s, QColor(0x06, 0x26, 0x2f), QColor(0x0f, 0x4c, 0x5c), QColor(0x2a, 0x9d, 0x8f),
         QColor(60, 160, 170), QColor(200, 255, 240)},
        {u"暮色"_s, QColor(0x2a, 0x15, 0x38), QColor(0x5b, 0x2a, 0x4e), QColor(0xc0, 0x5a, 0x7a),
         QColor(220, 120, 140), QColor(255, 220, 230)},
        {u"墨竹"_s, QColor(0x17, 0x23, 0x1b), QColor(0x2f, 0x4a, 0x36), QColor(0x6a, 0xa3, 0x6f),
         QColor(120, 180, 120), QColor(230, 255, 200)},
    };
    return list;
}

// Linear blend of all four channels, alpha included: t 0 gives a, t 1 gives b, and t 0.7 moves 70
// % of the way from a to b.
static QColor mix(const QColor& a, const QColor& b, qreal t)
{
    return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * t, a.greenF() + (b.greenF() - a.greenF()) * t,
                            a.blueF() + (b.blueF() - a.blueF()) * t,
                            a.alphaF() + (b.alphaF() - a.alphaF()) * t);
}

// Takes the colour by value, so the palette entry passed in is not changed.
static QColor withAlpha(QColor colour, int alpha)
{
    colour.setAlpha(alpha);
    return colour;
}

QImage background(const Palette& palette, QSize size, int variant)
{
    // RGB32 has no alpha, which is fine because the base gradient below paints every pixel first.
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal w = size.width();
    const qreal h = size.height();
    // The seed depends only on the variant and the palette, so every run places the bubbles
    // identically.
    QRandomGenerator random(quint32(variant * 7919 + palette.name.size() * 31 + palette.top.rgb()));

    // Base: a gentle diagonal whose angle shifts a little with the variant.
    const qreal tilt = 0.15 * std::sin(variant * 1.3);
    // For variant 0 the tilt is 0 and the gradient runs from (0.2 w, 0) to (0.8 w, h); variant 1
    // gives 0.15 × sin(1.3) ≈ 0.14 and a steeper line.
    QLinearGradient base(QPointF(w * (0.2 + tilt), 0), QPointF(w * (0.8 - tilt), h));
    base.setColorAt(0, palette.top);
    base.setColorAt(0.65, mix(palette.top, palette.bottom, 0.7));
    base.setColorAt(1, palette.bottom);
    painter.fillRect(image.rect(), base);

    // Soft light: a large glow where the sun would be.
    const QPointF sun(w * (0.18 + 0.11 * (variant % 7)), h * (0.18 + 0.05 * (variant % 3)));
    // The sun steps across with the variant: at 1920 × 1080, variant 0 centres the glow at (345.6,
    // 194.4) and variant 1 at (556.8, 248.4); the glow's radius is 0.6 h.
    QRadialGradient glow(sun, h * 0.6);
    glow.setColorAt(0, withAlpha(palette.glow, 200));
    glow.setColorAt(0.4, withAlpha(palette.glow, 70));
    glow.setColorAt(1, withAlpha(palette.glow, 0));
    painter.fillRect(image.rect(), glow);

    // One motif per screen, so switching screens shows a change of scene.
    painter.setPen(Qt::NoPen);
    // Only variants 2 and 3 get an extra motif, a sun disc or two translucent ribbons; every other
    // variant goes straight on to the bubbles.
    if (variant == 2) {
        const QPointF centre(w * 0.72, h * 0.42);
        QRadialGradient disc(centre, h * 0.22);
        disc.setColorAt(0, withAlpha(palette.glow, 230));
        disc.setColorAt(0.85, withAlpha(mix(palette.glow, palette.accent, 0.25), 150));
        disc.setColorAt(1, withAlpha(palette.accent, 0));
        painter.setBrush(disc);
        painter.drawEllipse(centre, h * 0.22, h * 0.22);
    } else if (variant == 3) {
        for (int band = 0; band < 2; ++band) {
            QPainterPath ribbon;
            const qreal y0 = h * (0.15 + 0.22 * band);
            ribbon.moveTo(0, y0 + h * 0.25);
            ribbon.cubicTo(w * 0.3, y0 - h * 0.1, w * 0.6, y0 + h * 0.35, w, y0);
            ribbon.lineTo(w, y0 + h * 0.08);
            ribbon.cubicTo(w * 0.6, y0 + h * 0.43, w * 0.3, y0 - h * 0.02, 0, y0 + h * 0.33);
            ribbon.closeSubpath();
            // The first ribbon is glow at alpha 90, the second accent at alpha 40.
            painter.setBrush(withAlpha(band ? palette.accent : palette.glow, band ? 40 : 90));
            painter.drawPath(ribbon);
        }
    }

    // Floating bubbles, few and faint (more on the fifth screen).
    const int bubbles = variant == 4 ? 40 : 14;
    // Bubbles stay in the top three quarters of the height, above most of the hills; every third
    // one uses the accent tone.
    for (int i = 0; i < bubbles; ++i) {
        const QPointF centre(random.bounded(w), random.bounded(h * 0.75));
        // The radius runs from 0.02 h up to just under 0.11 h.
        const qreal radius = h * (0.02 + random.bounded(0.09));
        QRadialGradient bubble(centre, radius);
        const QColor tone = (i % 3 == 0) ? palette.accent : palette.glow;
        bubble.setColorAt(0, withAlpha(tone, 60));
        bubble.setColorAt(0.8, withAlpha(tone, 28));
        bubble.setColorAt(1, withAlpha(tone, 0));
        painter.setPen(Qt::NoPen);
        painter.setBrush(bubble);
        painter.drawEllipse(centre, radius, radius);
    }

    // Layered hills (or waves on odd variants) along the bottom.
    painter.setPen(Qt::NoPen);
    // Three layers drawn back to front, each lower, flatter and more opaque than the last: for an
    // even variant at height 1080, layer 0 sits at y 756 with amplitude 64.8 and layer 2 at y
    // 950.4 with 21.6.
    for (int layer = 0; layer < 3; ++layer) {
        const qreal baseY = h * (0.70 + 0.09 * layer);
        const qreal amplitude = h * (variant % 2 ? 0.025 : 0.06) / (layer + 1);
        const qreal frequency = (variant % 2 ? 3.0 : 1.3) + layer * 0.7;
        const qreal phase = variant * 0.9 + layer * 1.7;
        QPainterPath hill;
        hill.moveTo(0, h);
        // 65 samples across the width; the second, faster sine at 40 % amplitude breaks up the
        // regular wave.
        for (int x = 0; x <= 64; ++x) {
            const qreal px = w * x / 64.0;
            const qreal py = baseY + amplitude * std::sin(frequency * 2 * M_PI * x / 64.0 + phase) +
                             amplitude * 0.4 * std::sin(frequency * 5.1 * M_PI * x / 64.0 + phase * 2);
            hill.lineTo(px, py);
        }
        hill.lineTo(w, h);
        hill.closeSubpath();
        // The fill starts at the main sine's crest and shifts toward the accent at the bottom
        // edge.
        QLinearGradient fill(0, baseY - amplitude, 0, h);
        const QColor shade = mix(palette.bottom, palette.accent, 0.25 + 0.22 * layer);
        fill.setColorAt(0, withAlpha(shade, 120 + 40 * layer));
        fill.setColorAt(1, withAlpha(mix(shade, palette.accent, 0.3), 160 + 30 * layer));
        painter.setBrush(fill);
        painter.drawPath(hill);
    }
    painter.end();
    return image;
}

void roundedTile(QPainter& painter, const QRectF& rect, const QColor& from, const QColor& to)
{
    QLinearGradient fill(rect.topLeft(), rect.bottomRight());
    fill.setColorAt(0, from);
    fill.setColorAt(1, to);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    // The corner radius is 22 % of the width, 20.24 grid units for the 92-unit logo tile.
    const qreal radius = rect.width() * 0.22;
    painter.drawRoundedRect(rect, radius, radius);
    // A faint sheen on the upper half gives the tile some depth.
    QLinearGradient sheen(rect.topLeft(), QPointF(rect.left(), rect.center().y()));
    sheen.setColorAt(0, QColor(255, 255, 255, 70));
    sheen.setColorAt(1, QColor(255, 255, 255, 0));
    painter.setBrush(sheen);
    painter.drawRoundedRect(rect, radius, radius);
}

QFont uiFont(qreal pixelSize, QFont::Weight weight)
{
    QFont font(u"WenQuanYi Micro Hei"_s);
    // The size is rounded to whole pixels before any painter scale applies, so in the logo grid 15
    // means 15 grid units.
    font.setPixelSize(qRound(pixelSize));
    font.setWeight(weight);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

bool saveImage(const QImage& image, const QString& fileName, int quality)
{
    // The parent folder is created first so nested output paths need no setup; if that fails, the
    // save below fails and is reported.
    QDir().mkpath(QFileInfo(fileName).absolutePath());
    // The format follows the file suffix; quality -1 keeps the writer's default.
    if (!image.save(fileName, nullptr, quality)) {
        std::fprintf(stderr, "vela-demo-assets: cannot write %s\n", qPrintable(fileName));
        return false;
    }
    return true;
}

} // namespace Painting
