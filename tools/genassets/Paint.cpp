/*
 * Drawing helpers shared by the asset painters: rounded paths, tinted SVG glyphs, the UI font,
 * centred text, film grain, radial glows and colour arithmetic. Each helper takes a painter or
 * image from its caller and, where it changes painter state, restores it before returning.
 * drawGlyph and uiFont keep function-local statics, so glyph renderers and the font family are
 * resolved once per process and reused by later calls.
 */
#include "Paint.h"

#include <QFontDatabase>
#include <QHash>
#include <QRadialGradient>
#include <QSvgRenderer>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace genassets {

// The same radius is used on both axes and is in absolute pixels, not a percentage of the
// rectangle.
QPainterPath roundedRect(const QRectF& rect, qreal radius)
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

void drawGlyph(QPainter& p, const QString& name, const QRectF& target, const QColor& colour)
{
    // One renderer per glyph name, created on first request and kept for every later call with
    // that name.
    static QHash<QString, QSvgRenderer*> renderers;
    QSvgRenderer*& renderer = renderers[name];
    if (!renderer)
        renderer = new QSvgRenderer(u":/glyphs/"_s + name + u".svg"_s);
    Q_ASSERT(renderer->isValid());

    // Render at the device size first, so small glyphs stay crisp, then tint the coverage.
    const QTransform t = p.worldTransform();
    // The mask is sized in device pixels: a 16×16 target under a 2× transform gives a 32×32 mask,
    // and a zero-sized target still gets at least 1×1.
    const QRectF device = t.mapRect(target);
    const QSize size(qMax(1, qCeil(device.width())), qMax(1, qCeil(device.height())));
    QImage mask(size, QImage::Format_ARGB32_Premultiplied);
    mask.fill(Qt::transparent);
    {
        QPainter mp(&mask);
        mp.setRenderHint(QPainter::Antialiasing);
        renderer->render(&mp, QRectF(QPointF(0, 0), device.size()));
        // SourceIn keeps the glyph's antialiased coverage as alpha and replaces its colours with
        // the single tint.
        mp.setCompositionMode(QPainter::CompositionMode_SourceIn);
        mp.fillRect(mask.rect(), colour);
    }
    p.save();
    // Without the reset, the world transform would scale the already device-sized mask a second
    // time.
    p.resetTransform();
    p.drawImage(device.topLeft(), mask);
    p.restore();
}

QFont uiFont(qreal pixelSize, bool bold)
{
    // Resolved once; the wanted family name is returned whether or not the fallback file could be
    // added.
    static const QString family = [] {
        const QString wanted = u"WenQuanYi Micro Hei"_s;
        if (!QFontDatabase::families().contains(wanted)) {
            // Offscreen runs may not see fontconfig's list; the Debian file is the same font.
            QFontDatabase::addApplicationFont(u"/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"_s);
        }
        return wanted;
    }();
    QFont font(family);
    // Rounded to whole pixels with a floor of 1, so 13.6 gives 14 and 0.3 gives 1.
    font.setPixelSize(qMax(1, qRound(pixelSize)));
    font.setBold(bold);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

void drawCentredText(QPainter& p, const QRectF& rect, const QString& text, const QFont& font,
                     const QColor& colour, bool shadow)
{
    p.save();
    p.setFont(font);
    if (shadow) {
        p.setPen(QColor(0, 0, 0, 90));
        // The shadow drops by a sixteenth of the pixel size but at least 1 px: 24 px text gives
        // 1.5, 14 px text gives 1.
        p.drawText(rect.translated(0, qMax<qreal>(1, font.pixelSize() / 16.0)), Qt::AlignCenter, text);
    }
    p.setPen(colour);
    p.drawText(rect, Qt::AlignCenter, text);
    p.restore();
}

void addGrain(QImage& image, std::uint32_t seed, int amplitude)
{
    Rng rng(seed);
    // The image must hold 32 bits per pixel, since each scan line is read as QRgb. Amplitude 3
    // gives span 7, so each pixel shifts all three colour channels by the same n in −3..3, clamped
    // to 0..255, with alpha untouched.
    const int span = 2 * amplitude + 1;
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int n = int(rng.next() % unsigned(span)) - amplitude;
            const QRgb c = line[x];
            line[x] = qRgba(std::clamp(qRed(c) + n, 0, 255), std::clamp(qGreen(c) + n, 0, 255),
                            std::clamp(qBlue(c) + n, 0, 255), qAlpha(c));
        }
    }
}

void drawGlow(QPainter& p, const QPointF& centre, qreal radius, const QColor& colour)
{
    QRadialGradient g(centre, radius);
    g.setColorAt(0, colour);
    // The middle stop keeps 45 % of the alpha, so alpha 110 becomes 49 and the glow falls off
    // softly before reaching zero at the rim.
    g.setColorAt(0.45, withAlpha(colour, colour.alpha() * 45 / 100));
    g.setColorAt(1, withAlpha(colour, 0));
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawEllipse(centre, radius, radius);
    p.restore();
}

QColor withAlpha(QColor colour, int alpha)
{
    colour.setAlpha(std::clamp(alpha, 0, 255));
    return colour;
}

QColor mix(const QColor& a, const QColor& b, qreal t)
{
    // Linear interpolation on every channel including alpha: t 0 gives a, t 1 gives b, and
    // mix(white, barBlue, 0.16) gives roughly (228, 238, 249).
    return QColor::fromRgbF(
        float(a.redF() + (b.redF() - a.redF()) * t), float(a.greenF() + (b.greenF() - a.greenF()) * t),
        float(a.blueF() + (b.blueF() - a.blueF()) * t), float(a.alphaF() + (b.alphaF() - a.alphaF()) * t));
}

} // namespace genassets
