/*
 * Store work that runs on the DataStore worker and returns plain results to the interface thread.
 * Poll sends the settings row lookup and the account row lookup together in one batch. AwardHour
 * checks the account's own cap, then adds a coin and points. RaiseLevel adds one to the level only
 * while it still equals the level the caller saw, so repeated or concurrent raises cannot skip a
 * level.
 */
#include "RelayChecks.h"

#include "OnlineTime.h"
#include "datastore/DataStore.h"
#include "datastore/Schema.h"
#include "values/Numbers.h"

using namespace Qt::StringLiterals;

namespace parlo::checks {

namespace {

// Adds to the stored balance in one statement, so an award the client stores at the same time is
// not lost; false when nothing was stored.
bool Award(vela::DataStore& store, const QString& account, int kind, int amount, QStringList& failures)
{
    try {
        // Kind 1 adds to userebi; any other kind adds to userjifen.
        store.AddToField(u"user", u"username", account, kind == 1 ? u"userebi" : u"userjifen", amount);
        return true;
    } catch (const vela::DataStoreError& e) {
        // The error is collected rather than rethrown, so AwardHour still tries the points after a
        // failed coin.
        failures << e.toText();
    }
    return false;
}

} // namespace

QString StoredLoginProof(vela::DataStore& store, const QString& account)
{
    return store.LookupFieldOrEmpty(u"user", u"username", account, u"pwdweishu");
}

PollRead Poll(vela::DataStore& store, const QString& account, bool withThresholds)
{
    QStringList settingsFields = {u"topis"_s,        u"topisurl"_s,      u"rightfootbiaoti"_s,
                                  u"rightfooturl"_s, u"rightfootname"_s, u"rightfootneirong"_s};
    if (withThresholds)
        for (int level = 2; level <= OnlineTime::MaxLevel; ++level)
            settingsFields << u"dianshu"_s + QString::number(level);
    QList<vela::DataStore::Batch::RowLookup> lookups = {
        {u"nubo"_s, u"id"_s, QString::fromUtf16(vela::SettingsRowId), settingsFields}};
    if (!account.isEmpty())
        lookups.append({u"user"_s,
                        u"username"_s,
                        account,
                        {u"userrightfootbiaoti"_s, u"userrightfooturl"_s, u"userrightfootname"_s,
                         u"userrightfootneirong"_s, u"userlevel"_s, u"userjifen"_s, u"userebi"_s}});
    vela::DataStore::Batch batch(store);
    // The rows are only filled once send() has run.
    const auto rows = batch.LookupRows(lookups);
    batch.send();
    PollRead read;
    // Without the settings row, global and thresholds both stay empty.
    if (const std::optional<QStringList>& settings = rows->at(0)) {
        read.global = settings->mid(0, 6);
        if (withThresholds)
            read.thresholds = settings->mid(6);
    }
    if (!account.isEmpty())
        read.account = rows->at(1);
    return read;
}

HourAwarded AwardHour(vela::DataStore& store, const QString& account, bool bonus)
{
    HourAwarded done;
    const QString cap =
        store.LookupFieldOrEmpty(u"user", u"username", account, bonus ? u"sanxiaoshi" : u"meixiaoshi");
    // Only a cap strictly above the limit stops the award: for the hourly award, "10" still pays
    // and "11" does not. An empty or non-numeric cap reads as 0 and pays.
    if (vela::NumericValue(cap) > (bonus ? OnlineTime::BonusCap : OnlineTime::HourlyCap))
        return done;
    if (bonus)
        done.coin = Award(store, account, 1, 1, done.failures);
    Award(store, account, 2, 3, done.failures);
    return done;
}

bool RaiseLevel(vela::DataStore& store, const QString& account, int from)
{
    // The add is conditional on userlevel still equal to from; if another raise already changed
    // it, no row matches and the result is false.
    return store.AddToFieldIf(u"user", u"username", account, u"userlevel", 1, u"userlevel", from) == 1;
}

} // namespace parlo::checks
