/*
 * Store work for the session start, run on the store's worker thread and called from Shell's
 * session steps.
 */
#include "SessionWork.h"

#include "points/AwardPoints.h"

using namespace Qt::StringLiterals;

namespace vela::session {

SessionRow ReadSessionRow(DataStore& store, const QString& account)
{
    SessionRow r;
    try {
        store.IncrementOnlineCount();
    } catch (const DataStoreError& e) {
        r.onlineError = e;
    }
    // An empty account skips the lookup, leaving row and rowError unset; the session start then
    // finishes without a daily award.
    if (account.isEmpty())
        return r;
    try {
        // Everything the session needs of the account's row, in one statement.
        r.row = store.LookupFields(u"user", u"username", account,
                                   {u"userebi"_s, u"userjifen"_s, u"lastdate"_s, u"pwdweishu"_s});
    } catch (const DataStoreError& e) {
        r.rowError = e;
    }
    return r;
}

std::optional<double> StoreDailyAward(DataStore& store, const QString& account, const QString& today)
{
    store.UpdateFields(u"user", u"username", account, {{u"lastdate"_s, today}});
    // The same 5 points the shell adds to the shown balance before this answer arrives.
    return StoreAward(store, account, Award::Points, 5);
}

} // namespace vela::session
