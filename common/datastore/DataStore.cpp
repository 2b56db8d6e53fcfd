#include "DataStore.h"

#include "Schema.h"
#include "values/Numbers.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QMutexLocker>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QThread>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <libpq-fe.h>
#include <poll.h>

using namespace Qt::StringLiterals;

// The statements each round trip carries, without their values (QT_LOGGING_RULES="vela.store.debug=true").
Q_LOGGING_CATEGORY(lcStore, "vela.store", QtInfoMsg)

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
      m_connectionPrefix(u"vela-store-"_s + QString::number(++g_storeSerial) + u'-'),
      m_owner(QThread::currentThread()), m_home(std::make_unique<QObject>())
{
}

DataStore::~DataStore()
{
    stopWorker();
    m_prepared.clear();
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

void DataStore::StartWorker()
{
    if (m_worker)
        return;
    m_worker = new QThread;
    m_worker->setObjectName(u"vela-store"_s);
    m_workerObject = new QObject;
    m_workerObject->moveToThread(m_worker);
    m_worker->start();
}

void DataStore::stopWorker()
{
    if (!m_worker)
        return;
    // Work still queued answers at once; the statement under way ends within its time limit.
    // Then the worker's statements and connection go on its own thread, and the thread ends.
    m_stopping = true;
    QMetaObject::invokeMethod(
        m_workerObject,
        [this] {
            ReleaseThreadConnection();
            QThread::currentThread()->quit();
        },
        Qt::QueuedConnection);
    m_worker->wait();
    delete m_workerObject;
    delete m_worker;
    m_worker = nullptr;
    m_workerObject = nullptr;
}

void DataStore::requireWorkerThread(const char* operation) const
{
    if (!m_worker || QThread::currentThread() == m_worker)
        return;
#ifdef VELA_STRICT_STORE_THREAD
    qFatal("DataStore::%s was called outside the store's worker thread: hand the work over with "
           "DataStore::Ask",
           operation);
#else
    // A release build goes on, on a connection of the calling thread's own.
    qCritical("DataStore::%s was called outside the store's worker thread", operation);
#endif
}

void DataStore::post(std::function<void()> job)
{
    QMetaObject::invokeMethod(m_workerObject, std::move(job), Qt::QueuedConnection);
}

void DataStore::Connect()
{
    if (!m_worker)
        StartWorker();
    post([this] {
        try {
            connection();
        } catch (const DataStoreError&) {
            // The next operation tries again and reports what happens then.
        }
    });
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
            db.setConnectOptions(u"QSQLITE_BUSY_TIMEOUT="_s + QString::number(timeoutMs()));
            break;
        case ConnectionSettings::Kind::PostgreSQL:
            db.setDatabaseName(m_settings.database);
            db.setHostName(m_settings.host);
            if (m_settings.port > 0)
                db.setPort(m_settings.port);
            db.setUserName(m_settings.user);
            db.setPassword(m_settings.password);
            // The connection's limit covers the whole handshake; keepalives and the TCP user
            // timeout notice a server that went away while a statement waits for it.
            db.setConnectOptions(
                u"connect_timeout=%1;keepalives=1;keepalives_idle=%1;"
                u"keepalives_interval=2;keepalives_count=3;tcp_user_timeout=%2"_s.arg(
                    QString::number(m_settings.timeoutSeconds), QString::number(timeoutMs())));
            break;
        case ConnectionSettings::Kind::SqlServer:
            db.setDatabaseName(m_settings.odbcConnectionString());
            db.setUserName(m_settings.user);
            db.setPassword(m_settings.password);
            db.setConnectOptions(
                u"SQL_ATTR_LOGIN_TIMEOUT=%1;SQL_ATTR_CONNECTION_TIMEOUT=%1"_s.arg(m_settings.timeoutSeconds));
            break;
        }
        QMutexLocker lock(&m_namesMutex);
        m_connectionNames << name;
    }
    if (db.isOpen())
        return db;
    // Just after the server was found out of reach, the next operations fail at once instead of
    // each waiting a whole time limit again.
    {
        QMutexLocker lock(&m_namesMutex);
        if (m_outage && !m_outageUntil.hasExpired())
            throw *m_outage;
    }
    if (m_settings.kind == ConnectionSettings::Kind::SQLite)
        checkDatabaseFile();
    if (!db.open()) {
        const QSqlError e = db.lastError();
        const DataStoreError error(errorNumber(e), errorText(e));
        noteOutage(error);
        throw error;
    }
    return db;
}

