#pragma once

#include "core/Views.h"

#include <QString>
#include <optional>

namespace vela {

class Client;
class DataStore;

// Changes the signed-in account's coins or points, adding or subtracting. The store adds in one statement and
// the running balance is read back, so an award the companion made in between is kept. Data-store errors
// reach the caller.
void AwardPoints(Client& client, Award kind, AwardOperation operation, int amount);
// The store's half of an award, which touches nothing of the client (so it may run on the store's
// worker): adds delta in one statement and gives the new balance; nullopt when the account has no
// row. Other data-store errors reach the caller.
std::optional<double> StoreAward(DataStore& store, const QString& account, Award kind, double delta);

// The award that follows an install request from the store page: 2 points while the account's
// anzhuangyingyong limit is 15 or less. Data-store errors reach the caller.
void AwardInstallRequest(Client& client);

} // namespace vela
