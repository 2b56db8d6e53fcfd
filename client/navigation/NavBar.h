#pragma once

#include <QLabel>
#include <QTimer>
#include <QWidget>
#include <array>

namespace vela {

class Client;
class PictureButton;

// The navigation bar ("navbar"): a small rounded strip floating on top near the upper edge.
// It leads to the desktop screens, the navigation screen, the discovery screen and the plain
// desktop, and widens after the login to show the screen buttons.
class NavBar final : public QWidget
{
    Q_OBJECT
public:
    static constexpr int CollapsedWidth = 2300;
    static constexpr int ExpandedWidth = 6300;
    static constexpr int BarHeight = 615;
    static constexpr int BarTop = 300;

    explicit NavBar(Client& client);

    // The bar's own part of the start-up: its translucency and its place.
    void Load();
    // Centred near the top of the primary monitor, also after that monitor changed.
    void PlaceCentred();
    // The service refused the start: the bar never shows.
    void Refuse();
    bool refused() const { return m_refused; }
    // What a successful login changes on the bar.
    void OnSignedIn();

    void ExpandBar();
    void CollapseBar();
    void OpenUserPopup();
    // One tick of the collapse (collapseTimer) and expand (expandTimer) animations.
    void onCollapseTick();
    void onExpandTick();
    // The bar's width in twips as the animation holds it.
    double widthTwips() const { return m_width; }
    double pictureLeft(int i) const { return m_pictureLefts[size_t(i)]; }

    // Pointer feedback: over the background everything is reset by the current view.
    void ResetHover();
    // The looks the switch operations give the bar.
    // Turns the named labels white; the others keep their colour.
    void SetLabelsWhite(bool desktop, bool discovery, bool navigation);
    void ShowWindowsIconLook(int look); // 0 normal, 1 pointer over, 2 pressed (the plain desktop)
    void ShowScreenButtonLit(int k);    // 0: none lit

    QLabel *windowsIcon, *separator, *desktopLabel, *discoveryLabel, *navigationLabel;
    std::array<QLabel*, 6> screenButtons{}; // 1..5
    std::array<QLabel*, 6> screenDigits{};  // the digit on button k
    QLabel *skinIcon, *pointsIcon, *avatar, *userlogolight;
    QTimer collapseTimer, expandTimer, userPopupDelay;

signals:
    // A click asks for a view (a view:: value) or for desktop screen k.
    void viewRequested(int v);
    void screenRequested(int k);
    // The user pop-up is to open under the avatar (only once signed in).
    void userPopupRequested();
    // The coins were clicked.
    void pointsCentreRequested();
    // The T-shirt: the skin centre.
    void skinCentreRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QLabel* picture(const QString& name, const QString& file, const QString& accessible);
    QLabel* text(const QString& name, const QString& caption, double points, QColor colour);
    void applyWidth();
    void setLabelColour(QLabel* label, QColor colour);

    Client& m_client;
    bool m_refused = false;
    double m_width = CollapsedWidth;
    std::array<double, 4> m_pictureLefts{2400, 2880, 3480, 3420};
};

} // namespace vela
