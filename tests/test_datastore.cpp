/*
 * Exercises DataStore on the embedded SQLite database and, where one is configured, on PostgreSQL;
 * each backend is a row of the global data column. Every test gets a fresh install root and a
 * store whose schema admin::InitDatabase creates, so the settings row nubo/00000 starts from its
 * initial values. The cases cover lookups, counters, literal key matching, batching, transactions,
 * unreachable or silent servers, the embedded file's permissions, the background worker and
 * concurrent writers. Statements are counted with StatementCount, and round trips on the wire
 * through a LatencyProxy.
 */
#include "Admin.h"
#include "datastore/DataStore.h"
#include "support/Fixtures.h"
#include "support/LatencyProxy.h"

#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <QThread>
#include <csignal>
#include <memory>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using vela::DataStore;
using vela::DataStoreError;

// Every case runs on the embedded database and, where CI started one, on PostgreSQL.
class TestDataStore final : public QObject
{
    Q_OBJECT

    std::unique_ptr<vela::test::TempInstallRoot> m_root;
    std::unique_ptr<DataStore> m_store;
    vela::ConnectionSettings m_settings;

    // Writes the online count and its peak in one update of the settings row, so a test starts
    // from known numbers.
    void setCounts(double zaixian, double zuigao)
    {
        m_store->UpdateFields(u"nubo", u"id", u"00000"_s, {{u"zaixian"_s, zaixian}, {u"zuigao"_s, zuigao}});
    }
    // Reads one field of the settings row as text, the form every comparison below uses.
    QString nubo(QStringView field) { return m_store->LookupField(u"nubo", u"id", u"00000"_s, field); }

private slots:
    void initTestCase_data()
    {
        // ctest runs each data store as its own test (VELA_TEST_BACKEND); by hand, both run.
        const QString only = qEnvironmentVariable("VELA_TEST_BACKEND");
        QTest::addColumn<QString>("backend");
        // Each selected backend becomes a global data row, so every test function below runs once
        // per backend; a VELA_TEST_BACKEND value matching neither name selects none.
        for (const QString& backend : {u"sqlite"_s, u"postgresql"_s})
            if (only.isEmpty() || only == backend)
                QTest::newRow(qPrintable(backend)) << backend;
    }

    void init()
    {
        QFETCH_GLOBAL(QString, backend);
        m_root = std::make_unique<vela::test::TempInstallRoot>();
        // For PostgreSQL the schema is dropped first, so each test starts from what InitDatabase
        // creates rather than from what the previous test left; without a server the test is
        // skipped, not failed.
        if (backend == u"postgresql"_s) {
            const auto pg = vela::test::Postgres(u"datastore"_s);
            if (!pg)
                QSKIP(vela::test::PostgresMissing().constData());
            m_settings = *pg;
            vela::test::DropSchema(m_settings);
        } else {
            m_settings = m_root->sqlite();
        }
        m_store = std::make_unique<DataStore>(m_settings);
        // InitDatabase can either return false or throw; both outcomes stop the test before any
        // case runs on a half-built schema.
        try {
            QVERIFY(vela::admin::InitDatabase(*m_store));
        } catch (const DataStoreError& e) {
            QFAIL(e.what());
        }
    }

    void cleanup()
    {
        // The store is destroyed before the root, so its connection closes before the temporary
        // files are removed.
        m_store.reset();
        m_root.reset();
    }

    void lookupTrimsAndMissingRowsFail()
    {
        m_store->UpdateFields(u"nubo", u"id", u"00000"_s, {{u"fuwuqi"_s, u"  服务正常  "_s}});
        QCOMPARE(nubo(u"fuwuqi"), u"服务正常"_s);
        // idlast holds a number; it reads back as "10000", with no fraction or exponent.
        QCOMPARE(nubo(u"idlast"), u"10000"_s); // numbers read back as plain decimal text

        try {
            m_store->LookupField(u"user", u"username", u"10001"_s, u"userpwd");
            QFAIL("a missing row must be an error");
        } catch (const DataStoreError& e) {
            QCOMPARE(e.number(), DataStoreError::NoCurrentRow);
            QVERIFY(!e.description().isEmpty());
            // The error's text begins with its number, 3021 for NoCurrentRow, followed by a space.
            QVERIFY(e.toText().startsWith(u"3021 "_s));
        }
        // The OrEmpty variant turns the same missing row into an empty string instead of throwing.
        QCOMPARE(m_store->LookupFieldOrEmpty(u"user", u"username", u"10001"_s, u"userpwd"), QString());
        QCOMPARE(m_store->LookupFieldOrEmpty(u"nubo", u"id", u"00000"_s, u"fuwuqi"), u"服务正常"_s);
        // Names outside the schema never reach the database.
        QVERIFY_THROWS_EXCEPTION(DataStoreError,
                                 m_store->LookupField(u"nubo", u"id", u"00000"_s, u"1; drop"));
    }

