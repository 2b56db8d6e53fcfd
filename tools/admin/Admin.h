#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QTextStream;

namespace vela {

class DataStore;

namespace admin {

// Creates the database (the embedded one's file owner-only), the schema when it is missing and
// the settings row when it is missing. Returns false when there was nothing to do.
bool InitDatabase(DataStore& store);

// Replaces the catalogues (app, news, daohang, skin) with the catalogue's rows and sets its
// settings-row fields; "{site}" in any value becomes the maker's web server address.
// Running it twice leaves the same rows.
void SeedCatalogue(DataStore& store, const QJsonObject& catalogue, const QString& site);

// Asks for a secret a command needs (a password), showing prompt; nullopt when none comes.
using SecretReader = std::function<std::optional<QString>(const QString& prompt)>;

// The operators' command line; args without the program name.
// The settings come from defaultRoot's own file, or from settingsFiles when given (an installed
// package); "--root" names another root and its own file. Passwords are asked of readSecret, never
// taken from the command line, where other users of the computer could read them.
int Run(const QStringList& args, const QString& defaultRoot, QTextStream& out, QTextStream& err,
        const QStringList& settingsFiles = {}, const SecretReader& readSecret = {});

} // namespace admin
} // namespace vela
