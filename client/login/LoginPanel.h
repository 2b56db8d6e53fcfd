#pragma once

#include "datastore/DataStoreError.h"

#include <QLabel>
#include <QLineEdit>
#include <QObject>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <cstdint>
#include <optional>

namespace vela {

class Client;

// The login and registration panel of desktop screen 1. Its controls are children of the
// screen window, placed relative to the panel's background picture; the panel switches
// between the login and the registration mode with a short slide.
class LoginPanel final : public QObject
{
    Q_OBJECT
public:
    LoginPanel(Client& client, QWidget* screen);

    // Places every control for the screen's size (the panel in the middle).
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
    void RegQiehuanTick();
    void LoginQiehuanTick();
    void QiehuandengdaiTick();
    void DaojishiTick();

    // The two check boxes (their captions do the same).
    void ClickAutoLogin();
    void ClickRememberPassword();
    void RefreshCheckBoxes(int hovered = 0); // 0 none, 1 auto-login, 2 remember

    // Named controls.
    QLabel* loginbgimg;
    QLabel* loginbanner;
    QLabel* loginleaf;
    QLabel *Label2, *Label3, *Label4, *Label5, *Label6, *Label7, *Label8, *Label9, *Label10;
    QLineEdit *loginuser, *loginpassword, *chongfupassword, *nicknametext;
    QPushButton *loginbutton, *regbutton, *xiala;
    QLabel *zidongdenglu, *jizhumima;
    QTimer regqiehuan, loginqiehuan, qiehuandengdai, daojishitimer;
    std::int16_t countdown = 5;

signals:
    // The account in CurrentAccount has proved itself: the session can start.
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
    QLabel* label(const QString& name, const QString& text);
    QLineEdit* box(const QString& name, const QString& accessible);
    void restoreLoginButton();
    void finishLogin(const std::optional<QString>& stored, const std::optional<DataStoreError>& error);
    void restoreRegButton();
    void finishRegistration(const QString& account);
    void showRegistered();
    void onAccountChanged();
    // A key a box does not take: the toast, and the same words beside the boxes.
    void refuseInput(const QString& why);
    void clearRefusal();
    void onPasswordChanged();
    void keepStopTimerRunning();
    int panelX() const;
    int panelY() const;

    Client& m_client;
    QPointer<QWidget> m_screen;
    bool m_hidden = false;
    bool m_signingIn = false;
    bool m_registering = false;
    QString m_registered; // the account number registration handed out
    // The account the settings shown were made for; empty: none yet, or whichever comes next.
    QString m_settingsAccount;
    bool m_refusalShown = false;
};

} // namespace vela
