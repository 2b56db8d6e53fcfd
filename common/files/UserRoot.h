#pragma once

#include "InstallSettings.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace vela {

// Where a program's install root is. A developer's install root (scripts/run.sh, cmake --install)
// holds its own settings file, bin/vela.ini, and is used as it is. An installed package has none
// in its read-only program folder: each user then gets a root of their own in their data folder,
// laid out with the same paths below it, whose settings come from the system-wide file that the
// user's own file may override.
struct InstallLocation
{
    QString root;
    // The settings files to read, the later ones overriding the earlier; empty for a developer's
    // root, which reads its own bin/vela.ini.
    QStringList settingsFiles;
    bool perUser = false;
};

namespace userroot {
// The system-wide settings of an installed package; VELA_SYSTEM_SETTINGS names another file
// (a package unpacked into a scratch folder).
QString SystemSettingsFile();
// The user's own settings, read after the system-wide ones (~/.config/vela/vela.ini).
QString UserSettingsFile();
// The user's root (~/.local/share/Vela).
QString UserRootFolder();
// Whether a path below the root is the user's to write: it is copied into the user's root
// rather than linked to the program folder.
bool IsWritable(QStringView relative);
} // namespace userroot

// Finds the install root of the programs in programFolder and, for a package, lays out or brings
// up to date the user's root: folders made, the writable files copied when missing, every other
// file linked to the program folder, links to files the program folder no longer has removed.
// Fails with a message the user can act on when the user's root cannot be laid out.
bool LocateInstallRoot(const QString& programFolder, InstallLocation* location, QString* error);
// The settings of a located root.
std::optional<InstallSettings> LoadSettings(const InstallLocation& location, QString* error);

} // namespace vela
