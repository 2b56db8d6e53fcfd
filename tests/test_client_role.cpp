// The computers' role on a shared PostgreSQL server, made by "vela-admin init --client-role": every
// store operation of Vela and Parlo goes through with it, and what the programs never do is refused.
#include "Admin.h"
#include "RelayChecks.h"
#include "datastore/Accounts.h"
#include "datastore/DataStore.h"
#include "datastore/Schema.h"
#include "desktop/AppInstall.h"
#include "desktop/ScreenWindow.h"
#include "files/TokenFile.h"
#include "login/SignIn.h"
#include "points/AwardPoints.h"
#include "shell/SessionWork.h"
#include "support/Fixtures.h"

#include <QDate>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <QTextStream>

using namespace Qt::StringLiterals;
using vela::ConnectionSettings;
using vela::DataStore;
using vela::DataStoreError;

namespace {

// Role name handed to the admin tool's init; the prompt it shows must mention this name, and the
// client settings later log in as it.
const QString Role = u"vela_client_test"_s;
// Typed in through the prompt callback rather than passed as an argument, and checked never to
// appear in the tool's standard output.
const QString RolePassword = u"client-role-pw-1"_s;

// The error a statement of the role meets; empty when it went through.
QString Refusal(const ConnectionSettings& settings, const QString& sql)
{
    // Every call adds and removes the same named connection, so calls must not overlap; the inner
    // block destroys the database and query handles before removeDatabase, as Qt requires for a
    // connection to be removed cleanly.
    const QString name = u"client-role-raw"_s;
    QString error;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QPSQL"_s, name);
        db.setHostName(settings.host);
        db.setPort(settings.port);
        db.setDatabaseName(settings.database);
        db.setUserName(settings.user);
        db.setPassword(settings.password);
        // A failed connection returns non-empty text, so it never passes for "went through"; the
        // refusal test also rejects it because it contains neither permission message.
        if (!db.open())
            return u"cannot connect: "_s + db.lastError().text();
        QSqlQuery q(db);
        // Only a failing statement sets the error; success leaves it empty.
        if (!q.exec(sql))
            error = q.lastError().text();
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return error;
}

} // namespace

