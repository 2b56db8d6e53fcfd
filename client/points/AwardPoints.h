#pragma once

#include "core/Views.h"

namespace vela {

class Client;

// Changes the signed-in account's coins or points, adding or subtracting. The store adds in one statement and
// the running balance is read back, so an award the companion made in between is kept. Data-store errors
// reach the caller.
void AwardPoints(Client& client, Award kind, AwardOperation operation, int amount);

// The award that follows an install request from the store page: 2 points while the account's
// anzhuangyingyong limit is 15 or less. Data-store errors reach the caller.
void AwardInstallRequest(Client& client);

} // namespace vela
