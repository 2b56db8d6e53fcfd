/*
 * Builds the two account check boxes of a sign-in form, each a picture label with a caption label
 * beside it, and keeps the client's auto-login and remember-password flags and their state files
 * in step. settingOf maps a clicked box or caption to its setting, toggle flips that setting, and
 * show redraws both boxes from the flags. Auto-login depends on a remembered password. Turning
 * auto-login on sets both flags; turning remember-password off clears auto-login, deletes the
 * token file and revokes the token through the data store.
 */
#include "AccountSettings.h"

#include "SignIn.h"
#include "core/Client.h"
#include "datastore/Accounts.h"
#include "files/StateFiles.h"
#include "files/TokenFile.h"

#include <QDir>
#include <QLabel>

using namespace Qt::StringLiterals;

namespace vela {

namespace {

QLabel* MakeBox(QWidget* parent, const QString& name, const QString& accessible)
{
    auto* box = new QLabel(parent);
    box->setObjectName(name);
    box->setAccessibleName(accessible);
    box->setScaledContents(true);
    return box;
}

QLabel* MakeCaption(QWidget* parent, const QString& name, const QString& text)
{
    auto* caption = new QLabel(text, parent);
    caption->setObjectName(name);
    return caption;
}

void ShowBox(const Client& client, QLabel* box, bool on, bool hover)
{
    // Checked and hovered gives checkbox_tick_mousemove.png, read from res/pic/png under the
    // install root.
    const QString name =
        QString(on ? u"checkbox_tick_"_s : u"checkbox_"_s) + (hover ? u"mousemove.png"_s : u"normal.png"_s);
    box->setPixmap(QPixmap(QDir(client.installRoot()).filePath(u"res/pic/png/"_s + name)));
    box->setProperty("checked", on);
    // Without the image file the box falls back to a ballot-box character.
    if (box->pixmap().isNull())
        box->setText(on ? u"☑"_s : u"☐"_s);
}

} // namespace

AccountCheckBoxes::AccountCheckBoxes(QWidget* parent)
    : autoSignInBox(MakeBox(parent, u"autoSignInBox"_s, u"自动登录"_s)),
      rememberPasswordBox(MakeBox(parent, u"rememberPasswordBox"_s, u"记住密码"_s)),
      autoSignInCaption(MakeCaption(parent, u"autoSignInCaption"_s, u"自动登录"_s)),
      rememberPasswordCaption(MakeCaption(parent, u"rememberPasswordCaption"_s, u"记住密码"_s))
{
}

AccountCheckBoxes::Setting AccountCheckBoxes::settingOf(const QObject* control) const
{
    // A caption maps to the same setting as its box, so clicking either toggles it; null matches
    // nothing.
    if (control && (control == autoSignInBox || control == autoSignInCaption))
        return AutoLogin;
    if (control && (control == rememberPasswordBox || control == rememberPasswordCaption))
        return RememberPassword;
    return None;
}

QList<QLabel*> AccountCheckBoxes::controls() const
{
    return {autoSignInBox, rememberPasswordBox, autoSignInCaption, rememberPasswordCaption};
}

void AccountCheckBoxes::show(const Client& client, Setting hovered) const
{
    // Only the exact string 1 counts as on.
    ShowBox(client, autoSignInBox, client.AutoLoginFlag == u"1"_s, hovered == AutoLogin);
    ShowBox(client, rememberPasswordBox, client.RememberPasswordFlag == u"1"_s, hovered == RememberPassword);
}

void AccountCheckBoxes::toggle(Client& client, Setting setting) const
{
    if (setting == AutoLogin)
        ToggleAutoLogin(client);
    else if (setting == RememberPassword)
        ToggleRememberPassword(client);
    // The toggled control is drawn hovered, since the pointer is on it.
    show(client, setting);
}

void ToggleAutoLogin(Client& client)
{
    if (client.AutoLoginFlag != u"1"_s) {
        client.AutoLoginFlag = u"1"_s;
        client.RememberPasswordFlag = u"1"_s;
        client.files().write(statefile::AutoLogin, u"1"_s);
    } else {
        // Turning auto-login off leaves remember-password as it is.
        client.files().write(statefile::AutoLogin, u"0"_s);
        client.AutoLoginFlag = u"0"_s;
    }
}

void ToggleRememberPassword(Client& client)
{
    if (client.RememberPasswordFlag != u"1"_s) {
        client.RememberPasswordFlag = u"1"_s;
        client.files().write(statefile::RememberPassword, u"1"_s);
        return;
    }
    client.RememberPasswordFlag = u"0"_s;
    client.files().write(statefile::RememberPassword, u"0"_s);
    client.AutoLoginFlag = u"0"_s;
    client.files().write(statefile::AutoLogin, u"0"_s);
    // Nothing of the account stays behind on this computer: the token file goes at once, its
    // hash in the store on the store's worker.
    const accounts::SavedToken saved = accounts::LoadToken(client.installRoot());
    // The token is read before its file is forgotten, so its value can still be revoked.
    accounts::ForgetToken(client.installRoot());
    const QString token = saved.token;
    client.store().Ask(
        &client, [token](DataStore& store) { accounts::RevokeToken(store, token); },
        [&client](const DataStore::Answer<std::monostate>& answer) {
            // A failed revoke is reported to the user as a toast.
            if (!answer.ok())
                client.ShowToast(answer.error->toText());
        });
}

} // namespace vela
