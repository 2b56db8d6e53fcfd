#pragma once

#include <QList>

class QLabel;
class QObject;
class QWidget;

namespace vela {

class Client;

// The two account settings as check pictures: automatic login and remembering the password. The
// login panel and the user pop-up each show a pair of their own; both change the same flags and
// files, so they live here once.

// The pair as a window shows it: each check picture with its caption, which does the same. The
// window places them (by their object names) and styles the captions.
struct AccountCheckBoxes
{
    enum Setting
    {
        None = 0,
        AutoLogin = 1,
        RememberPassword = 2
    };

    // Makes the two boxes, then the two captions, as children of `parent`.
    explicit AccountCheckBoxes(QWidget* parent);

    // The setting a box or its caption stands for; None for any other object.
    Setting settingOf(const QObject* control) const;
    QList<QLabel*> controls() const;

    // Shows each box on or off by its flag; hovered is the setting under the pointer, whose box
    // shows its pointer-over picture.
    void show(const Client& client, Setting hovered = None) const;
    // A click on a box or its caption: the setting changes, and the boxes show it under the pointer.
    void toggle(Client& client, Setting setting) const;

    QLabel *autoSignInBox, *rememberPasswordBox;
    QLabel *autoSignInCaption, *rememberPasswordCaption;
};

// A click on the automatic-login box or its caption. Turning it on turns remembering on in
// memory, but writes only the automatic-login file.
void ToggleAutoLogin(Client& client);
// A click on the remember-password box or its caption. Turning it off turns automatic login off
// too, and forgets this computer's sign-in token.
void ToggleRememberPassword(Client& client);

} // namespace vela
