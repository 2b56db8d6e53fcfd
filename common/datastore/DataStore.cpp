#include "DataStore.h"

#include "Schema.h"
#include "values/Numbers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QThread>
#include <cmath>

using namespace Qt::StringLiterals;

namespace vela {

namespace {

int errorNumber(const QSqlError& e)
{
    bool ok = false;
    const int native = e.nativeErrorCode().toInt(&ok);
    if (ok && native != 0)
        return native;
    // Drivers that report a SQLSTATE (PostgreSQL, ODBC) get a number from the kind of failure.
    switch (e.type()) {
    case QSqlError::ConnectionError:
        return 3709;
    case QSqlError::StatementError:
        return 3704;
    case QSqlError::TransactionError:
        return 3705;
    default:
        return 3700;
    }
}

QString errorText(const QSqlError& e)
{
    QString text = e.databaseText().trimmed();
    const QString driver = e.driverText().trimmed();
    if (text.isEmpty())
        return driver;
    if (!driver.isEmpty() && !text.contains(driver))
        text = driver + u": "_s + text;
    return text;
}

std::atomic<quint64> g_storeSerial{0};

// The database holds password and token hashes: only its owner may read it.
constexpr QFileDevice::Permissions OwnerOnly =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser;

// Takes group and other access away from a file that has it; the journal files SQLite keeps
// beside the database carry the same rows.
void tightenDatabaseFiles(const QString& database)
{
    for (const QString& suffix : {QString(), u"-journal"_s, u"-wal"_s, u"-shm"_s}) {
        const QString path = database + suffix;
        const QFileDevice::Permissions now = QFile::permissions(path);
        if (now != QFileDevice::Permissions() && (now & ~OwnerOnly) != QFileDevice::Permissions())
            QFile::setPermissions(path, now & OwnerOnly);
    }
}

} // namespace

QString FieldText(const QVariant& v)
{
    if (v.isNull() || !v.isValid())
        return {};
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return NumberText(v.toDouble());
    default:
        return v.toString();
    }
}

DataStore::DataStore(ConnectionSettings settings)
    : m_settings(std::move(settings)),
      m_connectionPrefix(u"vela-store-"_s + QString::number(++g_storeSerial) + u'-')
{
}

DataStore::~DataStore()
{
    QStringList names;
    {
        QMutexLocker lock(&m_namesMutex);
        names = m_connectionNames;
    }
    for (const QString& name : names) {
        {
            QSqlDatabase db = QSqlDatabase::database(name, false);
            if (db.isValid())
                db.close();
        }
        QSqlDatabase::removeDatabase(name);
    }
}

QSqlDatabase DataStore::connection()
{
    const QString name =
        m_connectionPrefix + QString::number(reinterpret_cast<quintptr>(QThread::currentThreadId()));
    QSqlDatabase db;
    if (QSqlDatabase::contains(name)) {
        db = QSqlDatabase::database(name, false);
    } else {
        db = QSqlDatabase::addDatabase(m_settings.qtDriverName(), name);
        if (!db.isValid())
            throw DataStoreError(DataStoreError::BadRequest,
                                 u"数据库驱动 %1 不可用"_s.arg(m_settings.qtDriverName()));
        switch (m_settings.kind) {
        case ConnectionSettings::Kind::SQLite:
            db.setDatabaseName(m_settings.database);
            // Vela and Parlo write the same file; wait for each other instead of failing at once.
            db.setConnectOptions(u"QSQLITE_BUSY_TIMEOUT=10000"_s);
            break;
        case ConnectionSettings::Kind::PostgreSQL:
            db.setDatabaseName(m_settings.database);
            db.setHostName(m_settings.host);
            if (m_settings.port > 0)
                db.setPort(m_settings.port);
            db.setUserName(m_settings.user);
            db.setPassword(m_settings.password);
            db.setConnectOptions(u"connect_timeout=10"_s);
            break;
        case ConnectionSettings::Kind::SqlServer:
            db.setDatabaseName(m_settings.odbcConnectionString());
            db.setUserName(m_settings.user);
            db.setPassword(m_settings.password);
            db.setConnectOptions(u"SQL_ATTR_LOGIN_TIMEOUT=10;SQL_ATTR_CONNECTION_TIMEOUT=10"_s);
            break;
        }
        QMutexLocker lock(&m_namesMutex);
        m_connectionNames << name;
    }
    if (!db.isOpen() && m_settings.kind == ConnectionSettings::Kind::SQLite)
        checkDatabaseFile();
    if (!db.isOpen() && !db.open()) {
        const QSqlError e = db.lastError();
        throw DataStoreError(errorNumber(e), errorText(e));
    }
    return db;
}

