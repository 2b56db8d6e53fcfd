#pragma once

#include "datastore/ConnectionSettings.h"

#include <QString>
#include <QTemporaryDir>
#include <memory>
#include <optional>

namespace vela::test {

// A fresh install root in a temporary folder: the default settings file pointing at an SQLite
// database inside it, and the first state files.
class TempInstallRoot
{
public:
    TempInstallRoot();
    QString path() const { return m_dir.path(); }
    QString file(const QString& relative) const;
    ConnectionSettings sqlite() const;
    // Rewrites bin/vela.ini; `body` is the whole file.
    void writeSettings(const QByteArray& body) const;
    static QByteArray defaultSettings();

private:
    QTemporaryDir m_dir;
};

// The PostgreSQL server CI starts, as "host=… port=… dbname=… user=… password=…" in VELA_TEST_PG.
// Each test program gets its own database (created on demand) so programs can run in parallel.
// In a run through the pooler (VELA_TEST_POOLER=pgbouncer) the settings lead to a PgBouncer in
// transaction mode with one server connection, which the fixture starts in front of the server,
// and the database is one of that run's own. nullopt where the run cannot be made: say
// PostgresMissing() when skipping.
std::optional<ConnectionSettings> Postgres(const QString& databaseSuffix);
// Why Postgres() gave nothing, for a test's skip message.
QByteArray PostgresMissing();
// Whether this run goes through the pooler.
bool ThroughPooler();

// The offscreen platform has no window opacity or shapes and says so at every use; the widgets
// keep them anyway, so tests that fade and shape windows silence that one message.
void QuietOffscreenWarnings();

// Drops every table of the schema, so a shared server starts each case clean.
void DropSchema(const ConnectionSettings& settings);

} // namespace vela::test
