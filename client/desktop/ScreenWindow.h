#pragma once

#include <QWidget>

namespace vela {

class Client;

// One desktop screen ("main" for screen 1, "main2" … "main5"): full screen in the desktop layer,
// with its icon grid. Screen 1 also carries the login panel.
class ScreenWindow final : public QWidget
{
    Q_OBJECT
public:
    ScreenWindow(Client& client, int number);

    int number() const { return m_number; }
    // The screen's load sequence; for screens 2–5 it loads their apps.
    void Load();
    // Rebuilds the screen's icons from the account's records (after login for screen 1).
    void LoadScreenApps();

private:
    Client& m_client;
    int m_number;
};

} // namespace vela
