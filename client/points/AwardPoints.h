#pragma once

namespace vela {

class Client;

// Changes the signed-in account's coins (kind 1) or points (kind 2): operation 1 adds, 2
// subtracts. The store adds in one statement and the running balance is read back, so an award
// the companion made in between is kept. Data-store errors reach the caller.
void AwardPoints(Client& client, int kind, int operation, int amount);

} // namespace vela
