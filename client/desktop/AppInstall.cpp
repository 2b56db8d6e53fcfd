// Adding an app from the store and deleting one: the data store first, in one transaction, then
// the icons, so the screen and the store never disagree after a failure.
#include "AppInstall.h"

#include "AppIds.h"
#include "ScreenWindow.h"
#include "core/Client.h"
#include "datastore/DataStore.h"
#include "datastore/Schema.h"

using namespace Qt::StringLiterals;

namespace vela {

namespace {

QString failureText(const char16_t* prefix, const DataStoreError& e)
{
    return QString::fromUtf16(prefix) + QString::number(e.number()) + u',' + e.description();
}

} // namespace

InstallStep RecordInstall(DataStore& store, const QString& account, int n, const QString& name,
                          int shownCount, int maxIndex)
{
    InstallStep step;
    store.InTransaction([&] {
        // The account's apps are held first, so the check for a twin and the write that follows
        // it are one step for every computer.
        store.LockRow(u"userapp", u"username", account);
        const QStringList app = store.LookupFields(u"app", u"appname", name, {u"appid"_s, u"applogo"_s});
        step.appid = app.at(0);
        step.logo = app.at(1);
        const QString ids = store.LookupField(u"userapp", u"username", account, AppIdsField(n));
        if (appids::Contains(ids, step.appid)) {
            step.outcome = InstallStep::Outcome::AlreadyAdded;
            return;
        }
        if (shownCount + 1 > maxIndex) {
            step.outcome = InstallStep::Outcome::ScreenFull;
            return;
        }
        // Each change is made by the database itself, so nothing another computer wrote is lost;
        // a failure undoes all three.
        store.AppendToField(u"userapp", u"username", account, AppIdsField(n), step.appid);
        store.RaiseField(u"user", u"username", account, AppCountField(n), 1);
        store.RaiseField(u"nubo", u"id", u"00000"_s, u"anzhuang", 1);
    });
    return step;
}

bool ShowInstall(Client& client, ScreenWindow& screen, const QString& name, const InstallStep& step)
{
    switch (step.outcome) {
    case InstallStep::Outcome::AlreadyAdded:
        client.ShowToast(u"您已添加过此应用！"_s);
        return false;
    case InstallStep::Outcome::ScreenFull:
        client.ShowToast(u"应用数达最大值！"_s);
        return false;
    case InstallStep::Outcome::Added:
        break;
    }
    ++client.IconCount[size_t(screen.number())];
    return screen.AddAppToScreen(step.appid, name, step.logo);
}

QString InstallFailureText(const DataStoreError& e)
{
    return failureText(u"致命错误4！成功拦截 ", e);
}

bool RecordDelete(DataStore& store, const QString& account, int n, int i, const QString& expectedId)
{
    bool deleted = false;
    store.InTransaction([&] {
        // The row is taken first, so an app another computer adds meanwhile waits and is never
        // lost; the text is still written only over the text it was read as.
        store.LockRow(u"userapp", u"username", account);
        const QString ids = store.LookupField(u"userapp", u"username", account, AppIdsField(n));
        if (!expectedId.isEmpty() && appids::At(ids, i) != expectedId)
            return;
        if (!store.ReplaceField(u"userapp", u"username", account, AppIdsField(n), ids,
                                appids::Removed(ids, i)))
            throw DataStoreError(DataStoreError::NoCurrentRow,
                                 u"[userapp] 中 %1 的应用列表一直在变，没有删除"_s.arg(account));
        store.RaiseField(u"user", u"username", account, AppCountField(n), -1);
        store.RaiseField(u"nubo", u"id", u"00000"_s, u"shanchu", 1);
        deleted = true;
    });
    return deleted;
}

QString DeleteFailureText(const DataStoreError& e)
{
    return failureText(u"致命错误3！成功拦截 ", e);
}

} // namespace vela
