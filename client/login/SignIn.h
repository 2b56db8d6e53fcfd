#pragma once

#include <QString>

namespace vela {

class DataStore;

// The rules of signing in, without any widget: which proof opens an account (a password stored in
// the old encoding still opens it and is kept as it is), and the remember-me token of this computer.
// Data-store errors reach the caller.
namespace signin {

// The account number as stored when the password (or, where the boxes were filled from this
// computer's memory, the token saved here) opens it; empty when it does not.
QString Verify(DataStore& store, const QString& installRoot, const QString& account, const QString& password,
               bool filledFromMemory);

// After a sign-in with remembering on: this computer holds a valid token for the account.
void RememberThisComputer(DataStore& store, const QString& installRoot, const QString& account);

} // namespace signin
} // namespace vela
