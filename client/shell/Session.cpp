// The session start: a signed-out client becomes a signed-in one for CurrentAccount. A failing
// step is reported with a toast and the steps that do not depend on it still run, so a session
// never stays half-built.
#include "Session.h"

#include "Shell.h"
#include "channel/LoginRelay.h"
#include "core/Client.h"
#include "desktop/ScreenWindow.h"
#include "login/LoginPanel.h"
#include "navigation/NavBar.h"
#include "net/ServerDate.h"
#include "points/AwardPoints.h"

using namespace Qt::StringLiterals;

namespace vela {

QString TodayFromDateServer(Client& client)
{
    QString error;
    const auto date = FetchServerDate(client.settings().dateServer, 8000, &error);
    if (!date) {
        client.ShowToast(error);
        return {};
    }
    return date->toString(u"yyyy-MM-dd"_s);
}

void Shell::StartSession()
{
    Client& client = m_client;
    client.SignedIn = true;
    client.CurrentScreen = 1;
    ScreenWindow* main = screen(1);
    ShowAdBanner(main);
    loginPanel()->HidePanel();
    if (hasNavbar())
        navbar()->OnSignedIn();

    const QString account = client.CurrentAccount;
    client.PrepareAccountFiles(account);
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
            client.CoinBalance = row.at(0);
            client.PointsBalance = row.at(1);
            const QString today = TodayFromDateServer(client);
            // Without a date there is no daily award, but the session goes on.
            if (!today.isEmpty() && today != row.at(2)) {
                client.store().UpdateFields(u"user", u"username", account, {{u"lastdate"_s, today}});
                AwardPoints(client, Award::Points, AwardOperation::Add, 5);
            }
        } catch (const DataStoreError& e) {
            report(e);
        }
    }
    RelayLogin(account, client.store(), client.channel());
    main->LoadScreenApps();
    raiseBar();
}

} // namespace vela
