#pragma once

#include <QList>
#include <QObject>
#include <QString>

namespace vela {
class DataStore;
}

namespace parlo {

class RelayMessages;
namespace checks {
struct PollRead;
}

// Time online and its rewards, one second per tick: 3 points every full hour, a coin and 3
// points every third hour instead (each under the account's own cap), and the account's level
// raised when its score reaches the next level's threshold.
//
// The score is points + 3 × coins: a coin costs 30 points in the points centre, so coins weigh
// in, but a balance of points alone can still carry an account up.
//
// The ticks count on the interface thread; what the store has to do goes to its worker, one piece
// of work per award and per level raise, and is acted on when the answer arrives. The level is
// weighed against the balances each poll of the messages reads (every five seconds, so a level-up
// shows within five seconds of the points reaching it, whoever added them) and against the
// thresholds read once per session; the store is asked only to raise it. One raise waits at a
// time. A full hour always earns its award; one that comes while the previous hour's award still
// waits goes out after it.
class OnlineTime final : public QObject
{
    Q_OBJECT
public:
    static constexpr int SecondsPerHour = 3600;
    static constexpr int HoursPerBonus = 3;
    static constexpr int MaxLevel = 25;
    static constexpr double HourlyCap = 10;
    static constexpr double BonusCap = 3;

    OnlineTime(vela::DataStore& store, RelayMessages& messages, QObject* parent = nullptr);

    // One tick of onlineTicks for the relayed account.
    void Tick(const QString& account);
    // Whether the next poll for account should read the level thresholds: once per session.
    bool needsThresholds(const QString& account) const;
    // What a poll read for the relayed account: its level and balances, and perhaps the thresholds.
    void BalancesRead(const QString& account, const checks::PollRead& read);

    int seconds() const { return m_seconds; }
    int hours() const { return m_hours; }
    // Whether a level raise or an hour's award waits for the store.
    bool isRaisingLevel() const { return m_raisePending; }
    bool isAwarding() const { return m_awardPending; }

    static double Score(double points, double coins) { return points + 3 * coins; }

private:
    // One full hour's award: the three-hour bonus or the hourly points.
    struct HourAward
    {
        QString account;
        bool bonus = false;
    };

    void sendNextAward();
    void raiseLevel(const QString& account, int from);

    vela::DataStore& m_store;
    RelayMessages& m_messages;
    int m_seconds = 0;
    int m_hours = 0;
    // Full hours since the start, and the one at which the top-level toast was shown last.
    int m_hourMarks = 0;
    int m_topLevelToastMark = -1;
    QList<HourAward> m_owedAwards;
    bool m_awardPending = false;
    bool m_raisePending = false;
    // The thresholds of levels 2 … 25 (empty where not set), and the account they were read for.
    QStringList m_thresholds;
    QString m_thresholdsAccount;
};

} // namespace parlo
