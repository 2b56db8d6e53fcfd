#include "OnlineTime.h"

#include "RelayChecks.h"
#include "RelayMessages.h"
#include "RelayWindow.h"
#include "datastore/DataStore.h"
#include "values/Numbers.h"

using namespace Qt::StringLiterals;

namespace parlo {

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
}

void OnlineTime::sendNextAward()
{
    if (m_owedAwards.isEmpty())
        return;
    const HourAward owed = m_owedAwards.takeFirst();
    m_awardPending = true;
    m_store.Ask(
        this, [owed](vela::DataStore& store) { return checks::AwardHour(store, owed.account, owed.bonus); },
        [this, owed](const vela::DataStore::Answer<checks::HourAwarded>& answer) {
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

bool OnlineTime::needsThresholds(const QString& account) const
{
    return account != m_thresholdsAccount;
}

void OnlineTime::BalancesRead(const QString& account, const checks::PollRead& read)
{
    if (read.thresholds) {
        m_thresholds = *read.thresholds;
        m_thresholdsAccount = account;
    }
    if (!read.account)
        return;
    const QStringList& row = *read.account;
    const int level = int(vela::NumericValue(row.at(checks::PollMessageFields)));
    if (level >= MaxLevel) {
        // Once per hour mark rather than every poll.
        if (m_topLevelToastMark != m_hourMarks) {
            m_topLevelToastMark = m_hourMarks;
            m_messages.ShowToast(u"oh.god!您升级也太快了吧！25级是最高等级哦，亲！"_s);
        }
        return;
    }
    if (level < 1 || m_raisePending || account != m_thresholdsAccount)
        return; // no threshold below level 2 to reach
    // A threshold that cannot be read is no reason to raise the level.
    const QString threshold = m_thresholds.value(level - 1);
    if (threshold.isEmpty())
        return;
    const double score = Score(vela::NumericValue(row.at(checks::PollMessageFields + 1)),
                               vela::NumericValue(row.at(checks::PollMessageFields + 2)));
    if (score >= vela::NumericValue(threshold))
        raiseLevel(account, level);
}

void OnlineTime::raiseLevel(const QString& account, int from)
{
    m_raisePending = true;
    m_store.Ask(
        this, [account, from](vela::DataStore& store) { return checks::RaiseLevel(store, account, from); },
        [this, account, from](const vela::DataStore::Answer<bool>& answer) {
            m_raisePending = false;
            // A raise for an account that another login has replaced since tells nobody anything.
            if (!answer.ok() || !*answer.value || account != m_messages.state().account)
                return;
            // Not an operators' message: closing it leaves the record of the last one alone.
            m_messages.ShowAccountNotice(u"Vela用户平台消息"_s, u"账号升级通知"_s,
                                         u"恭喜您升级至 "_s + QString::number(from + 1) +
                                             u" 级！努力下去升到更高等级吧！"_s);
        });
}

} // namespace parlo
