#include "SignIn.h"

#include "datastore/Accounts.h"
#include "datastore/DataStore.h"
#include "files/TokenFile.h"
#include "values/Numbers.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace vela::signin {

QString Verify(DataStore& store, const QString& installRoot, const QString& account, const QString& password,
               bool filledFromMemory)
{
    if (account.isEmpty())
        return {};
    const QStringList row = store.LookupFields(u"user", u"username", account, {u"username"_s, u"userpwd"_s});
    const QString& stored = row.at(0);
    if (stored.isEmpty() || NumericValue(stored) != NumericValue(account))
        return {};
    if (filledFromMemory) {
        // The boxes were filled from this computer's memory: only its token opens the account.
        const accounts::SavedToken saved = accounts::LoadToken(installRoot);
        if (saved.account == account && accounts::TokenIsValid(store, account, saved.token))
            return stored;
    }
    switch (accounts::VerifyPassword(row.at(1), password, account)) {
    case accounts::Verdict::Right:
        return stored;
    case accounts::Verdict::RightButOldEncoding:
        // The old encoding checks only part of a password, so what was typed may not be the
        // owner's password: the stored value stays until the password is set anew.
        return stored;
    case accounts::Verdict::Wrong:
        return {};
    }
    return {};
}

void RememberThisComputer(DataStore& store, const QString& installRoot, const QString& account)
{
    const accounts::SavedToken saved = accounts::LoadToken(installRoot);
    if (saved.account == account && accounts::TokenIsValid(store, account, saved.token))
        return;
    accounts::RevokeToken(store, saved.token);
    accounts::SaveToken(installRoot, {account, accounts::IssueToken(store, account)});
}

} // namespace vela::signin
