// The session start: a signed-out client becomes a signed-in one for the current account. A failing
// step is reported with a toast and the steps that do not depend on it still run, so a session
// never stays half-built.
#include "SessionWork.h"
#include "Shell.h"
#include "channel/LoginRelay.h"
#include "core/Client.h"
#include "desktop/ScreenWindow.h"
#include "login/LoginPanel.h"
#include "navigation/NavBar.h"
#include "net/ServerDate.h"
#include "values/Numbers.h"

#include <QDate>
#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

namespace vela {

// The session's steps: the store's row and the server's date are asked for side by side (the
// date on the network, never on the store's worker); screen 1 loads once the row is in; the daily
// award follows once both are in. The session is ready when every step has ended.
struct Shell::SessionStart
{
    QString account;
    std::optional<session::SessionRow> row;
    bool dateIn = false;
    QString today;
    QString dateError;
};

void Shell::StartSession()
{
    Client& client = m_client;
    client.setSignedIn(true);
    client.setCurrentScreen(1);
    ScreenWindow* main = screen(1);
    ShowAdBanner(main);
    loginPanel()->HidePanel();
    if (hasNavbar())
        navbar()->OnSignedIn();

    const QString account = client.currentAccount();
    client.PrepareAccountFiles(account);
    client.files().write(statefile::LastAccount, account);

    auto start = std::make_shared<SessionStart>();
    start->account = account;
    client.store().Ask(
        this,
        [&client, account](DataStore& store) {
            session::SessionRow row = session::ReadSessionRow(store, account);
            client.WriteMarker(); // where the marker cannot be written the session goes on silently
            return row;
        },
        [this, start](const DataStore::Answer<session::SessionRow>& answer) {
            if (!answer.ok()) {
                m_client.ShowToast(answer.error->toText());
                start->row = session::SessionRow{};
            } else {
                start->row = *answer.value;
            }
            const session::SessionRow& r = *start->row;
            if (r.onlineError)
                m_client.ShowToast(r.onlineError->toText());
            if (r.row) {
                m_client.setCoinBalance(r.row->at(0));
                m_client.setPointsBalance(r.row->at(1));
            }
            if (r.rowError)
                m_client.ShowToast(r.rowError->toText());
            // The companion learns who signed in; the screen loads meanwhile.
            if (answer.ok() && (start->account.isEmpty() || r.row))
                RelayLogin(start->account, r.row ? r.row->at(3) : QString(), m_client.channel(), this);
            screen(1)->LoadScreenApps();
            raiseBar();
            continueSession(start);
        });
    if (account.isEmpty()) {
        start->dateIn = true;
        return;
    }
    FetchServerDate(client.settings().dateServer, this,
                    [this, start](std::optional<QDate> date, const QString& error) {
                        start->dateIn = true;
                        start->today = date ? date->toString(u"yyyy-MM-dd"_s) : QString();
                        start->dateError = error;
                        continueSession(start);
                    });
}

void Shell::continueSession(const std::shared_ptr<SessionStart>& start)
{
    if (!start->row || !start->dateIn)
        return;
    const session::SessionRow& r = *start->row;
    if (!r.row) {
        finishSession();
        return;
    }
    // Without a date there is no daily award, but the session goes on.
    if (!start->dateError.isEmpty())
        m_client.ShowToast(start->dateError);
    if (start->today.isEmpty() || start->today == r.row->at(2)) {
        finishSession();
        return;
    }
    const QString account = start->account;
    const QString today = start->today;
    // The balance shown moves at once, then takes the stored value.
    m_client.setPointsBalance(NumberText(NumericValue(m_client.pointsBalance()) + 5));
    m_client.store().Ask(
        this, [account, today](DataStore& store) { return session::StoreDailyAward(store, account, today); },
        [this](const DataStore::Answer<std::optional<double>>& answer) {
            if (!answer.ok())
                m_client.ShowToast(answer.error->toText());
            else if (*answer.value)
                m_client.setPointsBalance(NumberText(**answer.value));
            finishSession();
        });
}

void Shell::finishSession()
{
    m_sessionStarted = true;
    emit sessionReady();
}

} // namespace vela
