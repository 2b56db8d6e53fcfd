/*
 * Sets up what the tests run on. A temporary install root gets default settings, default state
 * files and a SQLite file under bin. When VELA_TEST_PG names a server, each test gets a PostgreSQL
 * database of its own, reached directly or through one pgbouncer started once per process.
 * PostgresMissing explains why Postgres() gave nothing, and DropSchema drops every table the
 * schema defines.
 */
#include "Fixtures.h"

#include "PgBouncer.h"
#include "datastore/Schema.h"
#include "files/StateFiles.h"

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

using namespace Qt::StringLiterals;

namespace vela::test {

TempInstallRoot::TempInstallRoot()
{
    writeSettings(defaultSettings());
    StateFiles(path()).ensureDefaults();
}

QString TempInstallRoot::file(const QString& relative) const
{
    return QDir(path()).filePath(relative);
}

QByteArray TempInstallRoot::defaultSettings()
{
    return "[database]\ndriver=sqlite\n[sqlite]\nfile=bin/vela.db\n"
           "[web]\nsite=http://127.0.0.1:9\ndateserver=http://127.0.0.1:9\n";
}

void TempInstallRoot::writeSettings(const QByteArray& body) const
{
    QDir().mkpath(file(u"bin"_s));
    QFile f(file(u"bin/vela.ini"_s));
    // If the file cannot be opened, nothing is written and nothing is reported.
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(body);
}

ConnectionSettings TempInstallRoot::sqlite() const
{
    ConnectionSettings s;
    s.kind = ConnectionSettings::Kind::SQLite;
    s.database = file(u"bin/vela.db"_s);
    return s;
}

bool ThroughPooler()
{
    // Any other value, or none, means a direct run.
    return qEnvironmentVariable("VELA_TEST_POOLER") == u"pgbouncer"_s;
}

QByteArray PostgresMissing()
{
    // These checks follow Postgres()'s two refusals in the same order; the last line is reached
    // only when neither applies.
    if (qEnvironmentVariableIsEmpty("VELA_TEST_PG"))
        return "no PostgreSQL server here (VELA_TEST_PG unset); CI runs these cases";
    if (ThroughPooler() && PgBouncerProgram().isEmpty())
        return "pgbouncer is not installed (Debian's package pgbouncer): the run through the pooler "
               "cannot be made here; CI runs it";
    return "PostgreSQL cannot be used here";
}

namespace {

// The pooler of a run through one, started on first use and ended with the program.
const PgBouncer* Pooler(const ConnectionSettings& server)
{
    // This is made on the first call, with that call's server settings; later calls return the
    // same pooler whatever they pass, and it is destroyed when the program exits.
    static std::unique_ptr<PgBouncer> pooler;
    if (!pooler) {
        PgBouncer::Config config;
        config.serverHost = server.host;
        config.serverPort = server.port;
        config.user = server.user;
        config.password = server.password;
        // One server connection for every client: whatever a client left on it, the next one meets.
        config.poolSize = 1;
        pooler = std::make_unique<PgBouncer>(config);
        // A pooler that does not start ends the test process with its error.
        if (!pooler->isRunning())
            qFatal("pgbouncer is installed but did not start: %s", qPrintable(pooler->error()));
    }
    return pooler.get();
}

} // namespace

std::optional<ConnectionSettings> Postgres(const QString& databaseSuffix)
{
    const QString connection = QProcessEnvironment::systemEnvironment().value(u"VELA_TEST_PG"_s);
    // With no variable set, or a pooler run with no pgbouncer program, this returns nothing, and
    // PostgresMissing gives the reason.
    if (connection.isEmpty())
        return std::nullopt;
    if (ThroughPooler() && PgBouncerProgram().isEmpty())
        return std::nullopt;
    ConnectionSettings s;
    s.kind = ConnectionSettings::Kind::PostgreSQL;
    // The variable holds space-separated key=value pairs. A value is everything after the first
    // '=', so "password=a=b" gives "a=b". Unknown keys are ignored, and a value containing a space
    // would be cut apart.
    for (const QString& part : connection.split(u' ', Qt::SkipEmptyParts)) {
        const QString key = part.section(u'=', 0, 0);
        const QString value = part.section(u'=', 1);
        if (key == u"host"_s)
            s.host = value;
        else if (key == u"port"_s)
            s.port = value.toInt();
        else if (key == u"dbname"_s)
            s.database = value;
        else if (key == u"user"_s)
            s.user = value;
        else if (key == u"password"_s)
            s.password = value;
    }
    // The run through the pooler may go at the same time as the direct one: a database of its own.
    const QString target =
        s.database + u'_' + databaseSuffix + (ThroughPooler() ? u"_pgbouncer"_s : QString());
    {
        // The admin connection sits in its own scope so that every QSqlDatabase handle is gone
        // before removeDatabase, which Qt needs in order to remove the connection.
        QSqlDatabase admin = QSqlDatabase::addDatabase(u"QPSQL"_s, u"pg-admin"_s);
        admin.setHostName(s.host);
        admin.setPort(s.port);
        admin.setDatabaseName(s.database);
        admin.setUserName(s.user);
        admin.setPassword(s.password);
        // A set variable with an unreachable server ends the process instead of skipping the case.
        if (!admin.open())
            qFatal("VELA_TEST_PG is set but the server cannot be reached: %s",
                   qPrintable(admin.lastError().text()));
        {
            QSqlQuery q(admin);
            q.prepare(u"SELECT 1 FROM pg_database WHERE datname = ?"_s);
            q.addBindValue(target);
            q.exec();
            // The database is created only when pg_database has no row of that name, so later runs
            // reuse it with its contents. The name is escaped, since CREATE DATABASE cannot take a
            // bound parameter.
            if (!q.next())
                QSqlQuery(admin).exec(u"CREATE DATABASE "_s +
                                      admin.driver()->escapeIdentifier(target, QSqlDriver::TableName));
        }
        admin.close();
    }
    QSqlDatabase::removeDatabase(u"pg-admin"_s);
    s.database = target;
    // Clients then connect to the pooler on the local host at its port. The pooler was given the
    // real server's host and port before they are overwritten here.
    if (ThroughPooler()) {
        const PgBouncer* pooler = Pooler(s);
        s.host = u"127.0.0.1"_s;
        s.port = pooler->port();
    }
    return s;
}

void QuietOffscreenWarnings()
{
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context, const QString& text) {
        // Messages starting with this text are dropped; all others go to Qt's default output.
        if (!text.startsWith(u"This plugin does not support"_s))
            qt_message_output(type, context, text);
    });
}

void DropSchema(const ConnectionSettings& settings)
{
    // Each call uses a new connection name, so it never collides with a connection already
    // registered.
    const QString name = u"drop-"_s + QUuid::createUuid().toString();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(settings.qtDriverName(), name);
        db.setDatabaseName(settings.database);
        db.setHostName(settings.host);
        // A port of zero or less leaves the driver's default in place.
        if (settings.port > 0)
            db.setPort(settings.port);
        db.setUserName(settings.user);
        db.setPassword(settings.password);
        // If the database cannot be opened, nothing is dropped and nothing is reported; a failing
        // DROP is ignored as well.
        if (db.open()) {
            for (const TableDef& t : Tables())
                QSqlQuery(db).exec(u"DROP TABLE IF EXISTS "_s +
                                   db.driver()->escapeIdentifier(t.name, QSqlDriver::TableName));
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

} // namespace vela::test
