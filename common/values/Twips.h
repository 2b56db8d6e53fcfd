#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

namespace vela {

// Geometry is kept in twips (15 to a pixel at 96 dpi); controls map their twips rectangle to
// device pixels only when they are placed.
inline constexpr int TwipsPerPixel = 15;

constexpr int TwipsToPixels(int twips)
{
    // Round half away from zero so that 7 twips and -7 twips stay symmetric.
    return twips >= 0 ? (twips + TwipsPerPixel / 2) / TwipsPerPixel
                      : -((-twips + TwipsPerPixel / 2) / TwipsPerPixel);
}
constexpr int PixelsToTwips(int pixels)
{
    return pixels * TwipsPerPixel;
}

inline QRect TwipsToPixels(const QRect& twips)
{
    return {TwipsToPixels(twips.x()), TwipsToPixels(twips.y()), TwipsToPixels(twips.width()),
            TwipsToPixels(twips.height())};
}
inline QRect PixelsToTwips(const QRect& px)
{
    return {PixelsToTwips(px.x()), PixelsToTwips(px.y()), PixelsToTwips(px.width()),
            PixelsToTwips(px.height())};
}
inline QSize PixelsToTwips(const QSize& px)
{
    return {PixelsToTwips(px.width()), PixelsToTwips(px.height())};
}
inline QPoint TwipsToPixels(const QPoint& t)
{
    return {TwipsToPixels(t.x()), TwipsToPixels(t.y())};
}

} // namespace vela