void DataStore::checkDatabaseFile() const
{
    // SQLite would quietly make an empty file, and the programs would then fail on missing tables.
    const QString& file = m_settings.database;
    if (!QFileInfo(file).isFile())
        throw DataStoreError(DataStoreError::NoDatabaseFile,
                             u"找不到数据库文件 %1，请先运行 vela-admin init 建立数据库。"_s.arg(
                                 QDir::toNativeSeparators(file)));
    tightenDatabaseFiles(file);
}

void DataStore::CreateDatabaseFile()
{
    if (m_settings.kind != ConnectionSettings::Kind::SQLite)
        return;
    const QString& file = m_settings.database;
    if (QFileInfo::exists(file))
        return;
    QDir().mkpath(QFileInfo(file).absolutePath());
    // An empty file is an empty SQLite database; made here, it is owner-only from the start.
    QFile created(file);
    if (!created.open(QIODevice::WriteOnly | QIODevice::NewOnly, OwnerOnly) && !QFileInfo(file).isFile())
        throw DataStoreError(
            DataStoreError::NoDatabaseFile,
            u"无法建立数据库文件 %1：%2"_s.arg(QDir::toNativeSeparators(file), created.errorString()));
}

void DataStore::ReleaseThreadConnection()
{
    const QString name =
        m_connectionPrefix + QString::number(reinterpret_cast<quintptr>(QThread::currentThreadId()));
    if (!QSqlDatabase::contains(name))
        return;
    QSqlDatabase::database(name, false).close();
    QSqlDatabase::removeDatabase(name);
    QMutexLocker lock(&m_namesMutex);
    m_connectionNames.removeAll(name);
}

QString DataStore::quoteTable(QStringView table) const
{
    const TableDef* t = FindTable(table);
    if (!t)
        throw DataStoreError(DataStoreError::BadRequest, u"未知的表 "_s + table);
    return QSqlDatabase::database(m_connectionPrefix +
                                      QString::number(reinterpret_cast<quintptr>(QThread::currentThreadId())),
                                  false)
        .driver()
        ->escapeIdentifier(t->name, QSqlDriver::TableName);
}

QString DataStore::quoteField(QStringView table, QStringView field) const
{
    const TableDef* t = FindTable(table);
    const FieldDef* f = t ? t->field(field) : nullptr;
    if (!f)
        throw DataStoreError(DataStoreError::BadRequest, u"未知的字段 "_s + table + u'.' + field);
    return QSqlDatabase::database(m_connectionPrefix +
                                      QString::number(reinterpret_cast<quintptr>(QThread::currentThreadId())),
                                  false)
        .driver()
        ->escapeIdentifier(f->name, QSqlDriver::FieldName);
}

QVariant DataStore::bindValue(QStringView table, QStringView field, const QVariant& v) const
{
    const TableDef* t = FindTable(table);
    const FieldDef* f = t ? t->field(field) : nullptr;
    if (f && f->kind == FieldKind::Number && v.typeId() == QMetaType::QString)
        return NumericValue(v.toString());
    return v;
}

void DataStore::fail(const QSqlError& error, QSqlDatabase& db)
{
    // A broken connection is opened again by the next operation.
    if (error.type() == QSqlError::ConnectionError || !db.isOpen())
        db.close();
    throw DataStoreError(errorNumber(error), errorText(error));
}

