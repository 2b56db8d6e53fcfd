#pragma once

#include <QString>
#include <functional>
#include <memory>

class QObject;

namespace parlo {

// Where one of the companion's timers takes its ticks from. The program uses real timers at
// the intervals it asks for; tests hand in ticks of their own, so hours pass in milliseconds.
class TickSource
{
public:
    TickSource(QString name, int intervalMs) : m_name(std::move(name)), m_interval(intervalMs) {}
    virtual ~TickSource() = default;
    TickSource(const TickSource&) = delete;
    TickSource& operator=(const TickSource&) = delete;

    virtual void start() = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;

    const QString& name() const { return m_name; }
    int interval() const { return m_interval; }
    // What each tick runs.
    void onTick(std::function<void()> handler) { m_handler = std::move(handler); }

protected:
    void fire()
    {
        if (m_handler)
            m_handler();
    }

private:
    QString m_name;
    int m_interval;
    std::function<void()> m_handler;
};

// Makes the tick source of one named timer; owner is the window the timer belongs to.
using TickSourceFactory =
    std::function<std::unique_ptr<TickSource>(const QString& name, int intervalMs, QObject* owner)>;

// Real timers: a QTimer child of the owner, named after the timer.
TickSourceFactory TimerTicks();

} // namespace parlo
