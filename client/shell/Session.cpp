// The session start: a signed-out client becomes a signed-in one for CurrentAccount. A failing
// step is reported with a toast and the steps that do not depend on it still run, so a session
// never stays half-built.
#include "Shell.h"
#include "channel/LoginRelay.h"
#include "core/Client.h"
#include "desktop/ScreenWindow.h"
#include "login/LoginPanel.h"
#include "navigation/NavBar.h"
#include "net/ServerDate.h"
#include "points/AwardPoints.h"
#include "values/Numbers.h"

#include <QThread>
#include <optional>

using namespace Qt::StringLiterals;

namespace vela {

namespace {

// The session's work on the store's worker, in the order of its steps; each step's failure is
// kept for the user interface to tell, and the steps that do not depend on it still run.
struct SessionWork
{
    std::optional<DataStoreError> onlineError;
    bool rowRead = false;
    QString coins;
    QString points;
    QString passwordLength;
    QString dateError;
    bool awarded = false;
    std::optional<double> pointsStored;
    std::optional<DataStoreError> rowError;
};

SessionWork RunSessionWork(DataStore& store, const Client& client, const QString& account,
                           const QUrl& dateServer)
{
    SessionWork w;
    try {
        store.IncrementOnlineCount();
    } catch (const DataStoreError& e) {
        w.onlineError = e;
    }
    client.WriteMarker(); // where the marker cannot be written the session goes on silently
    if (account.isEmpty())
        return w;
    try {
        // Everything the session needs of the account's row, in one statement.
        const QStringList row = store.LookupFields(
            u"user", u"username", account, {u"userebi"_s, u"userjifen"_s, u"lastdate"_s, u"pwdweishu"_s});
        w.rowRead = true;
        w.coins = row.at(0);
        w.points = row.at(1);
        w.passwordLength = row.at(3);
        const auto date = FetchServerDate(dateServer, 8000, &w.dateError);
        const QString today = date ? date->toString(u"yyyy-MM-dd"_s) : QString();
        // Without a date there is no daily award, but the session goes on.
        if (!today.isEmpty() && today != row.at(2)) {
            store.UpdateFields(u"user", u"username", account, {{u"lastdate"_s, today}});
            w.awarded = true;
            w.pointsStored = StoreAward(store, account, Award::Points, 5);
        }
    } catch (const DataStoreError& e) {
        w.rowError = e;
    }
    return w;
}

} // namespace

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

    // The round trips and the date request run on the store's worker; the screen keeps painting.
    m_sessionRunning = true;
    const QUrl dateServer = client.settings().dateServer;
    client.store().Ask(
        this,
        [&client, account, dateServer](DataStore& store) {
            return RunSessionWork(store, client, account, dateServer);
        },
        [this, account](const DataStore::Answer<SessionWork>& answer) {
            Client& c = m_client;
            auto report = [&c](const DataStoreError& e) { c.ShowToast(e.toText()); };
            if (answer.error) {
                report(*answer.error);
            } else {
                const SessionWork& w = *answer.value;
                if (w.onlineError)
                    report(*w.onlineError);
                if (w.rowRead) {
                    c.CoinBalance = w.coins;
                    c.PointsBalance = w.points;
                    if (!w.dateError.isEmpty())
                        c.ShowToast(w.dateError);
                }
                if (w.awarded) {
                    // The balance shown moves at once, then takes the stored value.
                    c.PointsBalance = NumberText(NumericValue(c.PointsBalance) + 5);
                    if (w.pointsStored)
                        c.PointsBalance = NumberText(*w.pointsStored);
                }
                if (w.rowError)
                    report(*w.rowError);
                // The companion is told on a thread of its own, so the screen loads while it answers.
                if (account.isEmpty() || w.rowRead) {
                    const LocalChannel channel = c.channel();
                    const QString length = w.passwordLength;
                    QThread* relay = QThread::create(
                        [channel, account, length] { RelayLoginWithLength(account, length, channel); });
                    connect(relay, &QThread::finished, relay, &QObject::deleteLater);
                    relay->start();
                }
            }
            m_sessionStarted = true;
            m_sessionRunning = false;
            screen(1)->LoadScreenApps();
            raiseBar();
        });
}

} // namespace vela
