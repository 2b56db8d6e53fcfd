#pragma once

#include "core/Views.h"
#include "datastore/DataStore.h"

#include <QString>
#include <optional>

namespace vela {

class Client;

// Changes the signed-in account's coins or points, adding or subtracting. The running balance
// the user sees moves at once; the store adds in one statement on its worker and the running
// balance then takes the stored one, so an award the companion made in between is kept. A
// failure of the store is told with a toast (the running balance keeps its move).
void AwardPoints(Client& client, Award kind, AwardOperation operation, int amount);
// The store's half of an award, which touches nothing of the client (so it runs on the store's
// worker): adds delta in one statement and gives the new balance; nullopt when the account has no
// row. Other data-store errors reach the caller.
std::optional<double> StoreAward(DataStore& store, const QString& account, Award kind, double delta);
// The same award queued on a batch (the account's row must be there): the new balance comes with
// the batch's send.
DataStore::Batch::Value<double> QueueAward(DataStore::Batch& batch, const QString& account, Award kind,
                                           double delta);
// The client's half once the store has answered: the running balance of kind takes the stored
// balance, or (nothing stored) moves by delta.
void ApplyAward(Client& client, Award kind, double delta, std::optional<double> stored);

// The award that follows an install request from the store page, on the store's worker: 2 points
// while the account's anzhuangyingyong limit is 15 or less. The new stored points when awarded
// (InstallAwardPoints of them), nullopt when not. Data-store errors reach the caller.
inline constexpr int InstallAwardPoints = 2;
inline constexpr int InstallAwardLimit = 15;
struct InstallAward
{
    bool awarded = false;
    std::optional<double> stored;
};
InstallAward StoreInstallAward(DataStore& store, const QString& account);
// The same in two sends of a batch the caller shares: the limit is read with the first, and the
// award, when the limit allows it, goes out with the second.
DataStore::Batch::Value<QString> QueueInstallAwardRead(DataStore::Batch& batch, const QString& account);
std::optional<DataStore::Batch::Value<double>>
QueueInstallAward(DataStore::Batch& batch, const QString& limit, const QString& account);

} // namespace vela
