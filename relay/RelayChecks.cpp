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
        store.AddToField(u"user", u"username", account, kind == 1 ? u"userebi" : u"userjifen", amount);
        return true;
    } catch (const vela::DataStoreError& e) {
        failures << e.toText();
    }
    return false;
}

} // namespace

QString StoredLoginProof(vela::DataStore& store, const QString& account)
{
    return store.LookupFieldOrEmpty(u"user", u"username", account, u"pwdweishu");
}

QStringList ReadGlobalMessages(vela::DataStore& store)
{
    return store.LookupFields(u"nubo", u"id", QString::fromUtf16(vela::SettingsRowId),
                              {u"topis"_s, u"topisurl"_s, u"rightfootbiaoti"_s, u"rightfooturl"_s,
                               u"rightfootname"_s, u"rightfootneirong"_s});
}

QStringList ReadAccountMessage(vela::DataStore& store, const QString& account)
{
    return store.LookupFields(
        u"user", u"username", account,
        {u"userrightfootbiaoti"_s, u"userrightfooturl"_s, u"userrightfootname"_s, u"userrightfootneirong"_s});
}

HourAwarded AwardHour(vela::DataStore& store, const QString& account, bool bonus)
{
    HourAwarded done;
    const QString cap =
        store.LookupFieldOrEmpty(u"user", u"username", account, bonus ? u"sanxiaoshi" : u"meixiaoshi");
    if (vela::NumericValue(cap) > (bonus ? OnlineTime::BonusCap : OnlineTime::HourlyCap))
        return done;
    if (bonus)
        done.coin = Award(store, account, 1, 1, done.failures);
    Award(store, account, 2, 3, done.failures);
    return done;
}

LevelChecked CheckLevel(vela::DataStore& store, const QString& account)
{
    LevelChecked checked;
    // A row that cannot be read raises nothing: the error ends the check.
    const QStringList row =
        store.LookupFields(u"user", u"username", account, {u"userlevel"_s, u"userjifen"_s, u"userebi"_s});
    checked.level = int(vela::NumericValue(row.at(0)));
    if (checked.level >= OnlineTime::MaxLevel) {
        checked.topLevel = true;
        return checked;
    }
    if (checked.level < 1)
        return checked; // no threshold below level 2 to reach
    // A threshold that cannot be read is no reason to raise the level.
    const QString field = u"dianshu"_s + QString::number(checked.level + 1);
    const QString threshold =
        store.LookupFieldOrEmpty(u"nubo", u"id", QString::fromUtf16(vela::SettingsRowId), field);
    if (threshold.isEmpty())
        return checked;
    if (OnlineTime::Score(vela::NumericValue(row.at(1)), vela::NumericValue(row.at(2))) <
        vela::NumericValue(threshold))
        return checked;
    // One statement, and only from the level this check read.
    checked.raised =
        store.AddToFieldIf(u"user", u"username", account, u"userlevel", 1, u"userlevel", checked.level) == 1;
    return checked;
}

} // namespace parlo::checks
