#pragma once

#include "ConnectionSettings.h"
#include "DataStoreError.h"

#include <QDeadlineTimer>
#include <QHash>
#include <QList>
#include <QMetaObject>
#include <QMutex>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <variant>

class QThread;
struct pg_conn; // libpq's PGconn

namespace vela {

using FieldValues = QList<QPair<QString, QVariant>>;

// The shared database. One connection per thread, opened on first use, kept, and opened again
// after a failure; each operation is complete on its own. Every statement is prepared with bound
// values; table and field names are checked against the schema and quoted by the driver.
// Operations throw DataStoreError and never catch their own.
//
// Each statement is one round trip: prepared statements are kept per connection, and on
// PostgreSQL a statement goes out with its values in one message, never as PREPARE, EXECUTE and
// DEALLOCATE. Every connection attempt and every statement has a time limit (the settings'
// timeoutSeconds): a server that does not answer within it is an error, and its connection is
// dropped so the next operation opens a fresh one.
//
// On PostgreSQL the store keeps nothing on the server between transactions, so it works behind a
// pooler in transaction mode (PgBouncer): statements go out unnamed with their values
// (PQsendQueryParams), a batch is one pipeline ending in one Sync, and a transaction's BEGIN goes
// with its first statement, so the server connection the pooler lends is handed back at COMMIT. No
// SET, advisory lock or LISTEN of its own. Qt's driver, at connect, reads the server's version and
// sets client_encoding and DateStyle, which PgBouncer tracks per client and puts back on whichever
// server connection it lends, and bytea_output, which it does not track: every connection of the
// programs sets the same value, and no statement reads bytea.
//
// A program with a user interface starts the worker: then one thread holds the connection and
// only that thread may run the operations. The interface hands its work there with Ask and gets
// the answer later on its own thread; an operation called on any other thread is a programming
// error that stops checking builds with a message naming it.
class DataStore final
{
public:
    // An answer from the worker: the value, or the error the work raised. Work without a value
    // answers std::monostate.
    template <typename T> struct Answer
    {
        std::optional<T> value;
        std::optional<DataStoreError> error;
        bool ok() const { return value.has_value(); }
    };
    // The number of the error an operation raises when the server did not answer in time.
    static constexpr int TimedOut = 3712;
    // After a connection could not be made or a statement found no answer, operations fail at
    // once with that error for this long, so the actions behind it do not each wait again.
    static constexpr int OutageHoldMs = 3000;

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
    // Fields of one row and of the row with the same key in a second table, in one round trip:
    // the fields of table, then those of other, trimmed. No row in table is an error; no row in
    // other gives nullopt in place of its fields.
    struct JoinedRow
    {
        QStringList fields;
        std::optional<QStringList> otherFields;
    };
    JoinedRow LookupJoined(QStringView table, QStringView other, QStringView keyField,
                           const QString& keyValue, const QStringList& fields,
                           const QStringList& otherFields);
    // One field for many keys in one round trip: key -> trimmed value; missing keys are absent.
    QHash<QString, QString> LookupMany(QStringView table, QStringView keyField, const QStringList& keyValues,
                                       QStringView field);
    // Several fields for many keys in one round trip: key -> trimmed values in the order asked.
    QHash<QString, QStringList> LookupManyFields(QStringView table, QStringView keyField,
                                                 const QStringList& keyValues, const QStringList& fields);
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

    // The error an operation raises where it finds no row.
    static DataStoreError NoRowError(QStringView table, QStringView keyField, const QString& keyValue);

    // Runs work in one transaction on this thread's connection; rolls back when it throws. On
    // PostgreSQL the transaction's start goes out with its first statement.
    void InTransaction(const std::function<void()>& work);

    class Batch;

    // The embedded database's file, made empty and owner-only when it is missing. Only creating
    // the schema (vela-admin init) makes it: the programs report a missing file instead of
    // starting on an empty database. Servers make their databases themselves.
    void CreateDatabaseFile();
    // Creates the database file where there is one to make, and every table of the schema.
    void CreateSchema();
    bool SchemaExists();

    // PostgreSQL only: a login role for the computers that may do what the programs do and nothing
    // more (ClientRights of the schema), made when missing and otherwise given the password and
    // rights anew. The password reaches the server as a SCRAM verifier, never in the clear. Needs
    // the owner of the tables with the right to make roles.
    void CreateClientRole(const QString& role, const QString& password);

    // Closes this thread's connection; worker threads call it before they end.
    void ReleaseThreadConnection();

