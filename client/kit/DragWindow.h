#pragma once

class QWidget;

namespace vela {

// Called from a borderless window's mouse-press on its background: the window follows the
// mouse until the button is released. A maximised window stays where it is. Returns whether a
// move began.
bool DragWindow(QWidget* form);

} // namespace vela
