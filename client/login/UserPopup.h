#pragma once

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRect>
#include <QTimer>
#include <QWidget>

namespace vela {

class Client;
class PendingAction;

// The user pop-up ("userpop") under the bar's avatar: the account, its nickname (edited in
// place), its balances and level, the two account settings, the way to the points centre, and
// switching account and quitting. A new one is made at every opening, so it shows the balances
// held at that moment; it unrolls and fades in, and rolls up and fades out by itself when the
// pointer never came (chaoshi) or has left it (yanshi). Closing deletes it.
class UserPopup final : public QWidget
{
    Q_OBJECT
public:
    static constexpr int Width = 4200;
    static constexpr int FullHeight = 3920;
    static constexpr int SnapHeight = 3900;
    static constexpr int HiddenHeight = 100;
    static constexpr int StartHeight = 15;
    static constexpr int UntouchedMs = 5000;
    static constexpr int LeftMs = 500;
    static constexpr QPoint Label3Home{2160, 1320};

    explicit UserPopup(Client& client);
    // How long it waits for a pointer that never came and after the pointer left (tests shorten them).
    void setCloseDelays(int untouchedMs, int leftMs);

    // Fills the account: its number, and the nickname and level from its row (one lookup).
    void LoadAccount();
    // Puts the window at a place in screen twips (its top-left).
    void MoveTo(QPoint topLeftTwips);
    QRect geometryTwips() const { return m_twips; }

    // One tick of each timer.
    void ShowtimerTick();
    void HidetimerTick();
    void ShubiaoTick();
    void YanshiTick();
    void ChaoshiTick();
    // What shubiao does with the pointer at a screen position in pixels.
    void TrackPointer(QPoint globalPixels);
    // Rolls up and fades out (what both ways of closing by itself start).
    void RollUp();

    // The pointer over the background: tracking starts, the looks are reset.
    void BackgroundHovered();
    // The nickname: the pencil starts editing; Enter and a click on the background save.
    void StartEditing();
    void SaveByEnter();
    void SaveByBackgroundClick();
    bool editing() const { return !usernickname->isReadOnly(); }
    const QString& savedNickname() const { return m_savedNickname; }

    // The two check pictures (their captions do the same).
    void ClickAutoLogin();
    void ClickRememberPassword();
    void RefreshCheckBoxes(int hovered = 0);

    QPushButton *tuichu, *qiehuan;
    QGroupBox* Frame1;
    QLabel *zidongdenglu, *jizhumima, *Label7, *Label8;
    QLineEdit* usernickname;
    QLabel *xiugai, *Label1, *Label2, *Label5, *Label3, *usernamelabel, *userlogo, *userlogolight;
    QTimer showtimer, hidetimer, shubiao, yanshi, chaoshi;

signals:
    // "积分中心" was clicked.
    void pointsCentreRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* label(const QString& name, const QString& text, const QRect& twips, QWidget* parent = nullptr);
    void setHeightTwips(int height);
    // Both ways of saving, once the text differs; false when the store refused it.
    void saveNickname();
    void lockNickname();

    Client& m_client;
    QRect m_twips;
    QString m_savedNickname;
    PendingAction* m_saving = nullptr;
    bool m_rollingUp = false;
    int m_leftMs = LeftMs;
};

// The text of the switch-account notice.
QString SwitchAccountText();

} // namespace vela