QSqlQuery DataStore::exec(const QString& sql, const QVariantList& binds)
{
    QSqlDatabase db = connection();
    QSqlQuery q(db);
    q.setForwardOnly(true);
    ++m_statements;
    if (binds.isEmpty()) {
        // Statements without values (schema, transactions) run as they are: some drivers
        // cannot prepare them.
        if (!q.exec(sql))
            fail(q.lastError(), db);
        return q;
    }
    if (!q.prepare(sql))
        fail(q.lastError(), db);
    for (const QVariant& b : binds)
        q.addBindValue(b);
    if (!q.exec())
        fail(q.lastError(), db);
    return q;
}

QString DataStore::LookupField(QStringView table, QStringView keyField, const QString& keyValue,
                               QStringView field)
{
    return LookupFields(table, keyField, keyValue, {field.toString()}).constFirst();
}

QString DataStore::LookupFieldOrEmpty(QStringView table, QStringView keyField, const QString& keyValue,
                                      QStringView field) noexcept
{
    try {
        return LookupField(table, keyField, keyValue, field);
    } catch (const DataStoreError&) {
        return {};
    } catch (...) {
        return {};
    }
}

QStringList DataStore::LookupFields(QStringView table, QStringView keyField, const QString& keyValue,
                                    const QStringList& fields)
{
    connection();
    QStringList cols;
    for (const QString& f : fields)
        cols << quoteField(table, f);
    const QString sql = u"SELECT "_s + cols.join(u", "_s) + u" FROM "_s + quoteTable(table) + u" WHERE "_s +
                        quoteField(table, keyField) + u" = ?"_s;
    QSqlQuery q = exec(sql, {keyValue});
    if (!q.next())
        throw DataStoreError(DataStoreError::NoCurrentRow,
                             u"找不到记录：[%1] 中 %2 为 '%3' 的行不存在"_s.arg(table, keyField, keyValue));
    QStringList out;
    for (int i = 0; i < fields.size(); ++i)
        out << FieldText(q.value(i)).trimmed();
    return out;
}

QHash<QString, QString> DataStore::LookupMany(QStringView table, QStringView keyField,
                                              const QStringList& keyValues, QStringView field)
{
    QHash<QString, QString> out;
    if (keyValues.isEmpty())
        return out;
    connection();
    QStringList unique = keyValues;
    unique.removeDuplicates();
    QStringList marks;
    QVariantList binds;
    for (const QString& k : unique) {
        marks << u"?"_s;
        binds << k;
    }
    const QString key = quoteField(table, keyField);
    const QString sql = u"SELECT "_s + key + u", "_s + quoteField(table, field) + u" FROM "_s +
                        quoteTable(table) + u" WHERE "_s + key + u" IN ("_s + marks.join(u',') + u')';
    QSqlQuery q = exec(sql, binds);
    while (q.next()) {
        const QString k = FieldText(q.value(0));
        if (!out.contains(k))
            out.insert(k, FieldText(q.value(1)).trimmed());
    }
    return out;
}

bool DataStore::RowExists(QStringView table, QStringView keyField, const QString& keyValue)
{
    connection();
    const QString key = quoteField(table, keyField);
    QSqlQuery q = exec(u"SELECT "_s + key + u" FROM "_s + quoteTable(table) + u" WHERE "_s + key + u" = ?"_s,
                       {keyValue});
    return q.next();
}

int DataStore::UpdateFields(QStringView table, QStringView keyField, const QString& keyValue,
                            const FieldValues& values)
{
    if (values.isEmpty())
        return 0;
    connection();
    QStringList sets;
    QVariantList binds;
    for (const auto& [field, value] : values) {
        sets << quoteField(table, field) + u" = ?"_s;
        binds << bindValue(table, field, value);
    }
    binds << keyValue;
    QSqlQuery q = exec(u"UPDATE "_s + quoteTable(table) + u" SET "_s + sets.join(u", "_s) + u" WHERE "_s +
                           quoteField(table, keyField) + u" = ?"_s,
                       binds);
    return q.numRowsAffected();
}

