#pragma once

class QWidget;

namespace vela {

class DesktopShell;

// Creates the window (not yet shown) and hands it to the desktop layer, below every other window;
// the widget's own flags follow what the shell set.
void EnterDesktopLayer(QWidget* window, DesktopShell& shell);

} // namespace vela
