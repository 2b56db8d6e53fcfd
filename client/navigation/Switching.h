#pragma once

class QWidget;

namespace vela {

class Client;

// Moving between the views: the five desktop screens, the navigation screen, the discovery
// screen and the plain desktop. The window that comes into view slides in from the right; those
// that leave slide out to the right and hide.
void SwitchToDesktop(Client& client);
void SwitchToScreen(Client& client, int k);
void SwitchToNavigation(Client& client);
void SwitchToDiscovery(Client& client);
void SwitchToWindowsDesktop(Client& client);

void SlideIn(QWidget* window);
void SlideOut(QWidget* window);
// Show = 1: show and slide in; otherwise hide = 1: slide out from the left edge; otherwise the
// request makes no sense and the user is told so.
void SlideScreenOne(Client& client, int show, int hide);
void SlideNavigation(Client& client, int show, int hide);
void SlideDiscovery(Client& client, int show, int hide);

// Screen n's background, reloaded from its file (a missing file keeps the current one).
void ReloadScreenBackground(Client& client, int n);

} // namespace vela
