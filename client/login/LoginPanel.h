#pragma once

#include "AccountSettings.h"
#include "datastore/DataStoreError.h"
#include "ui/TwipsLayout.h"

#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <cstdint>
#include <optional>

class QKeyEvent;

namespace vela {

class Client;

// The login and registration panel of desktop screen 1. Its controls are children of the
// screen window, placed on the panel's card (its background picture); the panel switches
// between the login and the registration mode with a short slide.
class LoginPanel final : public QObject
{
    Q_OBJECT
public:
    LoginPanel(Client& client, QWidget* screen);

    // Where each control lies in the login mode, in twips from the card's top-left corner, in
    // the order they lie over each other. The card and the banner take their pictures' sizes
    // when there are pictures.
    static TwipsLayout layout();
    // Where the switch to the registration mode slides its controls, likewise.
    static TwipsLayout registrationLayout();

    // Places every control for the screen's size (the card in the middle).
    void Place();

    // The start-up pre-filling from the state files, and the automatic login it may start.
    void PrefillFromState();
    // Pressing the login button. The check runs in the background; signedIn or the failure's
    // toast follows.
    void Login();
    bool isSigningIn() const { return m_signingIn; }
    bool isRegistering() const { return m_registering; }
    // Pressing the registration button.
    void Register();
    // Shows the banner picture from a file (kept as it is when the file cannot be read).
    void ShowBanner(const QString& file);
    // The login animation over the panel: fetched from the maker's web server and played.
    void StartLeaf();
    void StopLeaf();
    // Hides every control of the panel for good (the session has started).
    void HidePanel();
    bool isHidden() const { return m_hidden; }
    // The keyboard goes to the account box, or to the password box when the account is filled in.
    void TakeKeyboard();
    // Rolls up the hot-key menu if it is open (a click elsewhere on the screen).
    void RollUpHotKeyMenu();

    // Mode switches and their timers' ticks (public so tests drive them tick by tick).
    void SwitchToRegistration();
    void SwitchToLogin();
    void onRegistrationSlideTick();
    void onLoginSlideTick();
    void onSwitchDelayTick();
    void onCountdownTick();

    // The two check boxes (their captions do the same).
    void ClickAutoLogin();
    void ClickRememberPassword();
    void RefreshCheckBoxes(AccountCheckBoxes::Setting hovered = AccountCheckBoxes::None);
    const AccountCheckBoxes& checkBoxes() const { return *m_checkBoxes; }

    // The card and what lies over it.
    QLabel *panelBackground, *panelBanner, *leafAnimation;
    // The login mode.
    QLabel *accountCaption, *passwordCaption;
    QLineEdit *accountBox, *passwordBox;
    QPushButton *signInButton, *hotKeyButton;
    QLabel* toRegistrationLink;
    // The registration mode.
    QLabel *repeatPasswordCaption, *nicknameCaption;
    QLineEdit *repeatPasswordBox, *nicknameBox;
    QPushButton* registerButton;
    QLabel* toLoginLink;
    // Both modes: a refused key, and a registration's outcome with its countdown.
    QLabel* messageLabel;

    QTimer registrationSlide, loginSlide, switchDelay, countdownTimer;
    std::int16_t countdown = 5;

signals:
    // The current account has proved itself: the session can start.
    void signedIn();
    // A sign-in has ended without one (wrong password, the store failed).
    void signInRefused();
    // The pre-filling from the state files is done (an automatic sign-in it started may still be
    // under way).
    void prefilled();
    // The panel is gone for good; what it covered may show.
    void panelHidden();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildCard();
    void buildCaptions();
    void buildBoxes();
    void buildButtons();
    void buildTimers();
    void watchControls();
    QLabel* label(const QString& name, const QString& text);
    void styleLabel(QLabel* label);
    QLineEdit* box(const QString& name, const QString& accessible);
    // The controls only one mode shows.
    QList<QWidget*> loginControls() const;
    QList<QWidget*> registrationControls() const;
    QWidget* control(QStringView name) const;
    QPoint cardTopLeft() const;

    // A key pressed in the account or the password box; true when the box is not to have it.
    bool filterKey(const QObject* box, const QKeyEvent* key);
    void restoreSignInButton();
    void finishLogin(const std::optional<QString>& stored, const std::optional<DataStoreError>& error);
    void refuseLogin(const QString& why);
    // The account signed in as stored.
    void keepThisComputer(const QString& account);
    void restoreRegisterButton();
    void finishRegistration(const QString& account);
    void showRegistered();
    void onAccountChanged();
    // A key a box does not take: the toast, and the same words beside the boxes.
    void refuseInput(const QString& why);
    void clearRefusal();
    void onPasswordChanged();
    void keepSwitchDelayRunning();

    Client& m_client;
    QPointer<QWidget> m_screen;
    QList<QWidget*> m_controls; // in the layout's order
    std::optional<AccountCheckBoxes> m_checkBoxes;
    bool m_hidden = false;
    bool m_signingIn = false;
    bool m_registering = false;
    QString m_registered; // the account number registration handed out
    // The account the settings shown were made for; empty: none yet, or whichever comes next.
    QString m_settingsAccount;
    bool m_refusalShown = false;
};

} // namespace vela
