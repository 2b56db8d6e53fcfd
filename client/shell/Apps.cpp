// The shell's part in the apps: icons open app windows, the icon menu opens and deletes, the store
// page installs, app windows share; the awards that follow are the points room's.
#include "Shell.h"
#include "core/Client.h"
#include "core/PendingAction.h"
#include "core/WebRoom.h"
#include "desktop/AppInstall.h"
#include "desktop/AppOpening.h"
#include "desktop/AppWindow.h"
#include "desktop/IconMenu.h"
#include "desktop/ScreenWindow.h"
#include "points/AwardPoints.h"
#include "points/ShareDialog.h"
#include "ui/TwipsPlacement.h"
#include "values/Twips.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QTimer>
#include <optional>

using namespace Qt::StringLiterals;

namespace vela {

Q_LOGGING_CATEGORY(lcApps, "vela.apps", QtInfoMsg)

void Shell::setWebRoom(std::function<WebRoom*()> room)
{
    m_webRoom = std::move(room);
    m_wiredRoom = nullptr;
}

WebRoom* Shell::webRoom()
{
    WebRoom* room = m_webRoom ? m_webRoom() : nullptr;
    if (!room || room == m_wiredRoom)
        return room;
    m_wiredRoom = room;
    const QPointer<Shell> alive(this);
    room->onInstallRequested = [alive](const QString& name, QWidget* asking) {
        if (alive)
            alive->InstallRequested(name, asking);
    };
    room->onDownloadSaved = [alive](const QString& file) {
        if (alive)
            alive->m_client.ShowToast(u"文件 "_s + file + u" 已保存到下载文件夹"_s);
    };
    // The host only: an address's path and query may carry what a web app keeps to itself.
    room->onPageLoaded = [](QWidget*, bool ok, const QUrl& address) {
        qCDebug(lcApps).noquote() << "page loaded" << ok << address.host();
    };
    return room;
}

AppBrowser Shell::makeBrowser(QWidget* parent)
{
    WebRoom* room = webRoom();
    if (!room)
        return {};
    WebAppView view = room->makeAppView(parent, m_client.currentAccount());
    return {view.widget, std::move(view.navigate), std::move(view.address)};
}

bool Shell::OpenIcon(ScreenWindow* screen, int i)
{
    if (!screen)
        return false;
    return vela::OpenIcon(
        m_client, *screen, i, [this](QWidget* parent) { return makeBrowser(parent); },
        [this](AppWindow* window) {
            qCDebug(lcApps).noquote() << "app window opened" << window->appname()->text();
            connect(window, &AppWindow::shareRequested, this, &Shell::ShowShareDialog);
            connect(window, &QObject::destroyed, this, [] { qCDebug(lcApps) << "app window closed"; });
            // Shown already: the bar goes over it where no window manager keeps it there.
            keepBarAbove(window);
            QTimer::singleShot(0, this, &Shell::raiseBar);
            emit appWindowOpened(window);
        });
}

IconMenu* Shell::iconMenu() const
{
    return m_menu;
}

IconMenu* Shell::ShowIconMenu(QPoint pointerPixels, int i)
{
    m_client.SelectedIcon = i;
    if (!m_menu || m_menu->rollingUp()) {
        m_menu = new IconMenu(m_client);
        connect(m_menu.data(), &IconMenu::openRequested, this, [this] {
            const int n =
                m_client.currentScreen() >= 1 && m_client.currentScreen() <= 5 ? m_client.currentScreen() : 1;
            OpenIcon(screen(n), m_client.SelectedIcon);
        });
        connect(m_menu.data(), &IconMenu::deleteRequested, this, &Shell::DeleteIcon);
    }
    m_menu->MoveToPointer(pointerPixels);
    m_menu->show();
    m_menu->raise();
    qCDebug(lcApps) << "icon menu shown for icon" << i;
    return m_menu;
}

ShareDialog* Shell::ShowShareDialog(const QString& name)
{
    auto* dialog = new ShareDialog(m_client);
    keepBarAbove(dialog);
    dialog->SetAppName(name);
    const QRect screen = m_client.platform().screen->screenTwips();
    MoveTwips(dialog, {screen.x() + screen.width() / 2 - ShareDialog::Width / 2,
                       screen.y() + screen.height() / 2 - ShareDialog::Height / 2});
    dialog->show();
    return dialog;
}

void Shell::DeleteIcon(int n, int i)
{
    ScreenWindow* target = screen(n);
    const QString account = m_client.currentAccount();
    if (i < 1 || i > m_client.IconCount[size_t(n)] || account.isEmpty())
        return;
    const QString expected = target->iconAppId(i);
    struct Deleted
    {
        bool deleted = false;
        std::optional<double> points;
        std::optional<DataStoreError> awardError;
    };
    target->action()->ask(
        m_client.store(),
        [account, n, i, expected](DataStore& store) {
            // The delete and the 5 points it costs in one transaction: the row held and read,
            // then every change, then the end: three round trips.
            Deleted d;
            store.InTransaction([&] {
                DataStore::Batch batch(store);
                const auto ids = QueueDeleteRead(batch, account, n);
                batch.send();
                d.deleted = QueueDeleteWrites(batch, *ids, account, n, i, expected);
                if (!d.deleted)
                    return;
                const auto points = QueueAward(batch, account, Award::Points, -5);
                batch.send();
                d.points = *points;
            });
            return d;
        },
        [this, target, n, i](const DataStore::Answer<Deleted>& answer) {
            if (!answer.ok()) {
                m_client.ShowToast(DeleteFailureText(*answer.error));
                return;
            }
            if (!answer.value->deleted) {
                // Another computer changed the screen: what the user pressed is not there any more.
                // Nothing was deleted; the screen shows what the store holds now.
                target->SyncWithStore(u"这个桌面刚在别的电脑上改动过，没有删除，已为您更新"_s);
                return;
            }
            target->RemoveIcon(i);
            qCDebug(lcApps) << "app deleted from screen" << n;
            ApplyAward(m_client, Award::Points, -5, answer.value->points);
            if (answer.value->awardError)
                m_client.ShowToast(answer.value->awardError->toText());
        });
}

void Shell::InstallRequested(const QString& name, QWidget* asking)
{
    const QString account = m_client.currentAccount();
    if (account.isEmpty())
        return;
    const int n = m_client.currentScreen();
    ScreenWindow* target = n >= 1 && n <= 5 ? screen(n) : nullptr;
    // The request is the asking window's action (the store page): while it is pending, another
    // request from there starts nothing.
    PendingAction* action = asking ? PendingAction::of(asking) : (target ? target->action() : nullptr);
    const int shown = target ? m_client.IconCount[size_t(n)] : 0;
    const int last = m_client.Grid.GridMaxIndex;
    struct Requested
    {
        std::optional<InstallStep> step;
        std::optional<DataStoreError> installError;
        InstallAward award;
        std::optional<DataStoreError> awardError;
    };
    auto work = [account, n, name, shown, last, toScreen = target != nullptr](DataStore& store) {
        Requested r;
        try {
            // The install and its award in one transaction: the reads, then every change, then
            // the end: three round trips.
            store.InTransaction([&] {
                DataStore::Batch batch(store);
                std::optional<InstallReads> reads;
                if (toScreen)
                    reads = QueueInstallReads(batch, account, n, name);
                const auto limit = QueueInstallAwardRead(batch, account);
                batch.send();
                if (reads)
                    r.step = QueueInstallWrites(batch, *reads, account, n, shown, last);
                const auto points = QueueInstallAward(batch, *limit, account);
                batch.send();
                r.award = {points.has_value(), points ? std::optional<double>(**points) : std::nullopt};
            });
            return r;
        } catch (const DataStoreError& e) {
            if (!toScreen) {
                r.awardError = e;
                return r;
            }
            r.step.reset();
            r.installError = e;
        }
        // The award follows every request from the store, whether the app was added or not.
        try {
            r.award = StoreInstallAward(store, account);
        } catch (const DataStoreError& e) {
            r.awardError = e;
        }
        return r;
    };
    auto done = [this, name, n,
                 target = QPointer<ScreenWindow>(target)](const DataStore::Answer<Requested>& answer) {
        if (!answer.ok()) {
            m_client.ShowToast(InstallFailureText(*answer.error));
            return;
        }
        const Requested& r = *answer.value;
        if (r.installError)
            m_client.ShowToast(InstallFailureText(*r.installError));
        else if (r.step && target && ShowInstall(m_client, *target, *r.step))
            qCDebug(lcApps).noquote() << "app installed" << name << "on screen" << n;
        if (r.award.awarded)
            ApplyAward(m_client, Award::Points, InstallAwardPoints, r.award.stored);
        // One failure, one message: a store that is down fails both, and the first says so.
        if (r.awardError && !r.installError)
            m_client.ShowToast(r.awardError->toText());
    };
    // Without a window to wait in (no screen to add to), the request still earns its award.
    if (action)
        action->ask(m_client.store(), std::move(work), std::move(done));
    else
        m_client.store().Ask(this, std::move(work), std::move(done));
}

} // namespace vela
