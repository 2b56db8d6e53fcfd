/*
 * Supplies tick sources that run on real timers: each one wraps a QTimer parented to the owner and
 * passes every timeout to the handler set with onTick. TimerTicks returns a factory that makes one
 * such source per named timer.
 */
#include "Ticks.h"

#include <QTimer>

namespace parlo {

namespace {
class TimerTickSource final : public TickSource
{
public:
    TimerTickSource(const QString& name, int intervalMs, QObject* owner)
        : TickSource(name, intervalMs), m_timer(new QTimer(owner))
    {
        m_timer->setObjectName(name);
        m_timer->setInterval(intervalMs);
        // The timer itself is the connection's context, so the lambda is no longer called once the
        // timer is deleted.
        QObject::connect(m_timer, &QTimer::timeout, m_timer, [this] { fire(); });
    }
    ~TimerTickSource() override { delete m_timer; }

    void start() override { m_timer->start(); }
    void stop() override { m_timer->stop(); }
    bool isActive() const override { return m_timer->isActive(); }

private:
    QTimer* m_timer;
};
} // namespace

TickSourceFactory TimerTicks()
{
    return [](const QString& name, int intervalMs, QObject* owner) -> std::unique_ptr<TickSource> {
        return std::make_unique<TimerTickSource>(name, intervalMs, owner);
    };
}

} // namespace parlo
