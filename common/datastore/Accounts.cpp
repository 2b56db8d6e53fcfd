/*
 * Account records in the shared store: registering a new account number with its rows, checking
 * and hashing passwords, trading points for coins, and issuing and checking remember-me tokens.
 * Every libsodium call goes through ensureSodium first. Writes that must land together run inside
 * DataStore::InTransaction, and each one locks its row before it reads, so that concurrent changes
 * wait rather than interleave.
 */
#include "Accounts.h"

#include "datastore/DataStore.h"
#include "datastore/Schema.h"
#include "values/Addresses.h"
#include "values/Numbers.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <sodium.h>

using namespace Qt::StringLiterals;

namespace vela::accounts {

namespace {

void ensureSodium()
{
    // A function-local static is initialised once, even when threads race. sodium_init returns 1
    // when already initialised, which still counts as ready.
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        qFatal("libsodium could not be initialised");
}

QString digitsOf(double value)
{
    return NumberText(value);
}

QString tokenHash(const QString& token)
{
    ensureSodium();
    const QByteArray bytes = token.toUtf8();
    unsigned char out[32];
    // Unkeyed 32-byte generic hash; the hex form is 64 characters, so the same token always maps
    // to the same stored row key.
    crypto_generichash(out, sizeof out, reinterpret_cast<const unsigned char*>(bytes.constData()),
                       static_cast<unsigned long long>(bytes.size()), nullptr, 0);
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(out), sizeof out).toHex());
}

} // namespace

int EncodePassword(const QString& password, const QString& account)
{
    const QString p = digitsOf(NumericValue(password));
    const QString a = digitsOf(NumericValue(account));
    // The first three characters of the password's number and the last two of the account's. For
    // values 123456 and 10025 this gives 31 × 123 + 17 × 25 = 4238.
    const int left = static_cast<int>(NumericValue(p.left(3)));
    const int right = static_cast<int>(NumericValue(a.right(2)));
    return EncodeWeight1 * left + EncodeWeight2 * right;
}