    void onlineCounts_data()
    {
        QTest::addColumn<bool>("increment");
        QTest::addColumn<double>("zaixian");
        QTest::addColumn<double>("zuigao");
        QTest::addColumn<QString>("expectedZaixian");
        QTest::addColumn<QString>("expectedZuigao");
        // Worked rows: raising 7 with a peak of 7 makes both 8; raising 7 under a peak of 9 gives
        // 8 and keeps 9; lowering 0 gives -1, so the count is never clamped at zero.
        QTest::newRow("raise with peak") << true << 7.0 << 7.0 << u"8"_s << u"8"_s;
        QTest::newRow("raise under peak") << true << 7.0 << 9.0 << u"8"_s << u"9"_s;
        QTest::newRow("lower") << false << 3.0 << 9.0 << u"2"_s << u"9"_s;
        QTest::newRow("lower below zero") << false << 0.0 << 4.0 << u"-1"_s << u"4"_s;
    }
    void onlineCounts()
    {
        QFETCH(bool, increment);
        QFETCH(double, zaixian);
        QFETCH(double, zuigao);
        setCounts(zaixian, zuigao);
        const quint64 before = m_store->StatementCount();
        increment ? m_store->IncrementOnlineCount() : m_store->DecrementOnlineCount();
        // Each counter change, peak update included, must cost exactly one statement.
        QCOMPARE(m_store->StatementCount() - before, quint64(1));
        QTEST(nubo(u"zaixian"), "expectedZaixian");
        QTEST(nubo(u"zuigao"), "expectedZuigao");
    }

    void countersLeaveOtherSettingsRowsAlone()
    {
        // Only the row whose id is the settings id is counted; a row with another id is not.
        m_store->UpdateFields(u"nubo", u"id", u"00000"_s, {{u"id"_s, u"00001"_s}, {u"zaixian"_s, 5.0}});
        // Once the row's id is 00001, no row has the settings id, so these three counter calls
        // change nothing and the renamed row still reads 5.
        m_store->IncrementOnlineCount();
        m_store->DecrementOnlineCount();
        m_store->DecrementOnlineCount();
        QCOMPARE(m_store->LookupField(u"nubo", u"id", u"00001"_s, u"zaixian"), u"5"_s);
    }

    void keysAreMatchedLiterally_data()
    {
        // Each key contains quoting or statement syntax; if a key were spliced into SQL text, the
        // lookups and updates below would reach other rows.
        QTest::addColumn<QString>("key");
        QTest::newRow("quote or true") << u"x' OR '1'='1"_s;
        QTest::newRow("statement break") << u"1'; DROP TABLE \"user\"; --"_s;
        QTest::newRow("brackets") << u"[user]] where 1=1 --"_s;
        QTest::newRow("backslash quote") << u"\\'; select 1; --"_s;
    }
    void keysAreMatchedLiterally()
    {
        QFETCH(QString, key);
        m_store->InsertRow(u"user", {{u"username"_s, u"10001"_s}, {u"userjifen"_s, 20.0}});
        m_store->InsertRow(u"user", {{u"username"_s, key}, {u"userjifen"_s, 1.0}});

        QCOMPARE(m_store->LookupField(u"user", u"username", key, u"userjifen"), u"1"_s);
        QCOMPARE(m_store->UpdateFields(u"user", u"username", key, {{u"userjifen"_s, 99.0}}), 1);
        QCOMPARE(m_store->LookupField(u"user", u"username", u"10001"_s, u"userjifen"), u"20"_s);
        QCOMPARE(m_store->LookupField(u"user", u"username", key, u"userjifen"), u"99"_s);
        QVERIFY(m_store->RowExists(u"user", u"username", u"10001"_s));
        // A key that differs by one character matches no row: the update reports 0 rows and the
        // other row keeps 20.
        QCOMPARE(m_store->UpdateFields(u"user", u"username", key + u"x"_s, {{u"userjifen"_s, 0.0}}), 0);
        QCOMPARE(m_store->LookupField(u"user", u"username", u"10001"_s, u"userjifen"), u"20"_s);
    }

