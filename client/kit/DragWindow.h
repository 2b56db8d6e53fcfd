#pragma once

class QWidget;

namespace vela {

// Called from a borderless window's mouse-press on its background: once the pointer has moved a
// little with the button down, the window follows it until the button is released (a click or a
// double-click moves nothing). A maximised window stays where it is. Returns whether a drag is
// armed.
bool DragWindow(QWidget* form);

} // namespace vela
