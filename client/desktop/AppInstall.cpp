// Adding an app from the store and deleting one: the data store first, in one transaction, then
// the icons, so the screen and the store never disagree after a failure.
#include "AppInstall.h"

#include "AppIds.h"
#include "ScreenWindow.h"
#include "core/Client.h"
#include "datastore/Schema.h"

using namespace Qt::StringLiterals;

namespace vela {

namespace {

QString failureText(const char16_t* prefix, const DataStoreError& e)
{
    return QString::fromUtf16(prefix) + QString::number(e.number()) + u',' + e.description();
}

} // namespace

void RecordInstall(DataStore& store, const QString& account, int n, const QString& appid)
{
    // Each change is made by the database itself, so another computer installing at the same time
    // loses nothing; a failure undoes all three.
    store.InTransaction([&] {
        store.AppendToField(u"userapp", u"username", account, AppIdsField(n), appid);
        store.RaiseField(u"user", u"username", account, AppCountField(n), 1);
        store.RaiseField(u"nubo", u"id", u"00000"_s, u"anzhuang", 1);
    });
}

void RecordDelete(DataStore& store, const QString& account, int n, int i)
{
    store.InTransaction([&] {
        // The id in icon i's slot, and only that one: a twin elsewhere keeps its icon. The row is
        // taken first, so an app another computer adds meanwhile waits and is never lost; the
        // text is still written only over the text it was read as.
        store.LockRow(u"userapp", u"username", account);
        const QString ids = store.LookupField(u"userapp", u"username", account, AppIdsField(n));
        if (!store.ReplaceField(u"userapp", u"username", account, AppIdsField(n), ids,
                                appids::Removed(ids, i)))
            throw DataStoreError(DataStoreError::NoCurrentRow,
                                 u"[userapp] 中 %1 的应用列表一直在变，没有删除"_s.arg(account));
        store.RaiseField(u"user", u"username", account, AppCountField(n), -1);
        store.RaiseField(u"nubo", u"id", u"00000"_s, u"shanchu", 1);
    });
}

bool InstallFromPage(Client& client, ScreenWindow& screen, const QString& name)
{
    const int n = screen.number();
    const QString account = client.CurrentAccount;
    if (account.isEmpty())
        return false;
    DataStore& store = client.store();
    int& count = client.IconCount[size_t(n)];
    try {
        const QString appid = store.LookupField(u"app", u"appname", name, u"appid");
        const QString ids = store.LookupField(u"userapp", u"username", account, AppIdsField(n));
        if (appids::Contains(ids, appid)) {
            client.ShowToast(u"您已添加过此应用！"_s);
            return false;
        }
        if (count + 1 > client.Grid.GridMaxIndex) {
            client.ShowToast(u"应用数达最大值！"_s);
            return false;
        }
        RecordInstall(store, account, n, appid);
    } catch (const DataStoreError& e) {
        client.ShowToast(failureText(u"致命错误4！成功拦截 ", e));
        return false;
    }
    ++count;
    QString placed = name;
    return screen.AddAppToScreen(placed, false);
}

bool DeleteAppFromScreen(Client& client, ScreenWindow& screen, int i)
{
    const int n = screen.number();
    int& count = client.IconCount[size_t(n)];
    const QString account = client.CurrentAccount;
    if (i < 1 || i > count || account.isEmpty())
        return false;
    DataStore& store = client.store();
    try {
        RecordDelete(store, account, n, i);
    } catch (const DataStoreError& e) {
        client.ShowToast(failureText(u"致命错误3！成功拦截 ", e));
        return false;
    }
    // The later apps move one icon forward; the last slot goes.
    for (int j = i; j < count; ++j)
        screen.SetIconApp(j, screen.iconAppName(j + 1));
    screen.RemoveLastIcon();
    if (i == 1)
        screen.HideHighlight();
    --count;
    return true;
}

} // namespace vela
