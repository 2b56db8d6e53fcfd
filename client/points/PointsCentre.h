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

    // Where the control of that object name lies, in twips (empty for a name that is none).
    static QRect Placement(QStringView name);

    // The banner page's view; the shell makes it, since only the web room knows web pages.
    void SetBanner(QWidget* page);
    // Tip i (0–5) of tipLabel.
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
    void onTipTick();              // a new tip
    void OpenExchange();           // "兑换V币"
    void HideExchange();           // the panel's close button, and after an exchange
    void AskToConfirm();           // "兑换": the second click decides
    void ConfirmExchange();        // "不可逆，确定？"
    void ShowRules();              // "了解更多积分规则"
    void HideRules();              // its close button
    void OpenCompanion(bool mall); // the activity centre (false) or the points mall (true)
    bool exchangeShown() const { return exchangePanel->isVisible(); }
    bool offersTopic() const;

    QLabel *background, *titleLabel, *avatar, *accountLabel, *nicknameLabel, *coinsLabel, *pointsLabel,
        *exchangeLink;
    QLabel *earningHeading, *rulesLink, *tipLabel, *activitiesLink, *mallLink;
    QWidget* banner;
    QLabel *rulesPicture, *exchangePanel;
    QLabel *exchangeTitle, *exchangeGreeting, *exchangePointsLabel, *exchangeRateLabel, *exchangeMostLabel,
        *exchangeWarning, *exchangeAmountPrompt, *coinsUnitLabel;
    QLineEdit* coinsBox;
    QPushButton *confirmButton, *exchangeButton;
    PictureButton *closeButton, *exchangeCloseButton, *rulesCloseButton;
    QTimer tipTimer;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    PendingAction* m_action = nullptr;
    // The window in its steps.
    void buildFrame();
    void buildAccount();
    void buildEarning();
    void buildLinksOut();
    void buildRules();
    void buildExchange();
    void wireSignals();
    void startTips();
    void placeOnScreen();
    void offerTopic();
    // Controls of the window's kinds, each at its place in the layout.
    QLabel* label(const QString& name, const QString& text, double points = 9, bool bold = false);
    QLabel* picture(const QString& name, const QPixmap& pixmap, const QString& fallbackSheet = {});
    PictureButton* closer(const QString& name, const QString& accessibleName);
    QPushButton* button(const QString& name, const QString& text);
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
