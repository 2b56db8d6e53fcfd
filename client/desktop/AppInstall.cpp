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

InstallReads QueueInstallReads(DataStore::Batch& batch, const QString& account, int n, const QString& name)
{
    // The account's apps are held first, so the check for a twin and the write that follows it
    // are one step for every computer.
    batch.LockRow(u"userapp", u"username", account);
    // The store page asks in capitals; the catalogue's names keep their own case.
    return {batch.LookupFields(u"app", u"appname", name, {u"appid"_s, u"applogo"_s, u"appname"_s},
                               DataStore::Batch::KeyCase::Ignored),
            batch.LookupField(u"userapp", u"username", account, AppIdsField(n))};
}

InstallStep QueueInstallWrites(DataStore::Batch& batch, const InstallReads& reads, const QString& account,
                               int n, int shownCount, int maxIndex)
{
    InstallStep step;
    step.appid = reads.app->at(0);
    step.logo = reads.app->at(1);
    step.name = reads.app->at(2);
    if (appids::Contains(*reads.ids, step.appid)) {
        step.outcome = InstallStep::Outcome::AlreadyAdded;
        return step;
    }
    if (shownCount + 1 > maxIndex) {
        step.outcome = InstallStep::Outcome::ScreenFull;
        return step;
    }
    // Each change is made by the database itself, so nothing another computer wrote is lost; a
    // failure undoes all three with the transaction.
    batch.AppendToField(u"userapp", u"username", account, AppIdsField(n), step.appid);
    batch.RaiseField(u"user", u"username", account, AppCountField(n), 1);
    batch.RaiseField(u"nubo", u"id", u"00000"_s, u"anzhuang", 1);
    return step;
}

InstallStep RecordInstall(DataStore& store, const QString& account, int n, const QString& name,
                          int shownCount, int maxIndex)
{
    InstallStep step;
    store.InTransaction([&] {
        DataStore::Batch batch(store);
        const InstallReads reads = QueueInstallReads(batch, account, n, name);
        batch.send();
        step = QueueInstallWrites(batch, reads, account, n, shownCount, maxIndex);
        batch.send();
    });
    return step;
}

bool ShowInstall(Client& client, ScreenWindow& screen, const InstallStep& step)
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
    return screen.AddAppToScreen(step.appid, step.name, step.logo);
}

QString InstallFailureText(const DataStoreError& e)
{
    return failureText(u"致命错误4！成功拦截 ", e);
}

DataStore::Batch::Value<QString> QueueDeleteRead(DataStore::Batch& batch, const QString& account, int n)
{
    // The row is taken first, so an app another computer adds meanwhile waits and is never lost;
    // the text is still written only over the text it was read as.
    batch.LockRow(u"userapp", u"username", account);
    return batch.LookupField(u"userapp", u"username", account, AppIdsField(n));
}

bool QueueDeleteWrites(DataStore::Batch& batch, const QString& ids, const QString& account, int n, int i,
                       const QString& expectedId)
{
    if (!expectedId.isEmpty() && appids::At(ids, i) != expectedId)
        return false;
    // Held by this transaction since it was read, the text is still what was read.
    batch.UpdateFields(u"userapp", u"username", account, {{AppIdsField(n), appids::Removed(ids, i)}});
    batch.RaiseField(u"user", u"username", account, AppCountField(n), -1);
    batch.RaiseField(u"nubo", u"id", u"00000"_s, u"shanchu", 1);
    return true;
}

bool RecordDelete(DataStore& store, const QString& account, int n, int i, const QString& expectedId)
{
    bool deleted = false;
    store.InTransaction([&] {
        DataStore::Batch batch(store);
        const auto ids = QueueDeleteRead(batch, account, n);
        batch.send();
        deleted = QueueDeleteWrites(batch, *ids, account, n, i, expectedId);
        batch.send();
    });
    return deleted;
}

QString DeleteFailureText(const DataStoreError& e)
{
    return failureText(u"致命错误3！成功拦截 ", e);
}

} // namespace vela
