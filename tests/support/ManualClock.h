#pragma once

#include "Ticks.h"

#include <QList>
#include <algorithm>
#include <limits>

namespace vela::test {

// Ticks on demand: advance(ms) fires every tick source that falls due within that time, in
// the order a real clock would, so a test runs hours of timers in the time their work takes.
class ManualClock
{
public:
    class Source final : public parlo::TickSource
    {
    public:
        Source(ManualClock& clock, const QString& name, int intervalMs)
            : TickSource(name, intervalMs), m_clock(clock)
        {
            m_clock.m_sources << this;
        }
        ~Source() override { m_clock.m_sources.removeAll(this); }

        void start() override { m_due = m_clock.m_now + interval(); }
        void stop() override { m_due = -1; }
        bool isActive() const override { return m_due >= 0; }

    private:
        friend class ManualClock;
        ManualClock& m_clock;
        qint64 m_due = -1;
    };

    parlo::TickSourceFactory factory()
    {
        return [this](const QString& name, int intervalMs, QObject*) -> std::unique_ptr<parlo::TickSource> {
            return std::make_unique<Source>(*this, name, intervalMs);
        };
    }

    qint64 now() const { return m_now; }

    void advance(qint64 ms)
    {
        const qint64 until = m_now + ms;
        for (;;) {
            Source* next = nullptr;
            for (Source* s : std::as_const(m_sources)) {
                if (s->m_due >= 0 && s->m_due <= until && (!next || s->m_due < next->m_due))
                    next = s;
            }
            if (!next)
                break;
            m_now = next->m_due;
            next->m_due += next->interval();
            next->fire();
        }
        m_now = until;
    }

private:
    QList<Source*> m_sources;
    qint64 m_now = 0;
};

} // namespace vela::test
