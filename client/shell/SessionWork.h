#pragma once

#include "datastore/DataStore.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace vela::session {

// What the session start reads of the store, in one piece of work on its worker.
struct SessionRow
{
    std::optional<DataStoreError> onlineError;
    std::optional<QStringList> row; // userebi, userjifen, lastdate, pwdweishu
    std::optional<DataStoreError> rowError;
};

// Raises the online count and reads the account's row (none for an empty account). Each step's
// failure is kept in the answer; the other step still runs.
SessionRow ReadSessionRow(DataStore& store, const QString& account);

// The daily award: the day is stored and 5 points go to the account; the new stored points, or
// nullopt when the account has no row.
std::optional<double> StoreDailyAward(DataStore& store, const QString& account, const QString& today);

} // namespace vela::session
