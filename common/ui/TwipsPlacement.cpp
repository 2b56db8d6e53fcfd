/*
 * Keeps each widget's twips rectangle as a dynamic property and derives the pixel geometry from
 * it. Moving or resizing reads that rectangle back, changes one part and sets it again.
 */
#include "TwipsPlacement.h"

#include "values/Twips.h"

#include <QVariant>
#include <QWidget>

namespace vela {

namespace {
constexpr char TwipsProperty[] = "velaTwips";
}

void SetTwipsGeometry(QWidget* widget, const QRect& twips)
{
    widget->setProperty(TwipsProperty, twips);
    widget->setGeometry(TwipsToPixels(twips));
}

void MoveTwips(QWidget* widget, QPoint topLeft)
{
    QRect r = TwipsGeometry(widget);
    r.moveTopLeft(topLeft);
    SetTwipsGeometry(widget, r);
}

void ResizeTwips(QWidget* widget, QSize size)
{
    QRect r = TwipsGeometry(widget);
    r.setSize(size);
    SetTwipsGeometry(widget, r);
}

QRect TwipsGeometry(const QWidget* widget)
{
    const QVariant v = widget->property(TwipsProperty);
    // Without the property, the pixel geometry is converted back, which can differ from intended
    // twips by rounding.
    return v.isValid() ? v.toRect() : PixelsToTwips(widget->geometry());
}

} // namespace vela
