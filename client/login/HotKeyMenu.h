#pragma once

#include "kit/RollDown.h"
#include "ui/TwipsLayout.h"

#include <QLabel>
#include <QPushButton>
#include <QRect>
#include <QWidget>

namespace vela {

class Client;

// The drop-down under the login panel's ▼ button ("loginmenu") that chooses which key sends the
// login form: Ctrl+Enter (LoginHotKey 1) or Enter (2). A new menu is made each time it opens;
// it unrolls downwards while it fades in, a highlight bar follows the pointer, and a choice
// rolls it up again, after which it fades out, closes and is deleted.
class HotKeyMenu final : public QWidget
{
    Q_OBJECT
public:
    static constexpr RollDownShape Shape{.width = 2250,
                                         .startHeight = 15,
                                         .fullHeight = 1215,
                                         .snapHeight = 1205,
                                         .endHeight = 15,
                                         .fraction = 5,
                                         .ending = RollDownShape::Ending::CloseWhenRolledUp};

    // Makes the menu, not yet shown, with its left at the left of `hotKeyButton` and its top at
    // the bottom of it, in screen coordinates. It lives as a tool window of the button's window.
    HotKeyMenu(Client& client, QWidget* hotKeyButton);

    // Where each control lies, in twips inside the menu.
    static TwipsLayout layout();

    // The menu that is up over the button's window (also while it rolls up or fades out), or null.
    static HotKeyMenu* openOver(const QWidget* hotKeyButton);

    // Rolls the menu up; it closes (fading out) when it is rolled up. Calling it again does
    // nothing more.
    void RollUp() { m_rollDown->RollUp(); }
    bool rollingUp() const { return m_rollDown->rollingUp(); }
    RollDown& rollDown() const { return *m_rollDown; }

    // The choice that sets LoginHotKey to hotKey (1 or 2); Choose() is what clicking it does.
    QPushButton* choice(int hotKey) const { return hotKey == 1 ? ctrlEnterChoice : enterChoice; }
    void Choose(int hotKey);

    // The highlight bar's rectangle inside the menu, in twips.
    QRect barTwips() const;

    QLabel* highlightBar;
    QLabel* currentMark; // the tick on the current choice
    QPushButton* ctrlEnterChoice;
    QPushButton* enterChoice;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;

private:
    QPushButton* makeChoice(const QString& objectName, const QString& caption, int hotKey);
    void markCurrent();

    Client& m_client;
    RollDown* m_rollDown = nullptr;
};

// What a click on ▼ does: opens a new menu under it, or, when one is already up, rolls that one
// up (so the button toggles). Returns the menu concerned.
HotKeyMenu* ShowHotKeyMenu(Client& client, QWidget* hotKeyButton);

} // namespace vela
