/*
 * Tests account handling: the two stored password forms and the verdicts that checking them gives,
 * registration numbering, including several threads registering at once, login tokens in the store
 * and in the install root, and coin and points awards made through a client. Each test that
 * touches the store builds its own ClientFixture, so nothing carries from one test to the next.
 * The award tests call settle() before reading anything back, because the award's store work
 * finishes after AwardPoints returns.
 */
#include "datastore/Accounts.h"
#include "files/TokenFile.h"
#include "points/AwardPoints.h"
#include "support/ClientFixture.h"

#include <QFile>
#include <QSet>
#include <QTest>
#include <QThread>

using namespace Qt::StringLiterals;
using namespace vela::accounts;
using vela::test::ClientFixture;

class TestAccounts final : public QObject
{
    Q_OBJECT
private slots:
    // The old encoding weighs the password's value and the account's number past 10000, so account
    // 10099 contributes 99 and 10001 contributes 1. A leading zero does not count: "0123" encodes
    // like 123. Even the largest inputs must stay below 32768.
    void oldEncodingStaysBelow32768()
    {
        QCOMPARE(EncodePassword(u"999"_s, u"10099"_s), EncodeWeight1 * 999 + EncodeWeight2 * 99);
        QVERIFY(EncodePassword(u"9999999999"_s, u"99999"_s) < 32768);
        QCOMPARE(EncodePassword(u"0123"_s, u"10001"_s), EncodeWeight1 * 123 + EncodeWeight2 * 1);
    }

