/*
 * Decides where and how large an app window opens, and opens it. The two address functions edit
 * the encoded query as a list of &-separated parts. AppWindowSize turns catalogue pixels into
 * twips within the work area, and OpenApp centres and shows the window. OpenIcon opens the store
 * at once for icon 0. For any other icon it asks the data store, through the screen's
 * PendingAction, for the app's address and size, raises the use counter, and opens the window when
 * the answer comes.
 */
#include "AppOpening.h"

#include "ScreenWindow.h"
#include "core/Client.h"
#include "core/PendingAction.h"
#include "values/Numbers.h"

#include <QStringList>
#include <algorithm>
#include <cmath>
#include <optional>

using namespace Qt::StringLiterals;

namespace vela {

namespace {
constexpr auto StoreTitle = u"应用市场-加更多";
constexpr int StoreHeightMargin = 4500;
constexpr int StoreWidthMargin = 6000;

// The query's parts as they stand (still encoded), so nothing of the app's own query changes.
QStringList queryParts(const QUrl& url)
{
    // Empty pieces are dropped, so a missing query or "a&&b" leaves no empty part and the join
    // never makes "&&".
    return url.query(QUrl::FullyEncoded).split(u'&', Qt::SkipEmptyParts);
}
} // namespace

QUrl AppAddress(const QString& appurl)
{
    QUrl url(appurl.trimmed());
    QStringList parts = queryParts(url);
    parts << u"from=nubo"_s;
    url.setQuery(parts.join(u'&'), QUrl::StrictMode);
    return url;
}

QUrl RefreshedAddress(const QUrl& shown, const QString& marker)
{
    QUrl url = shown;
    QStringList parts = queryParts(url);
    // A bare "iXd" and every "iXd=…" part are removed before one new marker is added, so repeated
    // refreshes never pile up markers; a part such as "iXdz=1" stays.
    parts.removeIf([](const QString& p) { return p == u"iXd"_s || p.startsWith(u"iXd="_s); });
    // The marker is percent-encoded, so an '&' or '=' in it cannot split the query.
    parts << u"iXd="_s + QString::fromLatin1(QUrl::toPercentEncoding(marker));
    url.setQuery(parts.join(u'&'), QUrl::StrictMode);
    return url;
}

QSize AppWindowSize(const QString& heightPixels, const QString& widthPixels, const QRect& workAreaTwips)
{
    auto twips = [](const QString& pixels, int limit, int fallback) {
        // At 15 twips per pixel, "800" becomes 12000. A non-numeric, zero or negative value, or
        // NaN (since !(NaN > 0) holds), falls back to the designed size, which is itself capped by
        // the work area.
        const double value = std::round(NumericValue(pixels) * 15);
        if (!(value > 0))
            return std::min(fallback, limit);
        // Example: a width of "2000" is 30000 twips; on a work area 19200 twips wide it becomes
        // 19200.
        return int(std::min<double>(value, limit));
    };
    return {twips(widthPixels, workAreaTwips.width(), AppWindow::DesignedWidth),
            twips(heightPixels, workAreaTwips.height(), AppWindow::DesignedHeight)};
}

AppWindow* OpenApp(Client& client, const AppBrowserFactory& browsers, const QString& name, const QUrl& url,
                   int height, int width)
{
    auto* window = new AppWindow(client, browsers);
    window->Navigate(url);
    window->SetTitle(name);
    const QRect screen = client.platform().screen->screenTwips();
    // On the monitor of the screens, which stand on the primary one.
    window->setGeometryTwips(QRect(screen.x() + screen.width() / 2 - width / 2,
                                   screen.y() + screen.height() / 2 - height / 2, width, height));
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

bool OpenIcon(Client& client, ScreenWindow& screen, int i, const AppBrowserFactory& browsers,
              std::function<void(AppWindow*)> opened)
{
    if (i == 0) {
        const QRect display = client.platform().screen->screenTwips();
        AppWindow* store = OpenApp(client, browsers, QString::fromUtf16(StoreTitle),
                                   QUrl(client.settings().siteAddress(u"/appstore")),
                                   display.height() - StoreHeightMargin, display.width() - StoreWidthMargin);
        if (opened)
            opened(store);
        return true;
    }
    QString name = screen.iconAppName(i);
    // The name must be non-empty after CR-LF pairs are removed, or nothing starts and the result
    // is false.
    name.remove(u"\r\n"_s);
    if (name.isEmpty())
        return false;
    struct Found
    {
        QStringList app;
        std::optional<DataStoreError> countError;
    };
    return screen.action()->ask(
        client.store(),
        [name](DataStore& store) {
            // The app and the count of the opening in one round trip; the count rises only where
            // the app is known.
            DataStore::Batch batch(store);
            const auto app =
                batch.LookupFields(u"app", u"appname", name, {u"appurl"_s, u"appheight"_s, u"appwidth"_s});
            // counted is the number of rows raised; 0 is turned into a NoRowError on the counter
            // row.
            const auto counted = batch.RaiseFieldWhileRowExists(u"nubo", u"id", u"00000"_s, u"shiyong", 1,
                                                                u"app", u"appname", name);
            batch.send();
            Found found;
            found.app = *app;
            // A count that fails opens the app all the same.
            if (*counted == 0)
                found.countError = DataStore::NoRowError(u"nubo", u"id", u"00000"_s);
            return found;
        },
        [&client, browsers, name, opened = std::move(opened)](const DataStore::Answer<Found>& answer) {
            auto report = [&client](const DataStoreError& e) {
                client.ShowToast(u"致命错误5！成功拦截 "_s + QString::number(e.number()) + u',' +
                                 e.description());
            };
            // A failed lookup shows a toast and opens no window; the action has already ended by
            // then, so the icon can be pressed again.
            if (!answer.ok()) {
                report(*answer.error);
                return;
            }
            const QStringList& app = answer.value->app;
            const QSize size = AppWindowSize(app.at(1), app.at(2), client.platform().screen->workAreaTwips());
            AppWindow* window =
                OpenApp(client, browsers, name, AppAddress(app.at(0)), size.height(), size.width());
            if (answer.value->countError)
                report(*answer.value->countError);
            if (opened)
                opened(window);
        });
}

} // namespace vela
