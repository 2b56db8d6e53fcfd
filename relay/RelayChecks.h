#pragma once

#include <QString>
#include <QStringList>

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

// The tip and the message to everybody, in one statement: topis, topisurl, rightfootbiaoti,
// rightfooturl, rightfootname, rightfootneirong. No settings row is an error.
QStringList ReadGlobalMessages(vela::DataStore& store);

// The message to the account, in one statement: userrightfootbiaoti, userrightfooturl,
// userrightfootname, userrightfootneirong. No row is an error.
QStringList ReadAccountMessage(vela::DataStore& store, const QString& account);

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

// What one level check found and did.
struct LevelChecked
{
    int level = 0;
    bool topLevel = false;
    bool raised = false;
};
// Reads the account's level and score and the next level's threshold, and raises the level by one
// when the score reaches it. A row that cannot be read is an error; a threshold that cannot be
// read raises nothing.
LevelChecked CheckLevel(vela::DataStore& store, const QString& account);

} // namespace parlo::checks
