#include "AccountSettings.h"

#include "SignIn.h"
#include "core/Client.h"
#include "datastore/Accounts.h"
#include "files/StateFiles.h"

#include <QDir>
#include <QLabel>

using namespace Qt::StringLiterals;

namespace vela {

void ShowCheckBoxes(const Client& client, QLabel* autoSignInBox, QLabel* rememberPasswordBox, int hovered)
{
    auto show = [&client](QLabel* box, bool on, bool hover) {
        const QString name = QString(on ? u"checkbox_tick_"_s : u"checkbox_"_s) +
                             (hover ? u"mousemove.png"_s : u"normal.png"_s);
        box->setPixmap(QPixmap(QDir(client.installRoot()).filePath(u"res/pic/png/"_s + name)));
        box->setProperty("checked", on);
        if (box->pixmap().isNull())
            box->setText(on ? u"☑"_s : u"☐"_s);
    };
    show(autoSignInBox, client.AutoLoginFlag == u"1"_s, hovered == 1);
    show(rememberPasswordBox, client.RememberPasswordFlag == u"1"_s, hovered == 2);
}

void ToggleAutoLogin(Client& client)
{
    if (client.AutoLoginFlag != u"1"_s) {
        client.AutoLoginFlag = u"1"_s;
        client.RememberPasswordFlag = u"1"_s;
        client.files().write(statefile::AutoLogin, u"1"_s);
    } else {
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
    accounts::ForgetToken(client.installRoot());
    const QString token = saved.token;
    client.store().Ask(
        &client, [token](DataStore& store) { accounts::RevokeToken(store, token); },
        [&client](const DataStore::Answer<std::monostate>& answer) {
            if (!answer.ok())
                client.ShowToast(answer.error->toText());
        });
}

} // namespace vela
