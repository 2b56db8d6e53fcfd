#pragma once

#include <QString>

namespace vela {

// The local files that mirror an account's desktop, relative to the install root.

// Creates what a first sign-in on this computer needs: bin/app/<account>/ with its title file
// ("none") and the folders of screens 2–5, each with "0" in yingyongshu.txt. What exists is left
// as it is. False when the account cannot be a folder name or a folder could not be made.
bool PrepareAccountFolders(const QString& installRoot, const QString& account);

// The per-app file of icon i on screen n: screen 1's lie in the account folder itself.
QString AppRecordFile(const QString& account, int n, int i);

// The downloaded logo of an app; empty when the name cannot be a file name.
QString AppLogoFile(const QString& installRoot, const QString& appName);

} // namespace vela
