#pragma once

#include "values/Twips.h"

#include <QRect>
#include <QVariant>
#include <QWidget>

namespace vela {

// The navigation and discovery screens keep each control's twips rectangle on the control as
// "twips", so what was laid out can be read back exactly; the pixel geometry follows from it.
inline void PlaceInTwips(QWidget* widget, const QRect& twips)
{
    widget->setProperty("twips", twips);
    widget->setGeometry(TwipsToPixels(twips));
}

inline QRect TwipsOf(const QWidget* widget)
{
    const QVariant v = widget->property("twips");
    return v.isValid() ? v.toRect() : PixelsToTwips(widget->geometry());
}

} // namespace vela
