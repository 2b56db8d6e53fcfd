// The computers' own role on a shared PostgreSQL server: the programs' rights and no more, so a
// password taken from one computer's settings cannot change the schema, the operators' settings
// and messages, or other tables.
#include "DataStore.h"
#include "Schema.h"

#include <QRegularExpression>
#include <QSqlDriver>
#include <libpq-fe.h>

using namespace Qt::StringLiterals;

namespace vela {

void DataStore::CreateClientRole(const QString& role, const QString& password)
{
    requireWorkerThread(__func__);
    if (m_settings.kind != ConnectionSettings::Kind::PostgreSQL)
        throw DataStoreError(DataStoreError::BadRequest, u"只有 PostgreSQL 数据库需要客户端角色"_s);
    // A plain name: no quoting surprises, and PostgreSQL's limit of 63 bytes.
    static const QRegularExpression plainName(u"^[a-z_][a-z0-9_]{0,62}$"_s);
    if (!plainName.match(role).hasMatch())
        throw DataStoreError(DataStoreError::BadRequest,
                             u"角色名“%1”无效：只可用小写字母、数字和下划线，以字母或下划线开头"_s.arg(role));
    if (role == m_settings.user)
        throw DataStoreError(DataStoreError::BadRequest, u"客户端角色不能是表的所有者“%1”"_s.arg(role));
    if (password.size() < 8)
        throw DataStoreError(DataStoreError::BadRequest, u"客户端角色的密码至少要 8 个字符"_s);

    QSqlDatabase db = connection();
    pg_conn* conn = postgresConnection(db);
    if (!conn)
        throw DataStoreError(3709, u"PostgreSQL 连接不可用"_s);
    // The verifier is made here: the password itself never travels, nor shows in the server's log.
    char* made = PQencryptPasswordConn(conn, password.toUtf8().constData(), role.toUtf8().constData(),
                                       "scram-sha-256");
    if (!made)
        throw DataStoreError(3709, QString::fromUtf8(PQerrorMessage(conn)).trimmed());
    const QString verifier = QString::fromLatin1(made);
    PQfreemem(made);
    // Base64 and '$', ':', '=': nothing that could end the quoted text.
    static const QRegularExpression plainVerifier(u"^[A-Za-z0-9+/=$:-]+$"_s);
    if (!plainVerifier.match(verifier).hasMatch())
        throw DataStoreError(DataStoreError::BadRequest, u"无法生成密码校验值"_s);

    const QSqlDriver* driver = db.driver();
    const QString name = driver->escapeIdentifier(role, QSqlDriver::TableName);
    InTransaction([&] {
        // A role that exists already is taken over only when it has no power beyond its tables'
        // rights: not a superuser, not a replication role, not above row security, a member of no
        // other role (whose rights it could take on).
        const QList<QVariantList> found =
            exec(u"SELECT rolsuper OR rolreplication OR rolbypassrls OR EXISTS (SELECT 1 FROM "
                 u"pg_auth_members m WHERE m.member = r.oid) FROM pg_roles r WHERE rolname = ?"_s,
                 {role})
                .rows;
        if (!found.isEmpty() && found.constFirst().value(0).toString() != u"f"_s)
            throw DataStoreError(
                DataStoreError::BadRequest,
                u"角色“%1”已存在，且有超出客户端所需的权限（超级用户、复制、绕过行安全或其他角色的成员），"
                u"不能作为客户端角色"_s.arg(role));
        // Signs in, and may do nothing else of its own: no roles, no databases, nor the rights of
        // roles it may later be made a member of (the other powers are off unless given).
        const QString attributes =
            u" WITH LOGIN NOCREATEDB NOCREATEROLE NOINHERIT PASSWORD '"_s + verifier + u'\'';
        exec((found.isEmpty() ? u"CREATE ROLE "_s : u"ALTER ROLE "_s) + name + attributes, {});
        // Qt's driver sets bytea_output at each connect, which a pooler in transaction mode does not
        // carry from one server connection to the next: as the role's own default, the setting
        // changes nothing on any connection.
        exec(u"ALTER ROLE "_s + name + u" SET bytea_output TO 'escape'"_s, {});
        // Where the schema still lets everybody make tables (databases made before PostgreSQL 15),
        // it no longer does.
        if (exec(u"SELECT has_schema_privilege(?, 'public', 'CREATE')"_s, {role})
                .rows.value(0)
                .value(0)
                .toString() == u"t"_s)
            exec(u"REVOKE CREATE ON SCHEMA public FROM PUBLIC"_s, {});
        for (const TableDef& t : Tables()) {
            const QString table = driver->escapeIdentifier(t.name, QSqlDriver::TableName);
            // Run again, the rights are what the programs need now, and nothing left from before.
            exec(u"REVOKE ALL ON "_s + table + u" FROM "_s + name, {});
        }
        for (const TableRights& r : ClientRights()) {
            const QString table = driver->escapeIdentifier(r.table, QSqlDriver::TableName);
            QStringList kinds = {u"SELECT"_s};
            if (r.insert)
                kinds << u"INSERT"_s;
            if (r.remove)
                kinds << u"DELETE"_s;
            exec(u"GRANT "_s + kinds.join(u", "_s) + u" ON "_s + table + u" TO "_s + name, {});
            if (r.updated.isEmpty())
                continue;
            QStringList fields;
            for (const QString& f : r.updated)
                fields << quoteField(r.table, f);
            exec(u"GRANT UPDATE ("_s + fields.join(u", "_s) + u") ON "_s + table + u" TO "_s + name, {});
        }
    });
}

} // namespace vela
