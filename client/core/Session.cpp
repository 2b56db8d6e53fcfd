/*
 * Builds a signed-in session in a fixed order. It marks the client signed in on screen 1, hides
 * the login panel and prepares the account's folders, then counts the account online. It then
 * reads the balances and, on a new day by the date server, stores the date and awards points.
 * Finally it relays the login and loads screen 1's apps. Every store call sits in a try, so a
 * DataStoreError becomes a toast and the steps after it still run.
 */
#include "Session.h"

#include "Client.h"
#include "LoginPanel.h"
#include "channel/LoginRelay.h"
#include "desktop/AppFiles.h"
#include "desktop/ScreenWindow.h"
#include "navigation/NavBar.h"
#include "net/ServerDate.h"
#include "points/AwardPoints.h"
#include "values/Twips.h"

using namespace Qt::StringLiterals;

namespace vela {

void PrepareAccountFiles(Client& client, const QString& account)
{
    if (!PrepareAccountFolders(client.installRoot(), account))
        client.ShowToast(u"无法建立账号 %1 的本地文件夹"_s.arg(account));
}

QString TodayFromDateServer(Client& client)
{
    QString error;
    // On failure the toast shows the error text FetchServerDate filled in, and the empty result
    // tells the caller there is no date.
    const auto date = FetchServerDate(client.settings().dateServer, 8000, &error);
    if (!date) {
        client.ShowToast(error);
        return {};
    }
    return date->toString(u"yyyy-MM-dd"_s);
}

void StartSession(Client& client)
{
    client.SignedIn = true;
    client.CurrentScreen = 1;
    ScreenWindow* main = client.screen(1);
    client.ShowAdBanner(main);
    if (LoginPanel* panel = client.loginPanel())
        panel->HidePanel();
    if (client.hasNavbar())
        client.navbar()->OnSignedIn();

    const QString account = client.CurrentAccount;
    PrepareAccountFiles(client, account);
    client.files().write(statefile::LastAccount, account);

    auto report = [&client](const DataStoreError& e) { client.ShowToast(e.toText()); };
    try {
        client.store().IncrementOnlineCount();
    } catch (const DataStoreError& e) {
        report(e);
    }
    client.WriteMarker(); // where the marker cannot be written the session goes on silently
    if (!account.isEmpty()) {
        try {
            const QStringList row = client.store().LookupFields(
                u"user", u"username", account, {u"userebi"_s, u"userjifen"_s, u"lastdate"_s});
            // The row's items follow the order of the requested fields: userebi, userjifen,
            // lastdate.
            client.CoinBalance = row.at(0);
            client.PointsBalance = row.at(1);
            const QString today = TodayFromDateServer(client);
            // Without a date there is no daily award, but the session goes on.
            if (!today.isEmpty() && today != row.at(2)) {
                // The date is stored before the award, so a later sign-in on the same day finds
                // today in lastdate and awards nothing.
                client.store().UpdateFields(u"user", u"username", account, {{u"lastdate"_s, today}});
                AwardPoints(client, 2, 1, 5);
            }
        } catch (const DataStoreError& e) {
            report(e);
        }
    }
    RelayLogin(account, client.store(), client.channel());
    main->LoadScreenApps();
    if (client.hasNavbar() && !client.navbar()->isHidden())
        client.navbar()->raise();
}

} // namespace vela