double DataStore::AddToField(QStringView table, QStringView keyField, const QString& keyValue,
                             QStringView field, double delta)
{
    connection();
    const QString f = quoteField(table, field);
    const QString t = quoteTable(table);
    const QString k = quoteField(table, keyField);
    QSqlQuery q =
        exec(u"UPDATE "_s + t + u" SET "_s + f + u" = COALESCE("_s + f + u", 0) + ? WHERE "_s + k + u" = ?"_s,
             {delta, keyValue});
    if (q.numRowsAffected() == 0)
        throw DataStoreError(DataStoreError::NoCurrentRow,
                             u"找不到记录：[%1] 中 %2 为 '%3' 的行不存在"_s.arg(table, keyField, keyValue));
    QSqlQuery r = exec(u"SELECT "_s + f + u" FROM "_s + t + u" WHERE "_s + k + u" = ?"_s, {keyValue});
    if (!r.next())
        throw DataStoreError(DataStoreError::NoCurrentRow,
                             u"找不到记录：[%1] 中 %2 为 '%3' 的行不存在"_s.arg(table, keyField, keyValue));
    return r.value(0).toDouble();
}

int DataStore::AddToFieldIf(QStringView table, QStringView keyField, const QString& keyValue,
                            QStringView field, double delta, QStringView guardField,
                            const QVariant& guardValue)
{
    connection();
    const QString f = quoteField(table, field);
    QSqlQuery q = exec(u"UPDATE "_s + quoteTable(table) + u" SET "_s + f + u" = COALESCE("_s + f +
                           u", 0) + ? WHERE "_s + quoteField(table, keyField) + u" = ? AND "_s +
                           quoteField(table, guardField) + u" = ?"_s,
                       {delta, keyValue, bindValue(table, guardField, guardValue)});
    return q.numRowsAffected();
}

void DataStore::RaiseField(QStringView table, QStringView keyField, const QString& keyValue,
                           QStringView field, double delta)
{
    connection();
    const QString f = quoteField(table, field);
    QSqlQuery q = exec(u"UPDATE "_s + quoteTable(table) + u" SET "_s + f + u" = COALESCE("_s + f +
                           u", 0) + ? WHERE "_s + quoteField(table, keyField) + u" = ?"_s,
                       {delta, keyValue});
    if (q.numRowsAffected() == 0)
        throw DataStoreError(DataStoreError::NoCurrentRow,
                             u"找不到记录：[%1] 中 %2 为 '%3' 的行不存在"_s.arg(table, keyField, keyValue));
}

void DataStore::LockRow(QStringView table, QStringView keyField, const QString& keyValue)
{
    connection();
    const QString k = quoteField(table, keyField);
    QSqlQuery q =
        exec(u"UPDATE "_s + quoteTable(table) + u" SET "_s + k + u" = "_s + k + u" WHERE "_s + k + u" = ?"_s,
             {keyValue});
    if (q.numRowsAffected() == 0)
        throw DataStoreError(DataStoreError::NoCurrentRow,
                             u"找不到记录：[%1] 中 %2 为 '%3' 的行不存在"_s.arg(table, keyField, keyValue));
}

bool DataStore::ReplaceField(QStringView table, QStringView keyField, const QString& keyValue,
                             QStringView field, const QString& expected, const QString& replacement)
{
    connection();
    const QString f = quoteField(table, field);
    // Compared as the programs read it: trimmed, with no text the same as an empty one.
    QSqlQuery q =
        exec(u"UPDATE "_s + quoteTable(table) + u" SET "_s + f + u" = ? WHERE "_s +
                 quoteField(table, keyField) + u" = ? AND LTRIM(RTRIM(COALESCE("_s + f + u", ''))) = ?"_s,
             {replacement, keyValue, expected});
    return q.numRowsAffected() > 0;
}

void DataStore::AppendToField(QStringView table, QStringView keyField, const QString& keyValue,
                              QStringView field, const QString& text)
{
    connection();
    const QString f = quoteField(table, field);
    // SQL Server joins texts with +, the others with ||.
    const QString joined = m_settings.kind == ConnectionSettings::Kind::SqlServer
                               ? u"COALESCE("_s + f + u", '') + ?"_s
                               : u"COALESCE("_s + f + u", '') || ?"_s;
    QSqlQuery q = exec(u"UPDATE "_s + quoteTable(table) + u" SET "_s + f + u" = "_s + joined + u" WHERE "_s +
                           quoteField(table, keyField) + u" = ?"_s,
                       {text, keyValue});
    if (q.numRowsAffected() == 0)
        throw DataStoreError(DataStoreError::NoCurrentRow,
                             u"找不到记录：[%1] 中 %2 为 '%3' 的行不存在"_s.arg(table, keyField, keyValue));
}

