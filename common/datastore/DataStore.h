#pragma once

#include "ConnectionSettings.h"
#include "DataStoreError.h"

#include <QHash>
#include <QList>
#include <QMutex>
#include <QPair>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <atomic>
#include <functional>

namespace vela {

using FieldValues = QList<QPair<QString, QVariant>>;

// The shared database. One connection per thread, opened on first use, kept, and opened again
// after a failure; each operation is complete on its own. Every statement is prepared with bound
// values; table and field names are checked against the schema and quoted by the driver.
// Operations throw DataStoreError and never catch their own.
class DataStore final
{
public:
    explicit DataStore(ConnectionSettings settings);
    ~DataStore();
    DataStore(const DataStore&) = delete;
    DataStore& operator=(const DataStore&) = delete;

    const ConnectionSettings& settings() const { return m_settings; }

    // One field of the first row whose keyField equals keyValue, trimmed. No row is an error.
    QString LookupField(QStringView table, QStringView keyField, const QString& keyValue, QStringView field);
    // The companion's variant: a missing row or any failure gives empty text.
    QString LookupFieldOrEmpty(QStringView table, QStringView keyField, const QString& keyValue,
                               QStringView field) noexcept;
    // Several fields of one row in one round trip, trimmed, in the order asked. No row is an error.
    QStringList LookupFields(QStringView table, QStringView keyField, const QString& keyValue,
                             const QStringList& fields);
    // One field for many keys in one round trip: key -> trimmed value; missing keys are absent.
    QHash<QString, QString> LookupMany(QStringView table, QStringView keyField, const QStringList& keyValues,
                                       QStringView field);
    // Whether a row with that key exists.
    bool RowExists(QStringView table, QStringView keyField, const QString& keyValue);

    // The row-update pattern: assigns fields of the rows whose key equals keyValue.
    // Returns how many rows changed (0 when there is no such row).
    int UpdateFields(QStringView table, QStringView keyField, const QString& keyValue,
                     const FieldValues& values);
    // Adds delta to a numeric field in the database in one statement and reads the new value back.
    // Throws NoCurrentRow when there is no such row.
    double AddToField(QStringView table, QStringView keyField, const QString& keyValue, QStringView field,
                      double delta);
    // Adds delta to a numeric field in one statement, only while guardField still holds
    // guardValue; returns how many rows changed (0: no such row, or the guard no longer holds).
    int AddToFieldIf(QStringView table, QStringView keyField, const QString& keyValue, QStringView field,
                     double delta, QStringView guardField, const QVariant& guardValue);
    // Appends text to a text field in one statement, so two writers never lose each other's part.
    // Throws NoCurrentRow when there is no such row.
    void AppendToField(QStringView table, QStringView keyField, const QString& keyValue, QStringView field,
                       const QString& text);
    // The same change in its one statement, for counters nobody reads back at once.
    // Throws NoCurrentRow when there is no such row.
    void RaiseField(QStringView table, QStringView keyField, const QString& keyValue, QStringView field,
                    double delta);
    // Takes the row's write lock for the rest of the transaction (an update that changes nothing),
    // so a read and the write that follows it cannot be overtaken by another writer. Throws
    // NoCurrentRow when there is no such row.
    void LockRow(QStringView table, QStringView keyField, const QString& keyValue);
    // Sets a field only while it still holds expected, in one statement; false when another writer
    // changed it first (or there is no such row).
    bool ReplaceField(QStringView table, QStringView keyField, const QString& keyValue, QStringView field,
                      const QString& expected, const QString& replacement);
    void InsertRow(QStringView table, const FieldValues& values);
    int DeleteRows(QStringView table, QStringView keyField, const QString& keyValue);
    int DeleteAllRows(QStringView table);

    // Online count of the settings row, each one statement.
    void IncrementOnlineCount();
    void DecrementOnlineCount();

    // Runs work in one transaction on this thread's connection; rolls back when it throws.
    void InTransaction(const std::function<void()>& work);

    // The embedded database's file, made empty and owner-only when it is missing. Only creating
    // the schema (vela-admin init) makes it: the programs report a missing file instead of
    // starting on an empty database. Servers make their databases themselves.
    void CreateDatabaseFile();
    // Creates the database file where there is one to make, and every table of the schema.
    void CreateSchema();
    bool SchemaExists();

    // Closes this thread's connection; worker threads call it before they end.
    void ReleaseThreadConnection();

    // Statements sent to the database by this object, on all threads.
    quint64 StatementCount() const { return m_statements.load(); }

private:
    QSqlDatabase connection();
    void checkDatabaseFile() const;
    QString quoteTable(QStringView table) const;
    QString quoteField(QStringView table, QStringView field) const;
    QSqlQuery exec(const QString& sql, const QVariantList& binds);
    [[noreturn]] void fail(const class QSqlError& error, QSqlDatabase& db);
    QVariant bindValue(QStringView table, QStringView field, const QVariant& v) const;

    ConnectionSettings m_settings;
    QString m_connectionPrefix;
    std::atomic<quint64> m_statements{0};
    QMutex m_namesMutex;
    QStringList m_connectionNames;
};

// The text of a stored value as the programs read it: numbers without exponent, null as "".
QString FieldText(const QVariant& v);

} // namespace vela
