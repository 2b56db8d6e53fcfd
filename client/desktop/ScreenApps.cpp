// Filling a desktop screen with the account's apps.
#include "AppIds.h"
#include "ScreenControls.h"
#include "ScreenWindow.h"
#include "core/AppFiles.h"
#include "core/Client.h"
#include "core/PendingAction.h"
#include "datastore/Schema.h"
#include "files/StateFiles.h"
#include "net/Download.h"
#include "net/FileNames.h"
#include "ui/Picture.h"
#include "ui/TwipsPlacement.h"
#include "values/Numbers.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QLoggingCategory>
#include <limits>

using namespace Qt::StringLiterals;

namespace vela {

Q_LOGGING_CATEGORY(lcScreens, "vela.screens", QtInfoMsg)

namespace {

DataStoreError noSuchApp(const QString& id)
{
    return DataStoreError(DataStoreError::NoCurrentRow,
                          u"找不到记录：[app] 中 appid 为 '%1' 的行不存在"_s.arg(id));
}

} // namespace

// Two round trips: the count and the id text together, then every name and logo address.
ScreenWindow::AppsFound ScreenWindow::FindApps(DataStore& store, const QString& account, int n, int count)
{
    ScreenWindow::AppsFound found;
    const DataStore::JoinedRow row =
        store.LookupJoined(u"user", u"userapp", u"username", account, {AppCountField(n)}, {AppIdsField(n)});
    const double total = NumericValue(row.fields.constFirst());
    if (!(total > count))
        return found;
    found.more = true;
    if (!row.otherFields)
        throw DataStoreError(DataStoreError::NoCurrentRow,
                             u"找不到记录：[userapp] 中 username 为 '%1' 的行不存在"_s.arg(account));
    const QString ids = row.otherFields->constFirst();

    // The count decides how many ids are read. Past the end of the id text every id is empty, so
    // the first empty one is where loading must fail; nothing beyond it is looked at.
    QStringList wanted;
    for (int k = count + 1; k - 1 < total && k <= std::numeric_limits<qint16>::max(); ++k) {
        const QString id = appids::At(ids, k);
        found.entries.append({k, id, {}, {}});
        if (id.isEmpty())
            break;
        wanted << id;
    }
    // The order stays the order of the ids.
    const QHash<QString, QStringList> apps =
        store.LookupManyFields(u"app", u"appid", wanted, {u"appname"_s, u"applogo"_s});
    for (qsizetype i = 0; i < found.entries.size(); ++i) {
        auto& e = found.entries[i];
        const auto app = apps.constFind(e.id);
        if (e.id.isEmpty() || app == apps.constEnd()) {
            found.failed = true;
            found.failedId = e.id;
            found.entries.resize(i);
            break;
        }
        e.name = app->at(0);
        e.name.remove(u"\r\n"_s);
        e.logo = app->at(1);
    }
    return found;
}

bool ScreenWindow::LoadScreenApps()
{
    // One load at a time: a second one asked for meanwhile starts nothing.
    if (m_loadingApps)
        return false;
    const QString account = m_client.currentAccount();
    if (account.isEmpty()) {
        emit appsLoaded(true);
        return true;
    }
    m_loadingApps = true;
    StartLoadingAnimation();
    const int n = m_number;
    const int count = m_client.IconCount[size_t(n)];
    m_client.store().Ask(
        this, [account, n, count](DataStore& store) { return FindApps(store, account, n, count); },
        [this](const DataStore::Answer<AppsFound>& answer) {
            if (!answer.ok()) {
                const DataStoreError& e = *answer.error;
                m_client.ShowToast(u"致命错误3！成功拦截 "_s + QString::number(e.number()) + u',' +
                                   e.description());
                endLoadWhenPlaced(false);
                return;
            }
            if (!answer.value->more) {
                endLoadWhenPlaced(true);
                return;
            }
            if (!m_client.Grid.usable()) {
                m_client.ShowToast(GridRefusedText());
                endLoadWhenPlaced(false);
                return;
            }
            placeApps(*answer.value);
        });
    return true;
}

void ScreenWindow::SyncWithStore(const QString& notice)
{
    const QString account = m_client.currentAccount();
    if (account.isEmpty() || m_loadingApps || !m_placements.isEmpty())
        return;
    const int n = m_number;
    m_client.store().Ask(
        this,
        [account, n](DataStore& store) {
            return store.LookupFields(u"userapp", u"username", account, {AppIdsField(n)}).constFirst();
        },
        [this, notice](const DataStore::Answer<QString>& answer) {
            // A screen busy again by now syncs on its next showing.
            if (!answer.ok() || m_loadingApps || !m_placements.isEmpty())
                return;
            const int count = m_client.IconCount[size_t(m_number)];
            QString shown;
            for (int i = 1; i <= count; ++i)
                shown += iconAppId(i);
            if (*answer.value == shown)
                return;
            // Another computer changed this screen: it is loaded again, from the store's order.
            qCInfo(lcScreens) << "screen" << m_number << "changed elsewhere; loading it again";
            while (m_client.IconCount[size_t(m_number)] > 0)
                RemoveIcon(m_client.IconCount[size_t(m_number)]);
            if (!notice.isEmpty())
                m_client.ShowToast(notice);
            LoadScreenApps();
        });
}

void ScreenWindow::endLoadWhenPlaced(bool ok)
{
    m_loadResult = ok;
    placeReady();
}

void ScreenWindow::finishLoad(bool ok)
{
    StopLoadingAnimation();
    m_loadingApps = false;
    m_loadResult.reset();
    emit appsLoaded(ok);
}

void ScreenWindow::placeApps(const AppsFound& found)
{
    int& count = m_client.IconCount[size_t(m_number)];
    for (const auto& e : found.entries) {
        // An icon placed meanwhile (an install answered before this load) keeps its slot.
        if (e.k <= count)
            continue;
        count = e.k;
        if (!fitsGrid(e.k))
            continue;
        queuePlacement(e.k, e.id, e.name, e.logo);
    }
    // The app that could not be found is not counted: the count stays the number of icons, so a
    // later load or install continues right after the last one.
    if (found.failed) {
        const DataStoreError e = noSuchApp(found.failedId);
        m_client.ShowToast(u"致命错误3！成功拦截 "_s + QString::number(e.number()) + u',' + e.description());
        endLoadWhenPlaced(false);
        return;
    }
    endLoadWhenPlaced(true);
}

void ScreenWindow::queuePlacement(int k, const QString& id, const QString& name, const QString& logo)
{
    Placement p{k, id, name, -1};
    // A missing logo is fetched while the icons before it go up; every download runs side by side.
    const QString file = AppLogoFile(m_client.installRoot(), name);
    if (!file.isEmpty() && !logo.isEmpty() && !QFileInfo::exists(file)) {
        if (!m_downloads) {
            m_downloads = new DownloadBatch(DefaultDownloadTimeoutMs, this);
            connect(m_downloads, &DownloadBatch::downloadFinished, this, &ScreenWindow::placeReady,
                    Qt::QueuedConnection);
        }
        p.download = m_downloads->add(QUrl(logo), file);
    }
    m_placements.append(p);
}

void ScreenWindow::placeReady()
{
    // Icons go up in the order they were asked for, each once its own logo is in.
    while (!m_placements.isEmpty()) {
        const Placement& next = m_placements.constFirst();
        if (next.download >= 0 && !m_downloads->isFinished(next.download))
            return;
        const Placement p = m_placements.takeFirst();
        placeIcon(p.k, p.name);
        setIconId(p.k, p.id);
    }
    if (m_downloads) {
        m_downloads->deleteLater();
        m_downloads = nullptr;
    }
    if (m_loadResult)
        finishLoad(*m_loadResult);
}

void ScreenWindow::PlaceAppIcon(const QString& id, const QString& name, const QString& logo)
{
    const int k = m_client.IconCount[size_t(m_number)];
    if (k < 1)
        return;
    if (!m_client.Grid.usable()) {
        m_client.ShowToast(GridRefusedText());
        return;
    }
    QString plain = name;
    plain.remove(u"\r\n"_s);
    // Answers come in the order asked: the icons of a load asked before this install are queued
    // already, and a load asked after it skips this slot.
    queuePlacement(k, id, plain, logo);
    placeReady();
}

bool ScreenWindow::fitsGrid(int k)
{
    if (k <= m_client.Grid.GridMaxIndex)
        return true;
    m_client.ShowToast(u"应用数达最大值！"_s);
    return false;
}

bool ScreenWindow::AddAppToScreen(const QString& id, const QString& name, const QString& logo)
{
    if (!fitsGrid(m_client.IconCount[size_t(m_number)]))
        return false;
    PlaceAppIcon(id, name, logo);
    QString plain = name;
    plain.remove(u"\r\n"_s);
    m_client.ShowToast(u"应用 "_s + plain + u" 添加成功！"_s);
    return true;
}

QString ScreenWindow::iconAppId(int i) const
{
    return i >= 1 && i < m_iconIds.size() ? m_iconIds.at(i) : QString();
}

void ScreenWindow::setIconId(int i, const QString& id)
{
    if (i < 1)
        return;
    if (m_iconIds.size() <= i)
        m_iconIds.resize(i + 1);
    m_iconIds[i] = id;
}

QPixmap ScreenWindow::logoPicture(const QString& name) const
{
    QPixmap pm;
    const QString file = AppLogoFile(m_client.installRoot(), name);
    if (!file.isEmpty() && pm.load(file))
        return pm;
    return PictureFileOr(installFile(u"res/pic/png/applogo_default.png"_s),
                         [] { return StandIn(StandInPicture::AppLogo); });
}

void ScreenWindow::placeIcon(int k, const QString& name)
{
    // The per-app record is written once per index and never rewritten.
    const QString& account = m_client.currentAccount();
    if (IsSafeFileName(account)) {
        const StateFiles files(m_client.installRoot());
        const QString record = AppRecordFile(account, m_number, k);
        if (!files.exists(record))
            files.write(record, name);
    }

    if (AppIcon* old = appicon(k)) {
        // An index that still has controls (never expected) gets the new app instead of a twin.
        SetIconApp(k, name);
        old->show();
        m_appname[k]->show();
        return;
    }
    AppIcon* icon = makeIcon(k, logoPicture(name), name);
    IconNameLabel* label = m_appname[k];
    // Every icon is as wide as icon 0, so a slot's place follows from its index alone.
    const QPoint at = m_client.Grid.iconTopLeft(k);
    SetTwipsGeometry(icon, QRect(at, QSize(IconSize, IconSize)));
    SetTwipsGeometry(label,
                     QRect(at + QPoint(NameLabelDx, NameLabelDy), QSize(NameLabelWidth, NameLabelHeight)));
    label->show();
    icon->show();

    // The banner gives way to icons that reach it.
    if (QWidget* banner = ad()) {
        const QRect place = TwipsGeometry(banner);
        if (place.intersects(TwipsGeometry(icon)) || place.intersects(TwipsGeometry(label)))
            banner->hide();
    }
}

void ScreenWindow::SetIconApp(int i, const QString& name)
{
    AppIcon* icon = appicon(i);
    if (i < 1 || !icon)
        return;
    icon->setPicture(logoPicture(name));
    icon->setAccessibleName(name);
    m_appname[i]->setText(name);
}

void ScreenWindow::RemoveIcon(int i)
{
    const int count = m_client.IconCount[size_t(m_number)];
    if (i < 1 || i > count)
        return;
    // The later apps move one icon forward; the last slot goes.
    for (int j = i; j < count; ++j) {
        SetIconApp(j, iconAppName(j + 1));
        setIconId(j, iconAppId(j + 1));
    }
    setIconId(count, QString());
    RemoveLastIcon();
    if (i == 1)
        HideHighlight();
    m_client.IconCount[size_t(m_number)] = count - 1;
}

void ScreenWindow::RemoveLastIcon()
{
    while (m_appicon.size() > 1) {
        AppIcon* icon = m_appicon.takeLast();
        IconNameLabel* label = m_appname.takeLast();
        if (!icon)
            continue;
        // A highlight left over the slot that goes would mark nothing.
        const QRect slot = TwipsGeometry(icon);
        if (TwipsGeometry(m_appiconbg).topLeft() == slot.topLeft() - QPoint(120, 80))
            HideHighlight();
        delete icon;
        delete label;
        break;
    }
}

} // namespace vela
