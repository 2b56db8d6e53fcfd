#pragma once

#include <QString>

namespace vela {
class DataStore;
}

namespace parlo {

class RelayMessages;

// Time online and its rewards, one second per tick: 3 points every full hour, a coin and 3
// points every third hour instead (each under the account's own cap), and the account's level
// raised when its score reaches the next level's threshold.
//
// The score is points + 3 × coins: a coin costs 30 points in the points centre, so coins weigh
// in, but a balance of points alone can still carry an account up.
class OnlineTime final
{
public:
    static constexpr int SecondsPerHour = 3600;
    static constexpr int HoursPerBonus = 3;
    static constexpr int MaxLevel = 25;
    static constexpr double HourlyCap = 10;
    static constexpr double BonusCap = 3;

    OnlineTime(vela::DataStore& store, RelayMessages& messages);

    // One tick of Timer1 for the relayed account.
    void Tick(const QString& account);

    int seconds() const { return m_seconds; }
    int hours() const { return m_hours; }

    static double Score(double points, double coins) { return points + 3 * coins; }

private:
    void fullHour(const QString& account);
    void checkLevel(const QString& account);
    // Adds to the stored balance in one statement; false when nothing was stored.
    bool award(const QString& account, int kind, int amount) noexcept;

    vela::DataStore& m_store;
    RelayMessages& m_messages;
    int m_seconds = 0;
    int m_hours = 0;
    // Full hours since the start, and the one at which the top-level toast was shown last.
    int m_hourMarks = 0;
    int m_topLevelToastMark = -1;
};

} // namespace parlo