void DataStore::InsertRow(QStringView table, const FieldValues& values)
{
    connection();
    QStringList cols;
    QStringList marks;
    QVariantList binds;
    for (const auto& [field, value] : values) {
        cols << quoteField(table, field);
        marks << u"?"_s;
        binds << bindValue(table, field, value);
    }
    QSqlQuery q = exec(u"INSERT INTO "_s + quoteTable(table) + u" ("_s + cols.join(u", "_s) +
                           u") VALUES ("_s + marks.join(u", "_s) + u')',
                       binds);
}

int DataStore::DeleteRows(QStringView table, QStringView keyField, const QString& keyValue)
{
    connection();
    QSqlQuery q =
        exec(u"DELETE FROM "_s + quoteTable(table) + u" WHERE "_s + quoteField(table, keyField) + u" = ?"_s,
             {keyValue});
    return q.numRowsAffected();
}

int DataStore::DeleteAllRows(QStringView table)
{
    connection();
    QSqlQuery q = exec(u"DELETE FROM "_s + quoteTable(table), {});
    return q.numRowsAffected();
}

void DataStore::IncrementOnlineCount()
{
    connection();
    const QString z = quoteField(u"nubo", u"zaixian");
    const QString g = quoteField(u"nubo", u"zuigao");
    // Both columns are set from the row as it was, so the peak follows the raised count.
    QSqlQuery q = exec(u"UPDATE "_s + quoteTable(u"nubo") + u" SET "_s + z + u" = COALESCE("_s + z +
                           u", 0) + 1, "_s + g + u" = CASE WHEN COALESCE("_s + g + u", 0) < COALESCE("_s + z +
                           u", 0) + 1 THEN COALESCE("_s + z + u", 0) + 1 ELSE "_s + g + u" END WHERE "_s +
                           quoteField(u"nubo", u"id") + u" = ?"_s,
                       {QString::fromUtf16(SettingsRowId)});
}

void DataStore::DecrementOnlineCount()
{
    connection();
    const QString z = quoteField(u"nubo", u"zaixian");
    QSqlQuery q = exec(u"UPDATE "_s + quoteTable(u"nubo") + u" SET "_s + z + u" = COALESCE("_s + z +
                           u", 0) - 1 WHERE "_s + quoteField(u"nubo", u"id") + u" = ?"_s,
                       {QString::fromUtf16(SettingsRowId)});
}

void DataStore::InTransaction(const std::function<void()>& work)
{
    QSqlDatabase db = connection();
    const bool sqlite = m_settings.kind == ConnectionSettings::Kind::SQLite;
    if (sqlite) {
        // Take the write lock at once, so two writers queue instead of failing on upgrade.
        exec(u"BEGIN IMMEDIATE"_s, {});
    } else {
        ++m_statements;
        if (!db.transaction())
            fail(db.lastError(), db);
    }
    try {
        work();
    } catch (...) {
        if (sqlite) {
            QSqlQuery(db).exec(u"ROLLBACK"_s);
        } else {
            db.rollback();
        }
        ++m_statements;
        throw;
    }
    ++m_statements;
    if (sqlite) {
        QSqlQuery q(db);
        if (!q.exec(u"COMMIT"_s))
            fail(q.lastError(), db);
    } else if (!db.commit()) {
        fail(db.lastError(), db);
    }
}

bool DataStore::SchemaExists()
{
    QSqlDatabase db = connection();
    return db.tables().contains(u"nubo"_s);
}

void DataStore::CreateSchema()
{
    CreateDatabaseFile();
    QSqlDatabase db = connection();
    const QSqlDriver* driver = db.driver();
    const QStringList statements =
        CreateStatements(m_settings.kind, [driver](const QString& name, bool isTable) {
            return driver->escapeIdentifier(name, isTable ? QSqlDriver::TableName : QSqlDriver::FieldName);
        });
    InTransaction([&] {
        for (const QString& sql : statements) {
            exec(sql, {});
        }
    });
}

} // namespace vela
