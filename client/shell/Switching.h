#pragma once

class QWidget;

namespace vela {

class Shell;

// Moving between the views: the five desktop screens, the navigation screen, the discovery
// screen and the plain desktop. The window that comes into view slides in from the right; those
// that leave slide out to the right and hide.
void SwitchToDesktop(Shell& shell);
void SwitchToScreen(Shell& shell, int k);
void SwitchToNavigation(Shell& shell);
void SwitchToDiscovery(Shell& shell);
void SwitchToWindowsDesktop(Shell& shell);
// The switch that leads to view v (a view:: value other than Desktop leads to that view).
void SwitchToView(Shell& shell, int v);

void SlideIn(QWidget* window);
void SlideOut(QWidget* window);
// Show = 1: show and slide in; otherwise hide = 1: slide out from the left edge; otherwise the
// request makes no sense and the user is told so.
void SlideScreenOne(Shell& shell, int show, int hide);
void SlideNavigation(Shell& shell, int show, int hide);
void SlideDiscovery(Shell& shell, int show, int hide);

// Screen n's background, reloaded from its file (a missing file keeps the current one), and the
// colour the last skin gave its icon names.
void ReloadScreenBackground(Shell& shell, int n);

} // namespace vela
