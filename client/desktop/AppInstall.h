#pragma once

#include <QString>

namespace vela {

class Client;
class DataStore;
class ScreenWindow;

// Adds the app called name (as the store page gave it) to screen: refuses an app the screen has
// and a full screen before anything is written, then records the app, the screen's count and
// the install counter in one transaction and puts the icon up. Failures are told with a toast
// and leave the store as it was. True when the app was added.
bool InstallFromPage(Client& client, ScreenWindow& screen, const QString& name);

// Removes icon i (1 … IconCount) from screen: the id in that slot of the screen's id text, the
// screen's count and the delete counter change in one transaction, then the later apps move
// forward one icon. A failure is told with a toast and changes nothing. True when deleted.
bool DeleteAppFromScreen(Client& client, ScreenWindow& screen, int i);

// The store's part of each, in one transaction: the app's id appended to screen n's ids, the
// screen's count and the install counter raised; and the id in slot i taken out, the screen's count
// lowered, the delete counter raised. Each counter changes in the database, so changes made by
// another computer at the same time are kept. Data-store errors reach the caller.
void RecordInstall(DataStore& store, const QString& account, int n, const QString& appid);
void RecordDelete(DataStore& store, const QString& account, int n, int i);

} // namespace vela
