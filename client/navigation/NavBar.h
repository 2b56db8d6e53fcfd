#pragma once

#include <QLabel>
#include <QWidget>

namespace vela {

class Client;

// The navigation bar ("navbar"): a small rounded strip floating on top near the upper edge.
// Creating it runs the client's start-up checks.
class NavBar final : public QWidget
{
    Q_OBJECT
public:
    explicit NavBar(Client& client);

    // The bar's load: the start-up steps in their order.
    void Load();
    // True when the service status refused the start; the bar then never shows.
    bool refused() const { return m_refused; }
    // What a successful login changes on the bar.
    void OnSignedIn();

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void placeCentred();

    Client& m_client;
    bool m_refused = false;
    QLabel* m_windowsicon = nullptr;
    QLabel* m_label1 = nullptr;
    QLabel* m_label3 = nullptr;
    QPoint m_dragOffset;
};

} // namespace vela