void DataStore::noteOutage(const DataStoreError& error)
{
    qCDebug(lcStore).noquote() << "out of reach:" << error.toText();
    QMutexLocker lock(&m_namesMutex);
    m_outage = error;
    m_outageUntil = QDeadlineTimer(OutageHoldMs);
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
    dropPrepared(name);
    if (!QSqlDatabase::contains(name))
        return;
    QSqlDatabase::database(name, false).close();
    QSqlDatabase::removeDatabase(name);
    QMutexLocker lock(&m_namesMutex);
    m_connectionNames.removeAll(name);
}

void DataStore::dropPrepared(const QString& connectionName)
{
    std::shared_ptr<QHash<QString, QSqlQuery>> gone;
    {
        QMutexLocker lock(&m_namesMutex);
        gone = m_prepared.take(connectionName);
    }
    // The statements go here, on their connection's thread, before the connection closes.
    gone.reset();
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
    // A broken connection is opened again: in the background where a worker holds it, else by
    // the next operation.
    if (error.type() == QSqlError::ConnectionError || !db.isOpen()) {
        dropPrepared(db.connectionName());
        db.close();
        if (m_worker && QThread::currentThread() == m_worker)
            Connect();
    }
    throw DataStoreError(errorNumber(error), errorText(error));
}

namespace {

// Waits until the connection's socket can be read (or, with write, written), at most until the
// deadline; false when the deadline passed first. A failing wait returns true: libpq reports it.
bool WaitForSocket(PGconn* conn, bool write, const QDeadlineTimer& deadline)
{
    const int socket = PQsocket(conn);
    if (socket < 0)
        return true;
    pollfd watched{socket, short(write ? POLLOUT | POLLIN : POLLIN), 0};
    for (;;) {
        const qint64 left = deadline.remainingTime();
        if (left == 0)
            return false;
        const int ready = ::poll(&watched, 1, left < 0 ? -1 : int(std::min<qint64>(left, 60000)));
        if (ready > 0)
            return true;
        if (ready < 0 && errno != EINTR)
            return true;
    }
}

// The statement's marks as PostgreSQL numbers them ($1, $2, …); quoted text is left alone.
QByteArray numberedMarks(const QString& sql)
{
    QString out;
    out.reserve(sql.size() + 16);
    int n = 0;
    QChar quote;
    for (QChar c : sql) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            out += c;
        } else if (c == u'\'' || c == u'"') {
            quote = c;
            out += c;
        } else if (c == u'?') {
            out += u'$' + QString::number(++n);
        } else {
            out += c;
        }
    }
    return out.toUtf8();
}

QByteArray parameterText(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return QByteArray::number(v.toDouble(), 'g', 17);
    case QMetaType::Bool:
        return v.toBool() ? "1" : "0";
    default:
        return v.toString().toUtf8();
    }
}

QVariant resultValue(const PGresult* res, int row, int col)
{
    if (PQgetisnull(res, row, col))
        return {};
    const QString text = QString::fromUtf8(PQgetvalue(res, row, col));
    // Type numbers of PostgreSQL's catalogue: int8, int2, int4; float4, float8, numeric.
    switch (PQftype(res, col)) {
    case 20:
    case 21:
    case 23:
        return text.toLongLong();
    case 700:
    case 701:
    case 1700:
        return text.toDouble();
    default:
        return text;
    }
}

} // namespace

PGconn* DataStore::postgresConnection(QSqlDatabase& db)
{
    const QVariant handle = db.driver()->handle();
    // The driver hands out its libpq connection (named after libpq's struct or its typedef).
    const bool isConnection = handle.isValid() && (qstrcmp(handle.typeName(), "PGconn*") == 0 ||
                                                   qstrcmp(handle.typeName(), "pg_conn*") == 0);
    return isConnection ? *static_cast<PGconn* const*>(handle.constData()) : nullptr;
}

