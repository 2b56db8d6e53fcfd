#pragma once

#include <QRect>

class QWidget;

namespace vela {

// A control's twips rectangle is the truth; its pixel geometry is derived from it. The rectangle
// is kept on the widget so that other code and tests read back exactly what was set.
void SetTwipsGeometry(QWidget* widget, const QRect& twips);
void MoveTwips(QWidget* widget, QPoint topLeft);
void ResizeTwips(QWidget* widget, QSize size);
// The twips rectangle last set; for a widget never placed in twips, its pixel geometry in twips.
QRect TwipsGeometry(const QWidget* widget);

} // namespace vela