    // Starts the worker thread; from then on the operations run on it only.
    void StartWorker();
    bool hasWorker() const { return m_worker != nullptr; }
    // Opens the worker's connection in the background (starting the worker when needed). A
    // failure is kept for the next operation to report.
    void Connect();
    // Runs work(DataStore&) on the worker (its connection) and hands the answer to
    // done(const Answer<T>&) on the thread that owns the store, unless context is gone by then.
    // Never waits. Work is done, and answers arrive, in the order asked.
    template <typename Work, typename Done> void Ask(QObject* context, Work work, Done done);

    // Statements sent to the database by this object, on all threads.
    quint64 StatementCount() const { return m_statements.load(); }
    // Round trips to the database of this object, on all threads (on PostgreSQL a batch is one).
    quint64 RoundTripCount() const { return m_roundTrips.load(); }
    // For measurements: called after each round trip, on the thread that made it, with its length
    // in nanoseconds. Set before the store is used.
    void setRoundTripObserver(std::function<void(qint64)> observer)
    {
        m_roundTripObserver = std::move(observer);
    }

private:
    struct Rows
    {
        QList<QVariantList> rows;
        int affected = 0;
    };
    struct Statement
    {
        QString sql;
        QVariantList binds;
    };
    QSqlDatabase connection();
    // The libpq connection under Qt's PostgreSQL driver.
    static pg_conn* postgresConnection(QSqlDatabase& db);
    // One operation of a batch, sent on its own.
    template <typename Queue> auto one(const char* operation, Queue queue);
    // Stops checking builds when an operation runs on a thread other than the worker's.
    void requireWorkerThread(const char* operation) const;
    int timeoutMs() const { return m_settings.timeoutSeconds * 1000; }
    void post(std::function<void()> job);
    void stopWorker();
    void dropPrepared(const QString& connectionName);
    QList<Rows> execPostgres(QSqlDatabase& db, const QList<Statement>& statements);
    void checkDatabaseFile() const;
    void noteOutage(const DataStoreError& error);
    QString quoteTable(QStringView table) const;
    QString quoteField(QStringView table, QStringView field) const;
    Rows exec(const QString& sql, const QVariantList& binds);
    // The statements in order, on PostgreSQL in one round trip; the first failure is thrown and
    // the statements after it are not applied.
    QList<Rows> execAll(QList<Statement> statements);
    Rows execOther(QSqlDatabase& db, const QString& sql, const QVariantList& binds);
    // Whether this thread's connection has a transaction whose start has not gone out yet.
    bool takePendingBegin(const QString& connectionName);
    [[noreturn]] void fail(const class QSqlError& error, QSqlDatabase& db);
    QVariant bindValue(QStringView table, QStringView field, const QVariant& v) const;

    ConnectionSettings m_settings;
    QString m_connectionPrefix;
    std::atomic<quint64> m_statements{0};
    std::atomic<quint64> m_roundTrips{0};
    std::function<void(qint64)> m_roundTripObserver;
    QMutex m_namesMutex;
    QStringList m_connectionNames;
    // Prepared statements per connection (only the connection's own thread touches its list).
    QHash<QString, std::shared_ptr<QHash<QString, QSqlQuery>>> m_prepared;
    // Connections whose transaction has begun in the program but not yet on the server.
    QSet<QString> m_pendingBegins;
    // The last time the server was out of reach, and until when that stands.
    std::optional<DataStoreError> m_outage;
    QDeadlineTimer m_outageUntil;
    QThread* m_owner = nullptr;
    QThread* m_worker = nullptr;
    // Set while the store shuts down: work still queued answers at once with an error.
    std::atomic<bool> m_stopping{false};
    QObject* m_workerObject = nullptr;
    // Lives on the owner's thread: answers of the worker are delivered through it.
    std::unique_ptr<QObject> m_home;
};

// Operations queued to go out together: on PostgreSQL in one round trip, elsewhere one after
// another. Each value is there once send() has returned. send() throws the first failure, and the
// operations after a failed one are not applied. For the worker's side of the store (inside Ask)
// and for programs without a worker.
class DataStore::Batch
{
public:
    template <typename T> class Value
    {
    public:
        const T& operator*() const { return **m_value; }
        const T* operator->() const { return &**m_value; }
        bool isSet() const { return m_value->has_value(); }

    private:
        friend class Batch;
        std::shared_ptr<std::optional<T>> m_value = std::make_shared<std::optional<T>>();
    };

    explicit Batch(DataStore& store);