QList<DataStore::Rows> DataStore::execPostgres(QSqlDatabase& db, const QList<Statement>& statements)
{
    PGconn* conn = postgresConnection(db);
    if (!conn)
        throw DataStoreError(3709, u"PostgreSQL 连接不可用"_s);
    const QDeadlineTimer deadline(timeoutMs());
    // A connection that failed is closed and opened again: in the background where a worker holds
    // it, else by the next operation. One that timed out is only closed: a server that does not
    // answer would hold the worker for another whole time limit.
    const auto broken = [&](const QString& message) {
        qCDebug(lcStore).noquote() << "connection lost:" << message;
        dropPrepared(db.connectionName());
        db.close();
        if (m_worker && QThread::currentThread() == m_worker)
            Connect();
        return DataStoreError(3709, message);
    };
    const auto timedOut = [&] {
        dropPrepared(db.connectionName());
        db.close();
        const DataStoreError error(TimedOut,
                                   u"数据库服务器 %1 秒内没有应答"_s.arg(m_settings.timeoutSeconds));
        noteOutage(error);
        return error;
    };
    const auto connectionMessage = [conn] { return QString::fromUtf8(PQerrorMessage(conn)).trimmed(); };
    // Several statements go out as one pipeline: one round trip for all of them.
    const bool pipeline = statements.size() > 1;
    if (pipeline && !PQenterPipelineMode(conn))
        throw broken(connectionMessage());
    for (const Statement& statement : statements) {
        // The statement and its values travel together (parse, bind and execute in one message),
        // and the values are never part of the statement's text.
        QList<QByteArray> texts;
        texts.reserve(statement.binds.size());
        std::vector<const char*> values;
        values.reserve(size_t(statement.binds.size()));
        for (const QVariant& b : statement.binds) {
            if (!b.isValid() || b.isNull()) {
                values.push_back(nullptr);
                continue;
            }
            texts.append(parameterText(b));
            values.push_back(texts.constLast().constData());
        }
        const QByteArray text = numberedMarks(statement.sql);
        if (!PQsendQueryParams(conn, text.constData(), int(values.size()), nullptr, values.data(), nullptr,
                               nullptr, 0))
            throw broken(connectionMessage());
    }
    if (pipeline && !PQpipelineSync(conn))
        throw broken(connectionMessage());
    for (int pending = PQflush(conn); pending != 0; pending = PQflush(conn)) {
        if (pending < 0)
            throw broken(connectionMessage());
        if (!WaitForSocket(conn, true, deadline))
            throw timedOut();
    }
    const auto nextResult = [&]() -> PGresult* {
        while (PQisBusy(conn)) {
            if (!WaitForSocket(conn, false, deadline))
                throw timedOut();
            if (!PQconsumeInput(conn))
                throw broken(connectionMessage());
        }
        return PQgetResult(conn);
    };
    using Result = std::unique_ptr<PGresult, decltype(&PQclear)>;
    // Each statement's results end with a null; the first is the statement's own. A pipeline ends
    // with its sync.
    std::vector<Result> results;
    for (qsizetype i = 0; i < statements.size(); ++i) {
        Result first(nullptr, &PQclear);
        while (PGresult* next = nextResult()) {
            if (first)
                PQclear(next);
            else
                first.reset(next);
        }
        results.push_back(std::move(first));
    }
    if (pipeline) {
        for (;;) {
            Result sync(nextResult(), &PQclear);
            if (!sync || PQresultStatus(sync.get()) == PGRES_PIPELINE_SYNC)
                break;
        }
        if (!PQexitPipelineMode(conn))
            throw broken(connectionMessage());
    }
    QList<Rows> out;
    for (const Result& res : results) {
        const ExecStatusType status = res ? PQresultStatus(res.get()) : PGRES_FATAL_ERROR;
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
            const QString message =
                QString::fromUtf8(res ? PQresultErrorMessage(res.get()) : PQerrorMessage(conn)).trimmed();
            if (PQstatus(conn) == CONNECTION_BAD)
                throw broken(message);
            bool ok = false;
            const int state =
                res ? QString::fromLatin1(PQresultErrorField(res.get(), PG_DIAG_SQLSTATE)).toInt(&ok) : 0;
            throw DataStoreError(ok && state != 0 ? state : 3704, message);
        }
        Rows rows;
        rows.affected = QByteArray(PQcmdTuples(res.get())).toInt();
        const int count = PQntuples(res.get());
        const int cols = PQnfields(res.get());
        rows.rows.reserve(count);
        for (int r = 0; r < count; ++r) {
            QVariantList row;
            row.reserve(cols);
            for (int c = 0; c < cols; ++c)
                row << resultValue(res.get(), r, c);
            rows.rows << row;
        }
        out << rows;
    }
    return out;
}

bool DataStore::takePendingBegin(const QString& connectionName)
{
    QMutexLocker lock(&m_namesMutex);
    return m_pendingBegins.remove(connectionName);
}

DataStore::Rows DataStore::exec(const QString& sql, const QVariantList& binds)
{
    return execAll({{sql, binds}}).constFirst();
}

