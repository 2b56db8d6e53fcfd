#pragma once

#include <QString>
#include <optional>

namespace vela {

class DataStore;

namespace accounts {

// Weights of the old numeric password encoding; passwords stored by it still verify.
inline constexpr int EncodeWeight1 = 31;
inline constexpr int EncodeWeight2 = 17;

// The old numeric encoding: w1 × (first three digits of the password's value) + w2 × (last two
// digits of the account's value). Below 32768 for every input.
int EncodePassword(const QString& password, const QString& account);

// A new password as an Argon2id string.
QString HashPassword(const QString& password);

enum class Verdict
{
    Wrong,
    Right,
    RightButOldEncoding
};
// Checks a typed password against the stored text: an Argon2id string judges every digit; a
// number written by the old encoding is checked as it always was, and asks to be replaced.
Verdict VerifyPassword(const QString& stored, const QString& password, const QString& account);

// Hands out the next account number and creates its rows in one transaction, so two
// registrations at once get two numbers. Returns the number. The welcome message links to the
// "/go" page of siteAddress, the maker's web server.
QString RegisterAccount(DataStore& store, const QString& password, const QString& nickname,
                        const QString& siteAddress);

// The stored balances of an account.
struct Balances
{
    double coins = 0;  // userebi
    double points = 0; // userjifen
};
// Buys coins with points at pointsPerCoin each, judged by the stored points and done in one
// transaction: both balances change, or neither does. nullopt (nothing changed) when the stored
// points do not cover it; otherwise the balances after the exchange. A missing row is NoCurrentRow.
std::optional<Balances> ExchangePointsForCoins(DataStore& store, const QString& account, int coins,
                                               int pointsPerCoin);

// The welcome message a new account finds waiting.
QString WelcomeMessage();

// Remember-me tokens: the token lives on this computer only, its hash in the store.
QString IssueToken(DataStore& store, const QString& account);
bool TokenIsValid(DataStore& store, const QString& account, const QString& token);
void RevokeToken(DataStore& store, const QString& token);

} // namespace accounts
} // namespace vela