// Slots run in declaration order and share the role: initTestCase creates it as the owner, the
// middle tests act with its credentials, and initAgainGivesTheRightsAnew runs last because it
// changes the role's password out from under m_client.
class TestClientRole final : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        const auto pg = vela::test::Postgres(u"client_role"_s);
        if (!pg)
            QSKIP(vela::test::PostgresMissing().constData());
        // The owner's credentials stay in m_owner for the steps the role is refused, such as
        // seeding and recreating the role.
        m_owner = *pg;
        vela::test::DropSchema(m_owner);
        // The operators' tool, as the owner, with the password on its standard input.
        m_root.writeSettings(SettingsText(m_owner));
        QString out;
        QString err;
        QTextStream o(&out);
        QTextStream e(&err);
        QString prompted;
        // The callback answers the password prompt as if typed; capturing the prompt lets the test
        // check that it names the role.
        const int code = vela::admin::Run({u"init"_s, u"--client-role"_s, Role}, m_root.path(), o, e, {},
                                          [&prompted](const QString& prompt) {
                                              prompted = prompt;
                                              return std::optional<QString>(RolePassword);
                                          });
        o.flush();
        e.flush();
        QVERIFY2(code == 0, qPrintable(err));
        QVERIFY(prompted.contains(Role));
        QVERIFY(!out.contains(RolePassword));
        // Same host, port and database as the owner; only the user and password change.
        m_client = m_owner;
        m_client.user = Role;
        m_client.password = RolePassword;

        // Seeded with owner rights because the role may not write these: the nubo text is what
        // Poll later returns as its first global value, and the three app rows named 应用1 to 应用3
        // back the installs and the conditional raise below.
        DataStore owner(m_owner);
        owner.UpdateFields(u"nubo", u"id", u"00000"_s, {{u"dianshu2"_s, 10}, {u"topis"_s, u"周末活动"_s}});
        for (int k = 1; k <= 3; ++k)
            owner.InsertRow(u"app", {{u"appid"_s, u"1000%1"_s.arg(k)}, {u"appname"_s, u"应用%1"_s.arg(k)}});
        owner.ReleaseThreadConnection();
    }

    // A computer's day, every store operation of both programs, with the role's credentials.
    void theProgramsRunWithTheRole()
    {
        // Every call in this test goes through this store, so any privilege the role lacks makes a
        // step fail here.
        DataStore store(m_client);
        // Registration, sign-in with the password and with the token kept on this computer.
        const QString account =
            vela::accounts::RegisterAccount(store, u"secret1"_s, u"新用户"_s, u"http://127.0.0.1:9"_s);
        QVERIFY(!account.isEmpty());
        // Verify returns the account on success: first with the password, then, after
        // RememberThisComputer writes the token under m_root, with the token alone.
        QCOMPARE(vela::signin::Verify(store, m_root.path(), account, u"secret1"_s, false), account);
        vela::signin::RememberThisComputer(store, m_root.path(), account);
        QCOMPARE(vela::signin::Verify(store, m_root.path(), account, QString(), true), account);

        // The session's start and the day's award.
        const vela::session::SessionRow row = vela::session::ReadSessionRow(store, account);
        QVERIFY(!row.onlineError && !row.rowError && row.row);
        QVERIFY(
            vela::session::StoreDailyAward(store, account, QDate::currentDate().toString(u"yyyy-MM-dd"_s)));

        // Screens: installs, a delete, opening an app, the install award, the exchange.
        QCOMPARE(vela::RecordInstall(store, account, 1, u"应用1"_s, 0, 20).outcome,
                 vela::InstallStep::Outcome::Added);
        QCOMPARE(vela::RecordInstall(store, account, 1, u"应用2"_s, 1, 20).outcome,
                 vela::InstallStep::Outcome::Added);
        // After two installs and one delete, FindApps must list exactly one entry, so the role can
        // both insert and remove install rows.
        QVERIFY(vela::RecordDelete(store, account, 1, 1));
        QCOMPARE(vela::ScreenWindow::FindApps(store, account, 1, 0).entries.size(), 1);
        {
            // The raise of nubo's shiyong happens only while an app named 应用2 exists; its count
            // can be read only after send, and 1 shows the seeded row was matched and raised.
            DataStore::Batch batch(store);
            const auto counted = batch.RaiseFieldWhileRowExists(u"nubo", u"id", u"00000"_s, u"shiyong", 1,
                                                                u"app", u"appname", u"应用2"_s);
            batch.send();
            QCOMPARE(*counted, 1);
        }
        vela::StoreInstallAward(store, account);
        QVERIFY(vela::StoreAward(store, account, vela::Award::Points, 100));
        QVERIFY(vela::accounts::ExchangePointsForCoins(store, account, 1, 30));
        // UpdateFields returns the number of rows changed; the role may rename a user even though
        // it may not set the password column.
        QCOMPARE(store.UpdateFields(u"user", u"username", account, {{u"usernickname"_s, u"改名"_s}}), 1);
        // The catalogue's pages read what they show.
        for (const char* table : {"app", "news", "daohang", "skin"})
            QCOMPARE(Refusal(m_client, u"SELECT * FROM "_s + QLatin1StringView(table)), QString());

        // The companion: the relayed login, its poll, an hour's award, a level raise, the message
        // closed.
        QVERIFY(!parlo::checks::StoredLoginProof(store, account).isEmpty());
        const parlo::checks::PollRead read = parlo::checks::Poll(store, account, true);
        QVERIFY(read.global && read.account && read.thresholds);
        QCOMPARE(read.global->at(0), u"周末活动"_s);
        QVERIFY(parlo::checks::AwardHour(store, account, true).failures.isEmpty());
        QVERIFY(parlo::checks::RaiseLevel(store, account, 1));
        // Written in one transaction, passing the value the poll just read for userrightfootbiaoti
        // along with the new value.
        store.InTransaction([&] {
            QVERIFY(store.ReplaceField(u"user", u"username", account, u"userrightfootbiaoti",
                                       read.account->at(0), u"none"_s));
            store.UpdateFields(u"user", u"username", account,
                               {{u"userrightfootneirong"_s, u"none"_s},
                                {u"userrightfootname"_s, u"none"_s},
                                {u"userrightfooturl"_s, u"none"_s}});
        });

        // Signing out forgets the token.
        vela::accounts::RevokeToken(store, vela::accounts::LoadToken(m_root.path()).token);
        // Once the token is revoked, token-only sign-in yields an empty account.
        QCOMPARE(vela::signin::Verify(store, m_root.path(), account, QString(), true), QString());
        store.ReleaseThreadConnection();
    }

    void whatTheProgramsNeverDoIsRefused_data()
    {
        // Each row is a statement the role must fail; the nubo and user rows touch tables the role
        // does write in theProgramsRunWithTheRole, so they are refused for the column touched, not
        // for the whole table.
        QTest::addColumn<QString>("sql");
        QTest::newRow("drop a table") << u"DROP TABLE \"user\""_s;
        QTest::newRow("delete accounts") << u"DELETE FROM \"user\""_s;
        QTest::newRow("truncate") << u"TRUNCATE usertoken"_s;
        QTest::newRow("change the schema") << u"ALTER TABLE \"user\" ADD COLUMN x integer"_s;
        QTest::newRow("make a table") << u"CREATE TABLE mine (x integer)"_s;
        QTest::newRow("the operators' settings") << u"UPDATE nubo SET topis = 'x'"_s;
        QTest::newRow("a password") << u"UPDATE \"user\" SET userpwd = 'x'"_s;
        QTest::newRow("an award's cap") << u"UPDATE \"user\" SET meixiaoshi = 0"_s;
        QTest::newRow("the catalogue") << u"INSERT INTO app (appid) VALUES ('99999')"_s;
        QTest::newRow("make a role") << u"CREATE ROLE other"_s;
    }

    void whatTheProgramsNeverDoIsRefused()
    {
        QFETCH(QString, sql);
        const QString error = Refusal(m_client, sql);
        // PostgreSQL says "permission denied" for a missing privilege and "must be owner" for
        // changing an object the role does not own; anything else, including a failed connection,
        // counts as not refused.
        QVERIFY2(error.contains(u"permission denied"_s) || error.contains(u"must be owner"_s),
                 qPrintable(u"not refused: "_s + error));
    }

    // Run again, init leaves the role as it was made: the same rights, the new password.
    void initAgainGivesTheRightsAnew()
    {
        DataStore owner(m_owner);
        // Run on a role that already exists; afterwards the new password reads and is still denied
        // deletes, while the old password in m_client no longer connects, so Refusal returns the
        // connection error instead of an empty string.
        owner.CreateClientRole(Role, u"another-pw-22"_s);
        owner.ReleaseThreadConnection();
        ConnectionSettings renewed = m_client;
        renewed.password = u"another-pw-22"_s;
        QCOMPARE(Refusal(renewed, u"SELECT topis FROM nubo"_s), QString());
        QVERIFY(Refusal(renewed, u"DELETE FROM \"user\""_s).contains(u"permission denied"_s));
        QVERIFY(!Refusal(m_client, u"SELECT 1"_s).isEmpty());
    }

private:
    // The settings file the admin tool reads from the install root, written with the owner's
    // credentials so that init can create the role.
    static QByteArray SettingsText(const ConnectionSettings& s)
    {
        return "[database]\ndriver=postgresql\n[postgresql]\nhost=" + s.host.toUtf8() +
               "\nport=" + QByteArray::number(s.port) + "\nname=" + s.database.toUtf8() +
               "\nuser=" + s.user.toUtf8() + "\npassword=" + s.password.toUtf8() +
               "\n[web]\nsite=http://127.0.0.1:9\n";
    }

    // Holds the settings file and the sign-in token across slots.
    vela::test::TempInstallRoot m_root;
    ConnectionSettings m_owner;
    ConnectionSettings m_client;
};

QTEST_MAIN(TestClientRole)
#include "test_client_role.moc"
