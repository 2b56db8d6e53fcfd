#include "OnlineTime.h"

#include "RelayMessages.h"
#include "RelayWindow.h"
#include "datastore/DataStore.h"
#include "datastore/Schema.h"
#include "values/Numbers.h"

using namespace Qt::StringLiterals;

namespace parlo {

OnlineTime::OnlineTime(vela::DataStore& store, RelayMessages& messages) : m_store(store), m_messages(messages)
{
}

void OnlineTime::Tick(const QString& account)
{
    if (account.isEmpty())
        return;
    if (++m_seconds == SecondsPerHour) {
        m_seconds = 0;
        ++m_hourMarks;
        fullHour(account);
    }
    checkLevel(account);
}

void OnlineTime::fullHour(const QString& account)
{
    if (++m_hours == HoursPerBonus) {
        m_hours = 0;
        const QString cap = m_store.LookupFieldOrEmpty(u"user", u"username", account, u"sanxiaoshi");
        if (vela::NumericValue(cap) > BonusCap)
            return;
        // The toast tells of a coin, so it shows only when the coin was stored.
        if (award(account, 1, 1))
            m_messages.ShowToast(
                u"Vela消息：恭喜您 "_s + account +
                u" 已在线满3小时，获得在本小时基本奖励3积分上累加1个V币奖励！继续努力吧！"_s);
        award(account, 2, 3);
        return;
    }
    const QString cap = m_store.LookupFieldOrEmpty(u"user", u"username", account, u"meixiaoshi");
    if (vela::NumericValue(cap) <= HourlyCap)
        award(account, 2, 3);
}

bool OnlineTime::award(const QString& account, int kind, int amount) noexcept
{
    try {
        // Added in the store, so an award the client stores at the same time is not lost.
        m_store.AddToField(u"user", u"username", account, kind == 1 ? u"userebi" : u"userjifen", amount);
        return true;
    } catch (const vela::DataStoreError& e) {
        qCInfo(lcRelay).noquote() << "no award for" << account << "this time:" << e.toText();
    } catch (...) {
    }
    return false;
}

void OnlineTime::checkLevel(const QString& account)
{
    QStringList row;
    try {
        row = m_store.LookupFields(u"user", u"username", account,
                                   {u"userlevel"_s, u"userjifen"_s, u"userebi"_s});
    } catch (...) {
        return;
    }
    const int level = int(vela::NumericValue(row.at(0)));
    if (level >= MaxLevel) {
        // Once per hour mark rather than every second.
        if (m_topLevelToastMark != m_hourMarks) {
            m_topLevelToastMark = m_hourMarks;
            m_messages.ShowToast(u"oh.god!您升级也太快了吧！25级是最高等级哦，亲！"_s);
        }
        return;
    }
    if (level < 1)
        return; // no threshold below level 2 to reach
    // A threshold that cannot be read is no reason to raise the level.
    const QString field = u"dianshu"_s + QString::number(level + 1);
    const QString threshold =
        m_store.LookupFieldOrEmpty(u"nubo", u"id", QString::fromUtf16(vela::SettingsRowId), field);
    if (threshold.isEmpty())
        return;
    if (Score(vela::NumericValue(row.at(1)), vela::NumericValue(row.at(2))) < vela::NumericValue(threshold))
        return;
    int raised = 0;
    try {
        // One statement, and only from the level this check read.
        raised = m_store.AddToFieldIf(u"user", u"username", account, u"userlevel", 1, u"userlevel", level);
    } catch (...) {
        return;
    }
    if (raised != 1)
        return;
    m_messages.ShowPopup(u"Vela用户平台消息"_s, u"账号升级通知"_s,
                         u"恭喜您升级至 "_s + QString::number(level + 1) + u" 级！努力下去升到更高等级吧！"_s,
                         2, u"none"_s);
}

} // namespace parlo
