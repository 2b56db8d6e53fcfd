#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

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

// The operators' command line; args without the program name.
// The settings come from defaultRoot's own file, or from settingsFiles when given (an installed
// package); "--root" names another root and its own file.
int Run(const QStringList& args, const QString& defaultRoot, QTextStream& out, QTextStream& err,
        const QStringList& settingsFiles = {});

} // namespace admin
} // namespace vela
