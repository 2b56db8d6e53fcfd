#pragma once

#include <QString>

namespace vela {

// Where the shared database is and how to reach it; read from the installation's settings file.
struct ConnectionSettings
{
    enum class Kind
    {
        SQLite,
        PostgreSQL,
        SqlServer
    };

    Kind kind = Kind::SQLite;
    QString database; // SQLite: absolute file path; PostgreSQL: database name; SQL Server: catalogue
    QString host;
    int port = 0;
    QString user;
    QString password;
    QString odbcDriver = QStringLiteral("FreeTDS"); // SQL Server only
    QString tdsVersion = QStringLiteral("7.4");     // SQL Server only
    // How long a connection attempt or a statement may take before it counts as failed. A
    // server that cannot be reached never sees its own statement timeout, so the client keeps one.
    int timeoutSeconds = 10;

    QString qtDriverName() const;
    // For SQL Server: the ODBC connection string that carries server, port and catalogue.
    QString odbcConnectionString() const;
};

} // namespace vela