QList<DataStore::Rows> DataStore::execAll(QList<Statement> statements)
{
    QSqlDatabase db = connection();
    if (lcStore().isDebugEnabled()) {
        QStringList texts;
        for (const Statement& s : std::as_const(statements))
            texts << s.sql.left(80);
        qCDebug(lcStore).noquote() << "sends" << texts.join(u" | "_s);
    }
    if (m_settings.kind == ConnectionSettings::Kind::PostgreSQL) {
        // A transaction begun in the program starts on the server with its first statement.
        const bool begin = takePendingBegin(db.connectionName());
        if (begin)
            statements.prepend({u"BEGIN"_s, {}});
        m_statements += quint64(statements.size());
        ++m_roundTrips;
        QElapsedTimer took;
        took.start();
        QList<Rows> rows = execPostgres(db, statements);
        if (m_roundTripObserver)
            m_roundTripObserver(took.nsecsElapsed());
        if (begin)
            rows.removeFirst();
        return rows;
    }
    QList<Rows> out;
    for (const Statement& statement : std::as_const(statements)) {
        ++m_statements;
        ++m_roundTrips;
        QElapsedTimer took;
        took.start();
        out << execOther(db, statement.sql, statement.binds);
        if (m_roundTripObserver)
            m_roundTripObserver(took.nsecsElapsed());
    }
    return out;
}

DataStore::Rows DataStore::execOther(QSqlDatabase& db, const QString& sql, const QVariantList& binds)
{
    Rows out;
    const auto read = [&out](QSqlQuery& q) {
        out.affected = q.numRowsAffected();
        const int cols = q.record().count();
        while (q.next()) {
            QVariantList row;
            row.reserve(cols);
            for (int c = 0; c < cols; ++c)
                row << q.value(c);
            out.rows << row;
        }
        // Done with the result: SQLite would otherwise hold its read lock.
        q.finish();
    };
    if (binds.isEmpty()) {
        // Statements without values (schema, transactions) run as they are: some drivers
        // cannot prepare them.
        QSqlQuery q(db);
        q.setForwardOnly(true);
        if (!q.exec(sql))
            fail(q.lastError(), db);
        read(q);
        return out;
    }
    // Prepared once per connection, executed again with new values ever after.
    std::shared_ptr<QHash<QString, QSqlQuery>> cache;
    {
        QMutexLocker lock(&m_namesMutex);
        auto& slot = m_prepared[db.connectionName()];
        if (!slot)
            slot = std::make_shared<QHash<QString, QSqlQuery>>();
        cache = slot;
    }
    auto it = cache->find(sql);
    if (it == cache->end()) {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        if (!q.prepare(sql))
            fail(q.lastError(), db);
        it = cache->insert(sql, q);
    }
    QSqlQuery& q = *it;
    for (int i = 0; i < binds.size(); ++i)
        q.bindValue(i, binds.at(i));
    if (!q.exec()) {
        const QSqlError error = q.lastError();
        q.finish();
        cache->erase(it);
        fail(error, db);
    }
    read(q);
    return out;
}

void DataStore::InTransaction(const std::function<void()>& work)
{
    requireWorkerThread(__func__);
    QSqlDatabase db = connection();
    const QString name = db.connectionName();
    // SQLite and PostgreSQL take their transaction statements as statements (PostgreSQL's go
    // through the same timed path as every other); SQL Server's driver has calls of its own.
    const ConnectionSettings::Kind kind = m_settings.kind;
    const bool asStatements = kind != ConnectionSettings::Kind::SqlServer;
    if (kind == ConnectionSettings::Kind::PostgreSQL) {
        // The start goes out with the first statement of the work, in its round trip.
        QMutexLocker lock(&m_namesMutex);
        m_pendingBegins.insert(name);
    } else if (asStatements) {
        // SQLite takes the write lock at once, so two writers queue instead of failing on upgrade.
        exec(u"BEGIN IMMEDIATE"_s, {});
    } else {
        ++m_statements;
        ++m_roundTrips;
        if (!db.transaction())
            fail(db.lastError(), db);
    }
    try {
        work();
    } catch (...) {
        // A transaction that never reached the server needs no undoing; one whose connection broke
        // or timed out is gone already.
        if (!takePendingBegin(name) && db.isOpen()) {
            try {
                if (asStatements)
                    exec(u"ROLLBACK"_s, {});
                else if (db.rollback()) {
                    ++m_statements;
                    ++m_roundTrips;
                }
            } catch (const DataStoreError&) {
            }
        }
        throw;
    }
    if (takePendingBegin(name))
        return; // the work sent nothing
    if (asStatements) {
        exec(u"COMMIT"_s, {});
    } else {
        ++m_statements;
        ++m_roundTrips;
        if (!db.commit())
            fail(db.lastError(), db);
    }
}

bool DataStore::SchemaExists()
{
    requireWorkerThread(__func__);
    QSqlDatabase db = connection();
    return db.tables().contains(u"nubo"_s);
}

void DataStore::CreateSchema()
{
    requireWorkerThread(__func__);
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
