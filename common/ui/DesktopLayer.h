#pragma once

class QWidget;

namespace vela {

class DesktopShell;

// Creates the window (not yet shown) and hands it to the desktop layer, below every other window;
// the widget's own flags follow what the shell set.
void EnterDesktopLayer(QWidget* window, DesktopShell& shell);

// The windows above ordinary ones (the bar, the tip bar, pop-ups, toasts, notices) go with the
// user to every workspace, as the screens do: a workspace switched to never lacks them.
void KeepOnEveryWorkspace(QWidget* window);

// The bar, the tip bar, toasts and message pop-ups: frameless windows that stay above ordinary
// ones on every workspace, off the taskbar. Called in the window's constructor; the window's
// other flags (not taking the keyboard) stay.
void EnterTopLayer(QWidget* window);

} // namespace vela
