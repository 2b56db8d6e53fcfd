/*
 * Turns the shared-database settings into what Qt needs: the SQL driver name for each kind of
 * server and, for SQL Server, an ODBC connection string.
 */
#include "ConnectionSettings.h"

using namespace Qt::StringLiterals;

namespace vela {

QString ConnectionSettings::qtDriverName() const
{
    switch (kind) {
    case Kind::SQLite:
        return u"QSQLITE"_s;
    case Kind::PostgreSQL:
        return u"QPSQL"_s;
    case Kind::SqlServer:
        return u"QODBC"_s;
    }
    // Reached only for a value outside the three kinds, and it gives an empty name.
    return {};
}

QString ConnectionSettings::odbcConnectionString() const
{
    // Braces keep a value with ';' from splitting into further attributes.
    auto braced = [](const QString& v) -> QString {
        QString escaped = v;
        // A closing brace is doubled inside the braces, so "a}b" becomes "{a}}b}".
        escaped.replace(u'}', u"}}"_s);
        return u'{' + escaped + u'}';
    };
    QString s = u"DRIVER="_s + braced(odbcDriver) + u";SERVER="_s + braced(host);
    // A port of 0 or below leaves PORT out, so the driver's own default applies.
    if (port > 0)
        s += u";PORT="_s + QString::number(port);
    s += u";DATABASE="_s + braced(database) + u";TDS_Version="_s + tdsVersion + u";ClientCharset=UTF-8"_s;
    return s;
}

} // namespace vela