    void addToFieldAndLookupMany()
    {
        m_store->InsertRow(u"user", {{u"username"_s, u"10001"_s}, {u"userjifen"_s, u"20"_s}});
        // 20 plus -25 returns the new value -5; adding to a missing row throws instead of
        // inserting one.
        QCOMPARE(m_store->AddToField(u"user", u"username", u"10001"_s, u"userjifen", -25), -5.0);
        QVERIFY_THROWS_EXCEPTION(DataStoreError,
                                 m_store->AddToField(u"user", u"username", u"99999"_s, u"userjifen", 1));

        for (const auto& [id, name] : {std::pair{u"00012"_s, u"计算器"_s}, {u"00045"_s, u"贪吃蛇"_s}})
            m_store->InsertRow(u"app", {{u"appid"_s, id}, {u"appname"_s, name}});
        const quint64 before = m_store->StatementCount();
        // Four keys, one missing and one repeated, go out in one statement; the map holds only the
        // two keys that exist.
        const auto names = m_store->LookupMany(u"app", u"appid",
                                               {u"00045"_s, u"00012"_s, u"00099"_s, u"00012"_s}, u"appname");
        QCOMPARE(m_store->StatementCount() - before, quint64(1));
        QCOMPARE(names.size(), 2);
        QCOMPARE(names.value(u"00012"_s), u"计算器"_s);
        QCOMPARE(names.value(u"00045"_s), u"贪吃蛇"_s);
    }

    void transactionRollsBack()
    {
        // The first step raises idlast and the second throws on a missing row; the rollback must
        // bring idlast back to 10000.
        QVERIFY_THROWS_EXCEPTION(DataStoreError, m_store->InTransaction([&] {
            m_store->AddToField(u"nubo", u"id", u"00000"_s, u"idlast", 1);
            m_store->LookupField(u"user", u"username", u"nobody"_s, u"userpwd");
        }));
        QCOMPARE(nubo(u"idlast"), u"10000"_s);
    }

    void unreachableStoreIsAnErrorAndRecovers()
    {
        // PostgreSQL settings aimed at a port with no listener: the first use must throw with a
        // nonzero number and a description, and the OrEmpty form must return empty instead of
        // throwing.
        vela::ConnectionSettings bad;
        bad.kind = vela::ConnectionSettings::Kind::PostgreSQL;
        bad.host = u"127.0.0.1"_s;
        bad.port = 1; // nothing listens there
        bad.database = u"none"_s;
        DataStore store(bad);
        try {
            store.LookupField(u"nubo", u"id", u"00000"_s, u"fuwuqi");
            QFAIL("an unreachable server must be an error");
        } catch (const DataStoreError& e) {
            QVERIFY(e.number() != 0);
            QVERIFY(!e.description().isEmpty());
        }
        QCOMPARE(store.LookupFieldOrEmpty(u"nubo", u"id", u"00000"_s, u"fuwuqi"), QString());
    }

    void embeddedFileIsTightenedAndNeverMade()
    {
        QFETCH_GLOBAL(QString, backend);
        if (backend != u"sqlite"_s)
            QSKIP("only the embedded database has a file");
        // An existing file readable by others is made owner-only when a store opens it.
        m_store.reset();
        const QByteArray file = QFile::encodeName(m_settings.database);
        QCOMPARE(::chmod(file.constData(), 0644), 0);
        {
            DataStore store(m_settings);
            QCOMPARE(store.LookupField(u"nubo", u"id", u"00000"_s, u"fuwuqi"), u"服务正常"_s);
        }
        struct stat st = {};
        QCOMPARE(::stat(file.constData(), &st), 0);
        // Only the permission bits are compared: owner read and write, nothing for group or
        // others.
        QCOMPARE(int(st.st_mode & 0777), 0600);

        // A missing file is an error that names it; no empty database is left in its place.
        vela::ConnectionSettings missing = m_settings;
        missing.database = m_root->file(u"bin/gone.db"_s);
        DataStore store(missing);
        try {
            store.LookupField(u"nubo", u"id", u"00000"_s, u"fuwuqi");
            QFAIL("a missing database file must be an error");
        } catch (const DataStoreError& e) {
            QCOMPARE(e.number(), DataStoreError::NoDatabaseFile);
            QVERIFY2(e.description().contains(u"gone.db"_s), qPrintable(e.description()));
        }
        QCOMPARE(store.LookupFieldOrEmpty(u"nubo", u"id", u"00000"_s, u"fuwuqi"), QString());
        // The failed open must not leave a new empty database file behind.
        QVERIFY(!QFile::exists(missing.database));
    }

