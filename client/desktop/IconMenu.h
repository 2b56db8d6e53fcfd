#pragma once

#include "kit/RollDown.h"
#include "ui/TwipsLayout.h"

#include <QLabel>
#include <QWidget>

namespace vela {

class Client;

// The icon menu ("menu") that a right press on a desktop icon opens at the pointer: open or
// delete the icon SelectedIcon. It unrolls downwards while it fades in, a highlight bar follows
// the pointer, and a command or a click on the screen's background rolls it up, after which it
// fades out, closes and is deleted.
class IconMenu final : public QWidget
{
    Q_OBJECT
public:
    static constexpr RollDownShape Shape{.width = 1470,
                                         .startHeight = 210,
                                         .fullHeight = 1200,
                                         .snapHeight = 1190,
                                         .endHeight = 15,
                                         .fraction = 10,
                                         .ending = RollDownShape::Ending::CloseWhenRolledUp};

    explicit IconMenu(Client& client);

    // Where each control lies, in twips inside the menu.
    static TwipsLayout layout();

    // Puts the menu's top-left corner at the pointer (screen pixels).
    void MoveToPointer(QPoint pointerPixels);

    void RollUp() { m_rollDown->RollUp(); }
    bool rollingUp() const { return m_rollDown->rollingUp(); }
    RollDown& rollDown() const { return *m_rollDown; }

    // The two commands, as clicking them does.
    void Open();
    void Delete();

    QLabel* highlightBar;
    QLabel* promptLabel;
    QLabel* openCommand;
    QLabel* deleteCommand;

signals:
    // Open icon SelectedIcon of the current screen.
    void openRequested();
    // Delete icon i of screen n.
    void deleteRequested(int n, int i);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QLabel* makeLabel(const QString& name, const QString& text);

    Client& m_client;
    RollDown* m_rollDown = nullptr;
};

} // namespace vela
