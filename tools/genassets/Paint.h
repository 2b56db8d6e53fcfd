#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRectF>
#include <QString>
#include <cstdint>

// Small drawing helpers shared by every picture of the generator.
namespace genassets {

namespace colours {
inline const QColor barBlue{87, 148, 215}; // the navigation bar's own colour
inline const QColor accent{43, 163, 214};  // calm blue of buttons and highlights
inline const QColor teal{32, 178, 170};
inline const QColor navy{11, 31, 56};
inline const QColor deepBlue{22, 64, 112};
inline const QColor gold{226, 196, 114}; // the bar's hover colour
inline const QColor linkBlue{0, 178, 238};
inline const QColor ink{38, 50, 64};
inline const QColor danger{229, 72, 77};
inline const QColor warning{245, 166, 35};
inline const QColor panel{250, 252, 254};
inline const QColor hairline{207, 219, 232};
} // namespace colours

// Deterministic pseudo-random numbers: every run must produce identical files.
class Rng final
{
public:
    explicit Rng(std::uint32_t seed) : m_state(seed ? seed : 0x9E3779B9u) {}
    std::uint32_t next()
    {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 17;
        m_state ^= m_state << 5;
        return m_state;
    }
    // Uniform in [0, 1).
    double unit() { return (next() >> 8) / double(1u << 24); }
    double range(double lo, double hi) { return lo + (hi - lo) * unit(); }

private:
    std::uint32_t m_state;
};

QPainterPath roundedRect(const QRectF& rect, qreal radius);

// A glyph from the embedded SVG set (":/glyphs/<name>.svg"), drawn in one colour.
void drawGlyph(QPainter& p, const QString& name, const QRectF& target, const QColor& colour);

// The UI font of the pictures; it carries the Chinese glyphs as well.
QFont uiFont(qreal pixelSize, bool bold = false);

// Text centred in a rectangle, with an optional soft shadow for light text on photos.
void drawCentredText(QPainter& p, const QRectF& rect, const QString& text, const QFont& font,
                     const QColor& colour, bool shadow = false);

// Fine noise against banding in the large gradients before they become JPEGs.
void addGrain(QImage& image, std::uint32_t seed, int amplitude);

// A soft round glow: a radial gradient from colour to transparent.
void drawGlow(QPainter& p, const QPointF& centre, qreal radius, const QColor& colour);

QColor withAlpha(QColor colour, int alpha);
QColor mix(const QColor& a, const QColor& b, qreal t);

} // namespace genassets