    // One password is stored both as a new hash and in the old encoding. Every other typed value
    // must fail against both. Matching only the first three digits, or typing a prefix, is not
    // enough.
    void verify_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("verdict");
        const QString hash = HashPassword(u"123456"_s);
        const QString old = QString::number(EncodePassword(u"123456"_s, u"10001"_s));
        QTest::newRow("new: right") << hash << u"123456"_s << int(Verdict::Right);
        QTest::newRow("new: shares only the first three digits")
            << hash << u"123999"_s << int(Verdict::Wrong);
        QTest::newRow("new: a prefix") << hash << u"12345"_s << int(Verdict::Wrong);
        // A match against the old encoding still logs in, but its verdict is distinct, so the
        // caller can store a new hash in its place.
        QTest::newRow("old: right, to be replaced")
            << old << u"123456"_s << int(Verdict::RightButOldEncoding);
        QTest::newRow("old: wrong") << old << u"456123"_s << int(Verdict::Wrong);
        // An empty stored value never verifies, whatever is typed.
        QTest::newRow("nothing stored") << QString() << u"123"_s << int(Verdict::Wrong);
    }
    void verify()
    {
        QFETCH(QString, stored);
        QFETCH(QString, typed);
        // The verdict is compared as an int because the data column was declared as an int.
        QTEST(int(VerifyPassword(stored, typed, u"10001"_s)), "verdict");
    }

    // Numbers come from the settings row's idlast. The first account gets 10000, and idlast then
    // names the next free number; yonghu counts the accounts made.
    void registrationCreatesTheAccount()
    {
        ClientFixture f;
        const QString first = RegisterAccount(f.store(), u"123456"_s, QString(), u"http://site"_s);
        // The login panel hands over the site's root, which ends in a slash.
        const QString second = RegisterAccount(f.store(), u"654321"_s, u"小明"_s, u"http://site/"_s);
        QCOMPARE(first, u"10000"_s);
        QCOMPARE(second, u"10001"_s);
        QCOMPARE(f.nubo(u"idlast"), u"10002"_s);
        QCOMPARE(f.nubo(u"yonghu"), u"2"_s);
        const QStringList row = f.store().LookupFields(u"user", u"username", first,
                                                       {u"usernickname"_s, u"pwdweishu"_s, u"userebi"_s,
                                                        u"userjifen"_s, u"lastdate"_s, u"userrightfooturl"_s,
                                                        u"userrightfootbiaoti"_s, u"useryingyongshu3"_s});
        // An empty nickname stays empty. The other fields take the starting values a new account
        // receives.
        QCOMPARE(row, (QStringList{QString(), u"6"_s, u"5"_s, u"20"_s, u"1999-11-12"_s, u"http://site/go"_s,
                                   u"欢迎来到Vela世界！"_s, u"0"_s}));
        const QString stored = f.store().LookupField(u"user", u"username", first, u"userpwd");
        // Only an argon2id hash is stored, never the typed password itself.
        QVERIFY(stored.startsWith(u"$argon2id$"_s));
        QVERIFY(!stored.contains(u"123456"_s));
        // Whether the site ends in a slash or not, both accounts get the same right-foot address,
        // with one slash before "go".
        QCOMPARE(f.store().LookupField(u"user", u"username", second, u"userrightfooturl"),
                 u"http://site/go"_s);
        // A new account has no apps laid out.
        QCOMPARE(f.store().LookupField(u"userapp", u"username", second, u"appid1"), QString());
        QVERIFY(WelcomeMessage().contains(QString(37, u' ') + u"快快"_s));
    }

    // Three threads each register two accounts on one store. The test uses Postgres when it is
    // available and SQLite otherwise. It skips only when a pooler is expected but Postgres is
    // missing.
    void concurrentRegistrationsGetDistinctNumbers()
    {
        ClientFixture f;
        vela::ConnectionSettings settings = f.root.sqlite();
        if (const auto pg = vela::test::Postgres(u"accounts"_s)) {
            settings = *pg;
            // The schema is dropped first, so numbering starts from a fresh database.
            vela::test::DropSchema(settings);
        } else if (vela::test::ThroughPooler()) {
            QSKIP(vela::test::PostgresMissing().constData());
        }
        vela::DataStore store(settings);
        vela::admin::InitDatabase(store);
        QStringList numbers;
        QMutex mutex;
        QList<QThread*> threads;
        for (int t = 0; t < 3; ++t) {
            threads << QThread::create([&] {
                for (int i = 0; i < 2; ++i) {
                    const QString n = RegisterAccount(store, u"1234"_s, QString(), u"http://site"_s);
                    QMutexLocker lock(&mutex);
                    numbers << n;
                }
                // Each thread releases its own connection before it ends.
                store.ReleaseThreadConnection();
            });
        }
        for (QThread* t : threads)
            t->start();
        for (QThread* t : threads) {
            QVERIFY(t->wait(120000));
            delete t;
        }
        QCOMPARE(numbers.size(), 6);
        // Six numbers, all distinct, and idlast moved six places from 10000 to 10006.
        QCOMPARE(QSet<QString>(numbers.begin(), numbers.end()).size(), 6);
        QCOMPARE(store.LookupField(u"nubo", u"id", u"00000"_s, u"idlast"), u"10006"_s);
    }

    // A token is bound to its account. An all-zero token and an empty token open nothing.
    void tokens()
    {
        ClientFixture f;
        const QString token = IssueToken(f.store(), u"10001"_s);
        QVERIFY(TokenIsValid(f.store(), u"10001"_s, token));
        QVERIFY(!TokenIsValid(f.store(), u"10002"_s, token)); // another account's token opens nothing
        QVERIFY(!TokenIsValid(f.store(), u"10001"_s, QString(64, u'0')));
        QVERIFY(!TokenIsValid(f.store(), u"10001"_s, QString()));
        // Only the hash is kept in the store.
        QVERIFY(
            f.store().LookupMany(u"usertoken", u"username", {u"10001"_s}, u"tokenhash").value(u"10001"_s) !=
            token);

        QVERIFY(SaveToken(f.root.path(), {u"10001"_s, token}));
        const SavedToken saved = LoadToken(f.root.path());
        QCOMPARE(saved.account, u"10001"_s);
        QCOMPARE(saved.token, token);
        // The saved token file must not be readable by the group or by others.
        const auto perms = QFile::permissions(f.root.file(u"bin/user/ex/logintoken.txt"_s));
        QVERIFY(!(perms & (QFileDevice::ReadGroup | QFileDevice::ReadOther)));

        // After the token is revoked in the store and forgotten on disk, the store rejects it and
        // loading finds no token.
        RevokeToken(f.store(), token);
        ForgetToken(f.root.path());
        QVERIFY(!TokenIsValid(f.store(), u"10001"_s, token));
        QCOMPARE(LoadToken(f.root.path()).token, QString());
    }

    // Kind 1 is coins and kind 2 is points. Operation 1 adds and operation 2 subtracts; the amount
    // is 5. Points 3 minus 5 may go to -2. A bad kind or operation shows a toast and changes
    // nothing.
    void awards_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("operation");
        QTest::addColumn<QString>("toast");
        QTest::addColumn<QString>("coins");
        QTest::addColumn<QString>("points");
        QTest::newRow("points below zero") << 2 << 2 << QString() << u"5"_s << u"-2"_s;
        QTest::newRow("coins added") << 1 << 1 << QString() << u"10"_s << u"3"_s;
        QTest::newRow("bad kind") << 3 << 1 << u"无效的基带调用！"_s << u"5"_s << u"3"_s;
        QTest::newRow("bad operation") << 1 << 3 << u"调用方法错误！"_s << u"5"_s << u"3"_s;
    }
    void awards()
    {
        QFETCH(int, kind);
        QFETCH(int, operation);
        ClientFixture f;
        f.store().InsertRow(u"user",
                            {{u"username"_s, u"10001"_s}, {u"userebi"_s, 5.0}, {u"userjifen"_s, 3.0}});
        f.client->setCurrentAccount(u"10001"_s);
        f.client->setCoinBalance(u"5"_s);
        f.client->setPointsBalance(u"3"_s);
        vela::AwardPoints(*f.client, vela::Award(kind), vela::AwardOperation(operation), 5);
        QVERIFY(f.settle());
        QTEST(f.client->lastToast(), "toast");
        QTEST(f.store().LookupField(u"user", u"username", u"10001"_s, u"userebi"), "coins");
        QTEST(f.store().LookupField(u"user", u"username", u"10001"_s, u"userjifen"), "points");
        // The client's shown balances must match the store's.
        QTEST(f.client->coinBalance(), "coins");
        QTEST(f.client->pointsBalance(), "points");
    }

    // An award adds to the stored value rather than writing back the client's balance. The store
    // goes 20 + 5 = 25, then the companion adds 3 to make 28, then + 2 gives 30. The client ends
    // at 30, not the 27 its own sum would give.
    void awardKeepsWhatTheCompanionAdded()
    {
        ClientFixture f;
        f.store().InsertRow(u"user", {{u"username"_s, u"10001"_s}, {u"userjifen"_s, 20.0}});
        f.client->setCurrentAccount(u"10001"_s);
        f.client->setPointsBalance(u"20"_s);
        vela::AwardPoints(*f.client, vela::Award::Points, vela::AwardOperation::Add, 5);
        QVERIFY(f.settle());
        f.store().AddToField(u"user", u"username", u"10001"_s, u"userjifen", 3); // an hour online
        vela::AwardPoints(*f.client, vela::Award::Points, vela::AwardOperation::Add, 2);
        QVERIFY(f.settle());
        QCOMPARE(f.store().LookupField(u"user", u"username", u"10001"_s, u"userjifen"), u"30"_s);
        QCOMPARE(f.client->pointsBalance(), u"30"_s);
    }
};

QTEST_MAIN(TestAccounts)
#include "test_accounts.moc"
