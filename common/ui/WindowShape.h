#pragma once

#include <QRegion>
#include <QSize>

class QWidget;

namespace vela {

// Whole-window opacity, 0 (invisible) to 255 (opaque). Values outside are clamped.
void SetWindowAlpha(QWidget* window, int alpha);
// The opacity last given by SetWindowAlpha (255 for a window never given one).
int WindowAlpha(const QWidget* window);

// A rectangle of `size` whose corners are cut by an ellipse of cornerWidth × cornerHeight
// pixels, built row by row so that it is the same on every platform.
QRegion RoundedRegion(QSize size, int cornerWidth, int cornerHeight);

// Gives the window a rounded outline of its current size.
void RoundWindowCorners(QWidget* window, int cornerWidth, int cornerHeight);
// Gives the window a rounded outline now and again whenever it is activated or resized, so the
// outline follows size changes.
void KeepRoundedCorners(QWidget* window, int cornerWidth, int cornerHeight);
// Stops following and gives the window its plain rectangle back.
void ReleaseRoundedCorners(QWidget* window);

} // namespace vela
