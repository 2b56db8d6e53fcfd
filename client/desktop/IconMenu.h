#pragma once

#include <QLabel>
#include <QRect>
#include <QTimer>
#include <QWidget>

namespace vela {

class Client;

// The icon menu ("menu") that a right press on a desktop icon opens at the pointer: open or
// delete the icon SelectedIcon. It unrolls downwards while it fades in, a highlight bar follows
// the pointer, and a command or a click on the screen's background rolls it up, after which it
// fades out, closes and is deleted. Geometry in twips; each timer's tick is a member tests call.
class IconMenu final : public QWidget
{
    Q_OBJECT
public:
    static constexpr int Width = 1470;
    static constexpr int DesignedHeight = 210;
    static constexpr int FullHeight = 1200;
    static constexpr int SnapHeight = 1190;
    static constexpr int ClosedHeight = 15;
    static constexpr int CornerSize = 15;

    explicit IconMenu(Client& client);

    // Puts the menu's top-left corner at the pointer (screen pixels).
    void MoveToPointer(QPoint pointerPixels);
    QRect geometryTwips() const { return m_twips; }

    void RollUp();
    bool rollingUp() const { return m_rollingUp; }

    // The two commands, as clicking them does.
    void Open();
    void Delete();

    void ShowtimerTick();
    void HidetimerTick();
    void ShubiaoTick();
    void MoveBarTowards(int pointerScreenY);

    QTimer showtimer;
    QTimer hidetimer;
    QTimer shubiao;
    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QLabel* Label4;

signals:
    // Open icon SelectedIcon of the current screen.
    void openRequested();
    // Delete icon i of screen n.
    void deleteRequested(int n, int i);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void setHeightTwips(int height);
    QLabel* makeLabel(const QString& name, const QString& text, const QRect& twips);

    Client& m_client;
    QRect m_twips;
    bool m_rollingUp = false;
};

} // namespace vela