    void workerAnswersInTheBackground()
    {
        setCounts(4, 9);
        // After StartWorker, Ask posts the job to the store's worker thread and delivers an Answer
        // through the context object's event loop.
        m_store->StartWorker();
        QObject context;
        std::optional<double> raised;
        std::optional<int> failure;
        m_store->Ask(
            &context, [](DataStore& s) { return s.AddToField(u"nubo", u"id", u"00000"_s, u"zaixian", 2); },
            [&](const DataStore::Answer<double>& a) { raised = a.value; });
        m_store->Ask(
            &context, [](DataStore& s) { return s.LookupField(u"user", u"username", u"1"_s, u"userpwd"); },
            [&](const DataStore::Answer<QString>& a) { failure = a.error ? a.error->number() : 0; });
        // Nothing is answered before the event loop runs: the caller never waited.
        QVERIFY(!raised && !failure);
        QTRY_VERIFY(raised && failure);
        QCOMPARE(*raised, 6.0);
        QCOMPARE(*failure, DataStoreError::NoCurrentRow);

        // An answer for a context that is gone is dropped.
        auto* gone = new QObject;
        bool called = false;
        m_store->Ask(
            gone, [](DataStore& s) { return s.RowExists(u"nubo", u"id", u"00000"_s); },
            [&](const DataStore::Answer<bool>&) { called = true; });
        // The context is deleted before the event loop runs, so its answer must be dropped; the
        // later Ask marks the point by which the dropped answer would have arrived.
        delete gone;
        bool after = false;
        m_store->Ask(
            &context, [](DataStore& s) { return s.RowExists(u"nubo", u"id", u"00000"_s); },
            [&](const DataStore::Answer<bool>&) { after = true; });
        QTRY_VERIFY(after);
        QVERIFY(!called);
    }

    void aCallOutsideTheWorkerStopsTheProgram()
    {
#ifndef VELA_STRICT_STORE_THREAD
        QSKIP("a release build goes on after such a call");
#else
        m_store->StartWorker();
        // The call is made in a copy of this process, which must stop with a message naming it.
        int said[2];
        QVERIFY(::pipe(said) == 0);
        const pid_t child = ::fork();
        if (child == 0) {
            // The copy speaks plainly: none of the test framework's reporting.
            ::dup2(said[1], STDERR_FILENO);
            ::dup2(said[1], STDOUT_FILENO);
            // Qt's default message handler and the default SIGABRT action are restored, so the
            // child dies by the signal like a plain process.
            qInstallMessageHandler(nullptr);
            std::signal(SIGABRT, SIG_DFL);
            m_store->LookupField(u"nubo", u"id", u"00000"_s, u"zaixian");
            ::_exit(0);
        }
        ::close(said[1]);
        QByteArray message;
        char buffer[512];
        // The parent reads until end of file, which comes once the child's copy of the write end
        // closes when it dies.
        for (ssize_t n; (n = ::read(said[0], buffer, sizeof buffer)) > 0;)
            message.append(buffer, n);
        ::close(said[0]);
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY2(WIFSIGNALED(status) && WTERMSIG(status) == SIGABRT, message.constData());
        QVERIFY2(message.contains("DataStore::LookupField was called outside the store's worker thread"),
                 message.constData());
#endif
    }

