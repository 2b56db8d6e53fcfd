#include "AccountSettings.h"

#include "SignIn.h"
#include "core/Client.h"
#include "files/StateFiles.h"

#include <QDir>
#include <QLabel>

using namespace Qt::StringLiterals;

namespace vela {

void ShowCheckBoxes(const Client& client, QLabel* zidongdenglu, QLabel* jizhumima, int hovered)
{
    auto show = [&client](QLabel* box, bool on, bool hover) {
        const QString name = QString(on ? u"checkbox_tick_"_s : u"checkbox_"_s) +
                             (hover ? u"mousemove.png"_s : u"normal.png"_s);
        box->setPixmap(QPixmap(QDir(client.installRoot()).filePath(u"res/pic/png/"_s + name)));
        box->setProperty("checked", on);
        if (box->pixmap().isNull())
            box->setText(on ? u"☑"_s : u"☐"_s);
    };
    show(zidongdenglu, client.AutoLoginFlag == u"1"_s, hovered == 1);
    show(jizhumima, client.RememberPasswordFlag == u"1"_s, hovered == 2);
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
    // Nothing of the account stays behind on this computer.
    try {
        signin::ForgetThisComputer(client.store(), client.installRoot());
    } catch (const DataStoreError& e) {
        client.ShowToast(e.toText());
    }
}

} // namespace vela