    // How a text key is compared: as stored, or without regard to the case of Latin letters (as
    // SQL Server's usual collation does on every store).
    enum class KeyCase
    {
        Exact,
        Ignored,
    };
    Value<QStringList> LookupFields(QStringView table, QStringView keyField, const QString& keyValue,
                                    const QStringList& fields, KeyCase keyCase = KeyCase::Exact);
    Value<QString> LookupField(QStringView table, QStringView keyField, const QString& keyValue,
                               QStringView field);
    Value<JoinedRow> LookupJoined(QStringView table, QStringView other, QStringView keyField,
                                  const QString& keyValue, const QStringList& fields,
                                  const QStringList& otherFields);
    // One row of each of several tables, each found by a key of its own, in one statement: per
    // lookup its fields, trimmed, or nullopt where that table has no such row.
    struct RowLookup
    {
        QString table;
        QString keyField;
        QString keyValue;
        QStringList fields;
    };
    Value<QList<std::optional<QStringList>>> LookupRows(const QList<RowLookup>& lookups);
    Value<QHash<QString, QStringList>> LookupManyFields(QStringView table, QStringView keyField,
                                                        const QStringList& keyValues,
                                                        const QStringList& fields);
    Value<QHash<QString, QString>> LookupMany(QStringView table, QStringView keyField,
                                              const QStringList& keyValues, QStringView field);
    Value<bool> RowExists(QStringView table, QStringView keyField, const QString& keyValue);
    Value<int> UpdateFields(QStringView table, QStringView keyField, const QString& keyValue,
                            const FieldValues& values);
    Value<double> AddToField(QStringView table, QStringView keyField, const QString& keyValue,
                             QStringView field, double delta);
    Value<int> AddToFieldIf(QStringView table, QStringView keyField, const QString& keyValue,
                            QStringView field, double delta, QStringView guardField,
                            const QVariant& guardValue);
    void AppendToField(QStringView table, QStringView keyField, const QString& keyValue, QStringView field,
                       const QString& text);
    void RaiseField(QStringView table, QStringView keyField, const QString& keyValue, QStringView field,
                    double delta);
    // The raise only while a row of other has otherKeyField = otherKeyValue; how many rows rose.
    Value<int> RaiseFieldWhileRowExists(QStringView table, QStringView keyField, const QString& keyValue,
                                        QStringView field, double delta, QStringView other,
                                        QStringView otherKeyField, const QString& otherKeyValue);
    void LockRow(QStringView table, QStringView keyField, const QString& keyValue);
    Value<bool> ReplaceField(QStringView table, QStringView keyField, const QString& keyValue,
                             QStringView field, const QString& expected, const QString& replacement);
    void InsertRow(QStringView table, const FieldValues& values);
    Value<int> DeleteRows(QStringView table, QStringView keyField, const QString& keyValue);
    Value<int> DeleteAllRows(QStringView table);
    void IncrementOnlineCount();
    void DecrementOnlineCount();

    // Sends what is queued and hands each operation its value.
    void send();

private:
    struct Queued
    {
        Statement statement;
        std::function<void(const Rows&)> take;
    };
    template <typename T, typename Read> Value<T> queue(QString sql, QVariantList binds, Read read);
    void queueChange(QString sql, QVariantList binds, std::function<void(const Rows&)> check);

    DataStore& m_store;
    std::vector<Queued> m_queued;
};

template <typename Work, typename Done> void DataStore::Ask(QObject* context, Work work, Done done)
{
    using R = std::invoke_result_t<Work&, DataStore&>;
    using T = std::conditional_t<std::is_void_v<R>, std::monostate, R>;
    if (!m_worker)
        StartWorker();
    QPointer<QObject> guard(context);
    QObject* home = m_home.get();
    post([this, guard, home, work = std::move(work), done = std::move(done)]() mutable {
        auto answer = std::make_shared<Answer<T>>();
        if (m_stopping) {
            answer->error = DataStoreError(TimedOut, QStringLiteral("程序正在退出，没有执行这次操作"));
        } else {
            try {
                if constexpr (std::is_void_v<R>) {
                    work(*this);
                    answer->value.emplace();
                } else {
                    answer->value = work(*this);
                }
            } catch (const DataStoreError& e) {
                answer->error = e;
            } catch (const std::exception& e) {
                answer->error = DataStoreError(3700, QString::fromLocal8Bit(e.what()));
            }
        }
        // The owner's thread checks whether the context still lives: only there is that safe.
        QMetaObject::invokeMethod(
            home,
            [guard, answer, done = std::move(done)]() mutable {
                if (guard)
                    done(*answer);
            },
            Qt::QueuedConnection);
    });
}

// The text of a stored value as the programs read it: numbers without exponent, null as "".
QString FieldText(const QVariant& v);

} // namespace vela