    void aServerThatDoesNotAnswerIsAnError()
    {
        QFETCH_GLOBAL(QString, backend);
        if (backend != u"postgresql"_s)
            QSKIP("a server that accepts and stays silent is a network's doing");
        // The proxy starts with no delay, so this first lookup proves the path through it works.
        vela::test::LatencyProxy proxy(m_settings.host, quint16(m_settings.port), 0);
        QVERIFY2(proxy.isListening(), qPrintable(proxy.error()));
        vela::ConnectionSettings through = m_settings;
        through.port = proxy.port();
        // A 2 s limit; each failing step below must fail within it plus 1.5 s of slack.
        through.timeoutSeconds = 2;
        DataStore store(through);
        setCounts(4, 9);
        QCOMPARE(store.LookupField(u"nubo", u"id", u"00000"_s, u"zaixian"), u"4"_s);

        // The proxy now holds every byte for a minute: a statement under way, then a connection
        // that cannot be made, each fail within the limit.
        proxy.setDelay(60000);
        // The first pass fails with a statement waiting for its answer and must report TimedOut;
        // the second fails while connecting, with any error number.
        for (const char* step : {"statement", "connection"}) {
            QElapsedTimer clock;
            clock.start();
            try {
                store.LookupField(u"nubo", u"id", u"00000"_s, u"zaixian");
                QFAIL(step);
            } catch (const DataStoreError& e) {
                if (qstrcmp(step, "statement") == 0)
                    QCOMPARE(e.number(), DataStore::TimedOut);
            }
            QVERIFY2(clock.elapsed() < 2000 + 1500, step);
        }

        // Just after, another operation fails at once rather than waiting a whole limit again.
        proxy.setDelay(0);
        QElapsedTimer clock;
        clock.start();
        QVERIFY_THROWS_EXCEPTION(DataStoreError, store.LookupField(u"nubo", u"id", u"00000"_s, u"zaixian"));
        // With the delay lifted, the very next operation still throws, and within 500 ms rather
        // than after another full limit.
        QVERIFY(clock.elapsed() < 500);
        // Answers come again: soon an operation opens a fresh connection and works.
        QString answered;
        // Polls for up to 10 s until a lookup succeeds, then checks that it returns the value
        // written before the failures.
        QVERIFY(QTest::qWaitFor(
            [&] {
                answered = store.LookupFieldOrEmpty(u"nubo", u"id", u"00000"_s, u"zaixian");
                return !answered.isEmpty();
            },
            10000));
        QCOMPARE(answered, u"4"_s);
        // Closes this thread's connection through the proxy while the proxy still exists.
        store.ReleaseThreadConnection();
    }

    void oneRoundTripPerStatement()
    {
        QFETCH_GLOBAL(QString, backend);
        if (backend != u"postgresql"_s)
            QSKIP("round trips are counted on the wire to PostgreSQL");
        vela::test::LatencyProxy proxy(m_settings.host, quint16(m_settings.port), 0);
        QVERIFY2(proxy.isListening(), qPrintable(proxy.error()));
        vela::ConnectionSettings through = m_settings;
        through.port = proxy.port();
        DataStore store(through);
        QString ids;
        QStringList wanted;
        // Twenty apps, ids 10001 to 10020; their ids are concatenated, five characters each, into
        // the user's appid1 text.
        for (int i = 1; i <= 20; ++i) {
            const QString id = QString::number(10000 + i);
            store.InsertRow(u"app"_s,
                            {{u"appid"_s, id}, {u"appname"_s, QString(u"应用"_s + QString::number(i))}});
            ids += id;
            wanted << id;
        }
        store.InsertRow(u"user"_s, {{u"username"_s, u"10001"_s}, {u"useryingyongshu1"_s, 20.0}});
        store.InsertRow(u"userapp"_s, {{u"username"_s, u"10001"_s}, {u"appid1"_s, ids}});

        // A screen load's two statements, twice (the second time the statements are known), and
        // a counter's change that reads its new value back: one round trip each, every time.
        for (int pass = 0; pass < 2; ++pass) {
            const quint64 before = proxy.roundTrips();
            const auto row = store.LookupJoined(u"user", u"userapp", u"username", u"10001"_s,
                                                {u"useryingyongshu1"_s}, {u"appid1"_s});
            QCOMPARE(row.fields, QStringList{u"20"_s});
            QCOMPARE(row.otherFields.value(), QStringList{ids});
            const auto names = store.LookupManyFields(u"app", u"appid", wanted, {u"appname"_s, u"applogo"_s});
            QCOMPARE(names.size(), 20);
            QCOMPARE(names.value(u"10020"_s).value(0), u"应用20"_s);
            // The joined user and userapp lookup plus one lookup of two fields for 20 apps must
            // cost exactly 2 round trips, on the first pass and on the second.
            QCOMPARE(proxy.roundTrips() - before, quint64(2));
            const quint64 beforeAdd = proxy.roundTrips();
            // AddToField returns the new total, 5 then 10, from the same round trip that changes
            // it.
            QCOMPARE(store.AddToField(u"user", u"username", u"10001"_s, u"userjifen", 5), 5.0 * (pass + 1));
            QCOMPARE(proxy.roundTrips() - beforeAdd, quint64(1));
        }
        // A value that would change the statement's meaning if it were part of its text.
        const QString hostile = u"10001' OR '1'='1"_s;
        QVERIFY(!store.RowExists(u"user", u"username", hostile));
        QCOMPARE(store.UpdateFields(u"user", u"username", hostile, {{u"usernickname"_s, u"x"_s}}), 0);
    }

