#pragma once

#include "AppWindow.h"

#include <QString>
#include <QUrl>
#include <functional>

namespace vela {

class Client;
class ScreenWindow;

// The address an app is opened at: its catalogue address with the query parameter from=nubo
// (joined with "&" where the address has a query already; a fragment stays at the end).
QUrl AppAddress(const QString& appurl);
// The address a refresh loads: the one shown with its iXd marker set to marker, so there is only
// ever one and the rest of the query (from=nubo) stays.
QUrl RefreshedAddress(const QUrl& shown, const QString& marker);

// The size an app window opens at: the catalogue's pixels in twips, kept within the display's
// work area (a catalogue may ask for more than the screen has).
QSize AppWindowSize(const QString& heightPixels, const QString& widthPixels, const QRect& workAreaTwips);

// A new app window for name at url, height × width twips, centred on the display and shown.
AppWindow* OpenApp(Client& client, const AppBrowserFactory& browsers, const QString& name, const QUrl& url,
                   int height, int width);
// Opens the app of icon i of screen (i = 0: the app store, at once) and counts the opening. The
// app is looked up on the store's worker as the screen's action: while it is pending, another
// opening from that screen starts nothing. opened gets the new window. A failure is told with a
// toast and opens no window. False when nothing was started.
bool OpenIcon(Client& client, ScreenWindow& screen, int i, const AppBrowserFactory& browsers,
              std::function<void(AppWindow*)> opened);

} // namespace vela
