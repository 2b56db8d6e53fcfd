#pragma once

#include <QLabel>
#include <QTimer>
#include <QWidget>
#include <cstdint>

namespace vela {

class Client;

// The full-screen splash the client opens with ("welcome"). It closes on its fourth
// one-second tick and then the navigation bar is created.
class SplashWindow final : public QWidget
{
    Q_OBJECT
public:
    explicit SplashWindow(Client& client);

    // One tick of the one-second timer; public so tests can drive it.
    void onTick();
    std::int16_t ticks() const { return m_ticks; }
    QTimer* timer() { return &m_timer; }
    QLabel* welcomepic() { return m_picture; }

signals:
    void finished();

private:
    Client& m_client;
    QLabel* m_picture;
    QTimer m_timer;
    std::int16_t m_ticks = 0;
};

} // namespace vela