QString HashPassword(const QString& password)
{
    ensureSodium();
    const QByteArray bytes = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    // The result is a NUL-terminated string that fits in crypto_pwhash_STRBYTES, which is why
    // fromLatin1 can read it straight from the buffer.
    if (crypto_pwhash_str(out, bytes.constData(), static_cast<unsigned long long>(bytes.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        qFatal("out of memory while hashing a password");
    return QString::fromLatin1(out);
}

Verdict VerifyPassword(const QString& stored, const QString& password, const QString& account)
{
    if (stored.startsWith(u"$argon2"_s)) {
        ensureSodium();
        const QByteArray hash = stored.toLatin1();
        const QByteArray bytes = password.toUtf8();
        return crypto_pwhash_str_verify(hash.constData(), bytes.constData(),
                                        static_cast<unsigned long long>(bytes.size())) == 0
                   ? Verdict::Right
                   : Verdict::Wrong;
    }
    // The old encoding kept only a number; compare it as the 16-bit value it was.
    QString digits;
    // Only the digits of the stored text count, so stray characters around an old stored number
    // are ignored.
    for (QChar c : stored)
        if (c >= u'0' && c <= u'9')
            digits += c;
    if (digits.isEmpty() || password.isEmpty())
        return Verdict::Wrong;
    // Both sides are narrowed to 16 bits before comparing; if either does not fit, the result is
    // Wrong.
    const auto storedCode = ToInt16(NumericValue(digits));
    const auto code = ToInt16(EncodePassword(password, account));
    return storedCode && code && *storedCode == *code ? Verdict::RightButOldEncoding : Verdict::Wrong;
}

QString WelcomeMessage()
{
    return u"现在，您拥有了5个免费云桌面和上万云应用！ 在使用应用体验网络精彩的同时，您还可以通过参与活动获得丰富积分，积分还可换大奖！"_s +
           QString(37, u' ') + u"快快享受您在Vela平台上全新的互联网盛宴吧！"_s + QString(38, u' ') +
           u"详情猛击..."_s;
}

std::optional<Balances> ExchangePointsForCoins(DataStore& store, const QString& account, int coins,
                                               int pointsPerCoin)
{
    // For example, 3 coins at 100 points each cost 300 points, compared against the stored
    // userjifen.
    const double cost = double(coins) * pointsPerCoin;
    std::optional<Balances> after;
    store.InTransaction([&] {
        // The row is taken first, so the companion's awards and a second computer wait until the
        // check and both changes are done. The lock and the read go out together, then both
        // changes: with the end of the transaction, three round trips.
        DataStore::Batch read(store);
        read.LockRow(u"user", u"username", account);
        const auto stored = read.LookupField(u"user", u"username", account, u"userjifen");
        read.send();
        // Returning here leaves after empty and changes nothing, so the caller gets nullopt.
        if (NumericValue(*stored) < cost)
            return;
        DataStore::Batch change(store);
        // The values returned by AddToField are the balances after the change, and they are what
        // the caller receives.
        const auto newCoins = change.AddToField(u"user", u"username", account, u"userebi", coins);
        const auto newPoints = change.AddToField(u"user", u"username", account, u"userjifen", -cost);
        change.send();
        after = Balances{*newCoins, *newPoints};
    });
    return after;
}

QString RegisterAccount(DataStore& store, const QString& password, const QString& nickname,
                        const QString& siteAddress)
{
    // The slow Argon2 hash is made before the transaction starts, so the counter row is not held
    // locked while it runs.
    const QString hash = HashPassword(password);
    QString account;
    store.InTransaction([&] {
        // Raising the counter first locks the settings row until the rows are in. A number
        // somebody already holds (an operator's account, a counter set back) is passed over.
        double next = store.AddToField(u"nubo", u"id", u"00000"_s, u"idlast", 1);
        // The account is the counter's value before this raise, so after raising to next the
        // candidate is next − 1. Each number that is already taken raises the counter once more,
        // for at most 1000 tries.
        for (int tries = 0; store.RowExists(u"user", u"username", NumberText(next - 1)); ++tries) {
            if (tries >= 1000)
                throw DataStoreError(DataStoreError::BadRequest, u"没有可用的V号"_s);
            next = store.AddToField(u"nubo", u"id", u"00000"_s, u"idlast", 1);
        }
        account = NumberText(next - 1);
        // For account 10025 this writes 10026 − 1 − 9999 = 26.
        store.UpdateFields(u"nubo", u"id", u"00000"_s, {{u"yonghu"_s, next - 1 - 9999}});
        FieldValues row = {
            {u"username"_s, account},      {u"userpwd"_s, hash},    {u"pwdweishu"_s, double(password.size())},
            {u"usernickname"_s, nickname}, {u"userlevel"_s, 1.0},   {u"userebi"_s, 5.0},
            {u"userjifen"_s, 20.0},        {u"userwall"_s, u"1"_s}, {u"uservip"_s, u"0"_s},
        };
        for (int n = 1; n <= 5; ++n)
            row.append({AppCountField(n), 0.0});
        row.append({u"userrightfootname"_s, u"欢迎中心"_s});
        row.append({u"userrightfootbiaoti"_s, u"欢迎来到Vela世界！"_s});
        row.append({u"userrightfootneirong"_s, WelcomeMessage()});
        row.append({u"userrightfooturl"_s, JoinAddress(siteAddress, u"/go")});
        row.append({u"lastdate"_s, u"1999-11-12"_s});
        for (const QString& f : {u"sanxiaoshi"_s, u"meixiaoshi"_s, u"anzhuangyingyong"_s, u"dakaiyingyong"_s})
            row.append({f, 0.0});
        store.InsertRow(u"user", row);
        FieldValues apps = {{u"username"_s, account}};
        for (int n = 1; n <= 5; ++n)
            apps.append({AppIdsField(n), QString(u""_s)});
        store.InsertRow(u"userapp", apps);
    });
    return account;
}

QString IssueToken(DataStore& store, const QString& account)
{
    ensureSodium();
    unsigned char raw[32];
    randombytes_buf(raw, sizeof raw);
    const QString token =
        QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(raw), sizeof raw).toHex());
    store.InsertRow(u"usertoken", {{u"username"_s, account},
                                   {u"tokenhash"_s, tokenHash(token)},
                                   {u"created"_s, QDateTime::currentDateTimeUtc().toString(Qt::ISODate)}});
    return token;
}

bool TokenIsValid(DataStore& store, const QString& account, const QString& token)
{
    // IssueToken hands out 64 hex characters, so any other length cannot match a stored hash and
    // is turned away without a lookup.
    if (account.isEmpty() || token.size() != 64)
        return false;
    const QString owner =
        store.LookupMany(u"usertoken", u"tokenhash", {tokenHash(token)}, u"username").value(tokenHash(token));
    // The hash must belong to this very account; a token issued for one account does not sign in
    // another.
    return !owner.isEmpty() && owner == account;
}

void RevokeToken(DataStore& store, const QString& token)
{
    if (!token.isEmpty())
        store.DeleteRows(u"usertoken", u"tokenhash", tokenHash(token));
}

} // namespace vela::accounts
