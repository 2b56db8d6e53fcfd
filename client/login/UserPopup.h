#pragma once

#include "AccountSettings.h"
#include "kit/RollDown.h"
#include "ui/TwipsLayout.h"

#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRect>
#include <QWidget>
#include <optional>

class QMouseEvent;

namespace vela {

class Client;
class PendingAction;

// The user pop-up ("userpop") under the bar's avatar: the account, its nickname (edited in
// place), its balances and level, the two account settings, the way to the points centre, and
// switching account and quitting. A new one is made at every opening, so it shows the balances
// held at that moment; it unrolls and fades in, and rolls up and fades out by itself when the
// pointer never came or has left it. Closing deletes it.
class UserPopup final : public QWidget
{
    Q_OBJECT
public:
    static constexpr int Width = 4200;
    static constexpr RollDownShape Shape{.width = Width,
                                         .startHeight = 15,
                                         .fullHeight = 3920,
                                         .snapHeight = 3900,
                                         .endHeight = 100,
                                         .fraction = 5,
                                         .ending = RollDownShape::Ending::FadeOutWhileRollingUp};
    static constexpr int UntouchedMs = 5000;
    static constexpr int LeftMs = 500;

    explicit UserPopup(Client& client);

    // Where each control lies, in twips inside its parent (the settings' boxes inside their group).
    static TwipsLayout layout();

    // Fills the account: its number, and the nickname and level from its row (one lookup).
    void LoadAccount();
    // Puts the window at a place in screen twips (its top-left).
    void MoveTo(QPoint topLeftTwips) { m_rollDown->moveTo(topLeftTwips); }

    // Rolls up and fades out (what both ways of closing by itself start).
    void RollUp() { m_rollDown->RollUp(); }
    bool rollingUp() const { return m_rollDown->rollingUp(); }
    RollDown& rollDown() const { return *m_rollDown; }

    // The pointer over the background: tracking starts, the looks are reset.
    void BackgroundHovered();
    // The nickname: the pencil starts editing; Enter and a click on the background save.
    void StartEditing();
    void SaveByEnter();
    void SaveByBackgroundClick();
    bool editing() const { return !nicknameBox->isReadOnly(); }
    const QString& savedNickname() const { return m_savedNickname; }

    // The two check pictures (their captions do the same).
    void ClickAutoLogin();
    void ClickRememberPassword();
    void RefreshCheckBoxes(AccountCheckBoxes::Setting hovered = AccountCheckBoxes::None);
    const AccountCheckBoxes& checkBoxes() const { return *m_checkBoxes; }

    QLabel *avatar, *avatarHalo;
    QLabel* accountLabel;
    QLineEdit* nicknameBox;
    QLabel* editNicknameButton; // the pencil
    QLabel *coinsLabel, *pointsLabel, *levelLabel;
    QLabel* pointsCentreLink;
    QGroupBox* settingsGroup;
    QPushButton *switchAccountButton, *quitButton;

signals:
    // "积分中心" was clicked.
    void pointsCentreRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void buildAvatar();
    void buildAccount();
    void buildSettings();
    void buildButtons();
    void watchControls();
    QLabel* label(const QString& name, const QString& text, QWidget* parent = nullptr);
    // The pointer over a control, and a left press on one: what each control does.
    void hoverControl(const QObject* watched);
    void pressControl(const QObject* watched);
    // A left press, release or double click on the points centre's link: it sinks while pressed,
    // and a click or a double click opens the points centre.
    void pressLink(QEvent::Type type, const QMouseEvent* mouse);
    // Both ways of saving, once the text differs.
    void saveNickname();
    void lockNickname();

    Client& m_client;
    RollDown* m_rollDown = nullptr;
    std::optional<AccountCheckBoxes> m_checkBoxes;
    QString m_savedNickname;
    PendingAction* m_saving = nullptr;
};

// The text of the switch-account notice.
QString SwitchAccountText();

} // namespace vela
