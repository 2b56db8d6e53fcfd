#pragma once

#include <QLabel>
#include <QPushButton>
#include <QRect>
#include <QTimer>
#include <QWidget>

namespace vela {

class Client;

// The drop-down under the login panel's ▼ button ("loginmenu") that chooses which key sends the
// login form: Ctrl+Enter (LoginHotKey 1) or Enter (2). A new menu is made each time it opens;
// it fades in while it unrolls downwards, a highlight bar follows the pointer, and a choice
// rolls it up again, after which it fades out, closes and is deleted. Geometry is kept in
// twips; the three timers tick at the animation tick and each has a handler tests can call.
class HotKeyMenu final : public QWidget
{
    Q_OBJECT
public:
    // Heights in twips: unrolled, where the unrolling snaps to it, and where rolling up ends.
    static constexpr int FullHeight = 1215;
    static constexpr int SnapHeight = 1205;
    static constexpr int ClosedHeight = 15;
    static constexpr int Width = 2250;
    static constexpr int ChoiceHeight = 495;

    // Makes the menu, not yet shown, with its left at the left of `xiala` and its top at the
    // bottom of it, in screen coordinates. It lives as a tool window of xiala's window.
    HotKeyMenu(Client& client, QWidget* xiala);

    // The menu that is up over xiala's window (also while it rolls up or fades out), or null.
    static HotKeyMenu* openOver(const QWidget* xiala);

    // Rolls the menu up; it closes (fading out) when it is rolled up. Calling it again does
    // nothing more.
    void RollUp();
    bool rollingUp() const { return m_rollingUp; }

    // The choice that sets LoginHotKey to hotKey (1 or 2); Choose() is what clicking it does.
    QPushButton* choice(int hotKey) const { return hotKey == 1 ? ctrlenter : enter; }
    void Choose(int hotKey);

    // The window's rectangle in screen twips, and the highlight bar's inside the menu.
    QRect geometryTwips() const { return m_twips; }
    QRect barTwips() const;

    // One tick of each timer.
    void ShowtimerTick(); // showtimer: unrolls a fifth of the way that is left
    void ShubiaoTick();   // shubiao: moves the bar towards the pointer
    void HidetimerTick(); // hidetimer: rolls up by a fifth of the height
    // The bar's step for a pointer at this vertical screen position in pixels.
    void MoveBarTowards(int pointerScreenY);

    QTimer showtimer;
    QTimer shubiao;
    QTimer hidetimer;

    QLabel* gaoliang; // the highlight bar
    QLabel* gou;      // marks the current choice
    QPushButton* ctrlenter;
    QPushButton* enter;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;

private:
    QPushButton* makeChoice(const QString& objectName, const QString& caption, int hotKey);
    void markCurrent();
    void setHeightTwips(int height);

    Client& m_client;
    QRect m_twips;
    bool m_rollingUp = false;
};

// What a click on ▼ does: opens a new menu under it, or, when one is already up, rolls that one
// up (so the button toggles). Returns the menu concerned.
HotKeyMenu* ShowHotKeyMenu(Client& client, QWidget* xiala);

} // namespace vela
