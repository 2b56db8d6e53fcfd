#pragma once

#include "files/InstallSettings.h"

#include <QColor>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <memory>

namespace vela {

class Client;
class PendingAction;
class ChannelServer;
class PictureButton;

// The points centre ("goldcenter"): the account's coins and points, how to earn them, the
// exchange of points for coins, and the links to the activity centre and the points mall that the
// outside companion program shows. It reads the running balances when it is made; closing it
// deletes it, and the next opening reads them again. While it is open it answers on its channel
// topic.
class PointsCentre final : public QWidget
{
    Q_OBJECT
public:
    static constexpr int Width = 11220;
    static constexpr int Height = 6960;
    static constexpr int PointsPerCoin = 30;
    // An award is a 16-bit amount: 1092 coins cost 32760 points, one more coin would not fit.
    static constexpr int MostCoins = 1092;
    static constexpr int TipCount = 6;
    static constexpr int TipIntervalMs = 5000;

    explicit PointsCentre(Client& client);
    ~PointsCentre() override;

    // The banner page's view; the shell makes it, since only the web room knows web pages.
    void SetBanner(QWidget* banner);
    // Tip i (0–5) of Label4.
    static QString Tip(int i);
    // The check value the companion expects: the number of the account's digits 1–2 times
    // weight1 plus the number of its digits 3–5 times weight2.
    static qint64 CheckValue(const QString& account, int weight1, int weight2);
    // The execute string for the companion: account|check|length followed by the tag. The
    // companion is not ours and any program of the user's may answer on its endpoint, so the
    // field the format keeps for the account's password length is always this fixed value, which
    // tells nothing about the password.
    static constexpr char16_t CompanionLengthField[] = u"0";
    static QString CompanionMessage(const QString& account, const InstallSettings::Companion& companion);

    // What the controls do.
    void LoadingtipTick();         // a new tip
    void OpenExchange();           // "兑换V币"
    void HideExchange();           // the panel's close button, and after an exchange
    void AskToConfirm();           // "兑换": the second click decides
    void ConfirmExchange();        // "不可逆，确定？"
    void ShowRules();              // "了解更多积分规则"
    void HideRules();              // its close button
    void OpenCompanion(bool mall); // the activity centre (false) or the points mall (true)
    bool exchangeShown() const { return bgimg1->isVisible(); }
    bool offersTopic() const;

    QLabel *bgimg, *Label1, *userlogo, *usernamelabel, *Label24, *Label2, *Label3, *Label25;
    QLabel *Label5, *Label13, *Label4, *Label18, *Label19;
    QWidget* huodongbanner;
    QLabel *jifenimage, *bgimg1;
    QLabel *Label26, *Label27, *Label28, *Label29, *Label30, *Label31, *Label32, *Label33;
    QLineEdit* Text1;
    QPushButton *Command1, *Command2;
    PictureButton *closebutton, *closebutton1, *jifenclose;
    QTimer loadingtip;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    PendingAction* m_action = nullptr;
    QLabel* label(const QString& name, const QString& text, const QRect& twips, double points = 9,
                  bool bold = false);
    void setColour(QLabel* label, QColor colour);
    void showBalances();
    void resetHover();
    void showBanner(bool shown);
    QList<QWidget*> exchangeControls() const;

    Client& m_client;
    QColor m_ink;
    QLabel* m_pressed = nullptr; // the link out that a press moved
    std::unique_ptr<ChannelServer> m_topic;
};

} // namespace vela
