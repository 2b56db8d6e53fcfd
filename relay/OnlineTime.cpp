#include "OnlineTime.h"

#include "RelayMessages.h"
#include "RelayWindow.h"
#include "datastore/DataStore.h"
#include "datastore/Schema.h"
#include "values/Numbers.h"

using namespace Qt::StringLiterals;

namespace parlo {

namespace {

// What the worker did for one full hour.
struct HourAwarded
{
    bool coin = false;
    // Why an award could not be stored, one line each.
    QStringList failures;
};

// What one level check found and did.
struct LevelChecked
{
    int level = 0;
    bool topLevel = false;
    bool raised = false;
};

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

OnlineTime::OnlineTime(vela::DataStore& store, RelayMessages& messages, QObject* parent)
    : QObject(parent), m_store(store), m_messages(messages)
{
}

void OnlineTime::Tick(const QString& account)
{
    if (account.isEmpty())
        return;
    if (++m_seconds == SecondsPerHour) {
        m_seconds = 0;
        ++m_hourMarks;
        const bool bonus = ++m_hours == HoursPerBonus;
        if (bonus)
            m_hours = 0;
        m_owedAwards.append({account, bonus});
        if (!m_awardPending)
            sendNextAward();
    }
    if (!m_levelCheckPending)
        checkLevel(account);
}

void OnlineTime::sendNextAward()
{
    if (m_owedAwards.isEmpty())
        return;
    const HourAward owed = m_owedAwards.takeFirst();
    m_awardPending = true;
    m_store.Ask(
        this,
        [owed](vela::DataStore& store) {
            HourAwarded done;
            const QString cap = store.LookupFieldOrEmpty(u"user", u"username", owed.account,
                                                         owed.bonus ? u"sanxiaoshi" : u"meixiaoshi");
            if (vela::NumericValue(cap) > (owed.bonus ? BonusCap : HourlyCap))
                return done;
            if (owed.bonus)
                done.coin = Award(store, owed.account, 1, 1, done.failures);
            Award(store, owed.account, 2, 3, done.failures);
            return done;
        },
        [this, owed](const vela::DataStore::Answer<HourAwarded>& answer) {
            m_awardPending = false;
            const QStringList failures =
                answer.ok() ? answer.value->failures : QStringList{answer.error->toText()};
            for (const QString& failure : failures)
                qCInfo(lcRelay).noquote() << "no award for" << owed.account << "this time:" << failure;
            // The toast tells of a coin, so it shows only when the coin was stored.
            if (answer.ok() && answer.value->coin)
                m_messages.ShowToast(
                    u"Vela消息：恭喜您 "_s + owed.account +
                    u" 已在线满3小时，获得在本小时基本奖励3积分上累加1个V币奖励！继续努力吧！"_s);
            sendNextAward();
        });
}

void OnlineTime::checkLevel(const QString& account)
{
    m_levelCheckPending = true;
    m_store.Ask(
        this,
        [account](vela::DataStore& store) {
            LevelChecked checked;
            // A row that cannot be read raises nothing: the error ends the check.
            const QStringList row = store.LookupFields(u"user", u"username", account,
                                                       {u"userlevel"_s, u"userjifen"_s, u"userebi"_s});
            checked.level = int(vela::NumericValue(row.at(0)));
            if (checked.level >= MaxLevel) {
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
            if (Score(vela::NumericValue(row.at(1)), vela::NumericValue(row.at(2))) <
                vela::NumericValue(threshold))
                return checked;
            // One statement, and only from the level this check read.
            checked.raised = store.AddToFieldIf(u"user", u"username", account, u"userlevel", 1, u"userlevel",
                                                checked.level) == 1;
            return checked;
        },
        [this, account, mark = m_hourMarks](const vela::DataStore::Answer<LevelChecked>& answer) {
            m_levelCheckPending = false;
            // A check of an account that another login has replaced since tells nobody anything.
            if (!answer.ok() || account != m_messages.state().account)
                return;
            const LevelChecked& checked = *answer.value;
            if (checked.topLevel) {
                // Once per hour mark rather than every second.
                if (m_topLevelToastMark != mark) {
                    m_topLevelToastMark = mark;
                    m_messages.ShowToast(u"oh.god!您升级也太快了吧！25级是最高等级哦，亲！"_s);
                }
                return;
            }
            if (!checked.raised)
                return;
            // Not an operators' message: closing it leaves the record of the last one alone.
            m_messages.ShowAccountNotice(u"Vela用户平台消息"_s, u"账号升级通知"_s,
                                         u"恭喜您升级至 "_s + QString::number(checked.level + 1) +
                                             u" 级！努力下去升到更高等级吧！"_s);
        });
}

} // namespace parlo
