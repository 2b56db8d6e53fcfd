#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace vela {
class DataStore;
}

// The store's side of the companion's checks: plain synchronous work on a store, as it runs on the
// store's worker. The pollers, the online time and the relay hand these over with DataStore::Ask
// and act on the answer; anything that drives many companions' checks (the load benchmark) calls
// them directly.
namespace parlo::checks {

// The password length stored for a relayed account, which its login's proof must match; empty
// when it cannot be read.
QString StoredLoginProof(vela::DataStore& store, const QString& account);

// What one poll of the companion read, in one statement: the values everybody sees and, for a
// relayed account, its message and balances; the level thresholds when asked (once per session).
struct PollRead
{
    // topis, topisurl, rightfootbiaoti, rightfooturl, rightfootname, rightfootneirong; nullopt
    // when there is no settings row.
    std::optional<QStringList> global;
    // dianshu2 … dianshu25 (empty where one is not set), when asked for and the settings row is there.
    std::optional<QStringList> thresholds;
    // userrightfootbiaoti, userrightfooturl, userrightfootname, userrightfootneirong, userlevel,
    // userjifen, userebi; nullopt without an account or when it has no row.
    std::optional<QStringList> account;
};
inline constexpr int PollMessageFields = 4; // the account's fields before its balances
PollRead Poll(vela::DataStore& store, const QString& account, bool withThresholds);

// What the store did for one full hour online.
struct HourAwarded
{
    bool coin = false;
    // Why an award could not be stored, one line each.
    QStringList failures;
};
// One full hour's award: with bonus the coin and 3 points under the three-hour cap, else 3 points
// under the hourly cap. Failures are kept in the answer, never thrown.
HourAwarded AwardHour(vela::DataStore& store, const QString& account, bool bonus);

// Raises the account's level by one, only from the level read; whether it did.
bool RaiseLevel(vela::DataStore& store, const QString& account, int from);

} // namespace parlo::checks