    // Through PgBouncer in transaction mode every client's transactions take turns on the one server
    // connection of the fixture's pool: whatever one client left there (a prepared statement kept
    // under a name, a changed setting) the next one meets. Another program leaves the connection in
    // LATIN1 with German dates; two stores take turns with statements, batches and transactions,
    // and each reads back what it wrote, Chinese text included.
    void aPooledServerConnectionCarriesNothingOver()
    {
        if (!vela::test::ThroughPooler())
            QSKIP("runs through the pooler only (test_datastore_pgbouncer)");
        const QString name = u"foreign-client"_s;
        {
            QSqlDatabase foreign = QSqlDatabase::addDatabase(u"QPSQL"_s, name);
            foreign.setHostName(m_settings.host);
            foreign.setPort(m_settings.port);
            foreign.setDatabaseName(m_settings.database);
            foreign.setUserName(m_settings.user);
            foreign.setPassword(m_settings.password);
            QVERIFY2(foreign.open(), qPrintable(foreign.lastError().text()));
            DataStore other(m_settings);
            // The row is prepared once; each pass then writes a nickname through m_store and reads
            // it back through other.
            m_store->InsertRow(u"user", {{u"username"_s, u"10001"_s}, {u"userjifen"_s, 0.0}});
            for (int i = 1; i <= 3; ++i) {
                QSqlQuery q(foreign);
                // Before every pass the foreign connection switches the session to LATIN1 and
                // German dates; through the pooler those settings sit on the server connection the
                // stores use next.
                QVERIFY(q.exec(u"SET client_encoding TO 'LATIN1'"_s));
                QVERIFY(q.exec(u"SET DateStyle TO 'German'"_s));
                const QString nickname = u"云桌面用户"_s + QString::number(i);
                m_store->UpdateFields(u"user", u"username", u"10001"_s, {{u"usernickname"_s, nickname}});
                double points = 0;
                QString read;
                // The batch's AddToField and LookupField return values that are filled by send(),
                // so they are dereferenced only after it, still inside the transaction.
                other.InTransaction([&] {
                    DataStore::Batch batch(other);
                    const auto raised = batch.AddToField(u"user", u"username", u"10001"_s, u"userjifen", 1);
                    const auto nicknameRead =
                        batch.LookupField(u"user", u"username", u"10001"_s, u"usernickname");
                    batch.send();
                    // userjifen started at 0 and each pass adds 1, so points equals i.
                    points = *raised;
                    read = *nicknameRead;
                });
                QCOMPARE(points, double(i));
                QCOMPARE(read, nickname);
                QVERIFY(q.exec(u"SELECT 1"_s));
                DataStore::Batch batch(*m_store);
                const auto row =
                    batch.LookupFields(u"user", u"username", u"10001"_s, {u"usernickname"_s, u"userjifen"_s});
                // Raises shiyong once per pass, so after three passes it reads 3.
                batch.RaiseField(u"nubo", u"id", u"00000"_s, u"shiyong", 1);
                batch.send();
                QCOMPARE(*row, (QStringList{nickname, QString::number(i)}));
            }
            QCOMPARE(nubo(u"shiyong"), u"3"_s);
            foreign.close();
        }
        QSqlDatabase::removeDatabase(name);
    }

    void concurrentRaisesLoseNothing()
    {
        // Both counts start at 0; four threads each raise 25 times through the same store, so any
        // lost update leaves a value below 100.
        setCounts(0, 0);
        constexpr int threads = 4;
        constexpr int perThread = 25;
        QList<QThread*> workers;
        std::atomic<int> failures{0};
        for (int t = 0; t < threads; ++t) {
            workers << QThread::create([&] {
                try {
                    for (int i = 0; i < perThread; ++i)
                        m_store->IncrementOnlineCount();
                } catch (const DataStoreError& e) {
                    qWarning("%s", e.what());
                    ++failures;
                }
                // Each thread releases its own connection before it ends.
                m_store->ReleaseThreadConnection();
            });
        }
        for (QThread* w : workers)
            w->start();
        for (QThread* w : workers) {
            // Each worker gets up to two minutes before the test fails.
            QVERIFY(w->wait(120000));
            delete w;
        }
        QCOMPARE(failures.load(), 0);
        QCOMPARE(nubo(u"zaixian"), QString::number(threads * perThread));
        QCOMPARE(nubo(u"zuigao"), QString::number(threads * perThread));
    }
};

QTEST_GUILESS_MAIN(TestDataStore)
#include "test_datastore.moc"
