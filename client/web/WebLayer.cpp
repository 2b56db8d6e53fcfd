#include "WebLayer.h"

#include "AppPage.h"
#include "net/FileNames.h"

#include <QDir>
#include <QFileInfo>
#include <QWebEngineDownloadRequest>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>

using namespace Qt::StringLiterals;

namespace vela {

WebLayer::WebLayer(QString dataFolder, QString downloadFolder, QUrl site, QStringList blockedAdHosts,
                   QObject* parent)
    : QObject(parent), m_dataFolder(std::move(dataFolder)), m_downloadFolder(std::move(downloadFolder)),
      m_site(std::move(site)), m_blocked(std::move(blockedAdHosts))
{
}

WebLayer::~WebLayer()
{
    // Pages must go before the profile they live on.
    for (const QPointer<QWebEngineView>& view : std::as_const(m_views))
        delete view.data();
    qDeleteAll(m_profiles);
}

QString WebLayer::storageFolder(const QString& account) const
{
    return QDir(m_dataFolder).filePath(u"web/"_s + account);
}

QWebEngineProfile* WebLayer::profileFor(const QString& account)
{
    if (QWebEngineProfile* known = m_profiles.value(account))
        return known;
    QWebEngineProfile* profile = nullptr;
    if (IsSafeFileName(account)) {
        profile = new QWebEngineProfile(u"account-"_s + account);
        const QString folder = storageFolder(account);
        QDir().mkpath(folder);
        profile->setPersistentStoragePath(folder);
        profile->setCachePath(QDir(folder).filePath(u"cache"_s));
        profile->setPersistentCookiesPolicy(QWebEngineProfile::ForcePersistentCookies);
    } else {
        profile = new QWebEngineProfile();
    }
    AppPage::PrepareProfile(profile);
    connect(profile, &QWebEngineProfile::downloadRequested, this, &WebLayer::onDownload);
    m_profiles.insert(account, profile);
    return profile;
}

QWebEngineView* WebLayer::createAppView(QWidget* parent, const QString& account)
{
    auto* view = new QWebEngineView(parent);
    auto* page = new AppPage(profileFor(account), m_site, m_blocked, view);
    view->setPage(page);
    view->setContextMenuPolicy(Qt::NoContextMenu);
    view->setAccessibleName(u"应用"_s);
    page->settings()->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    connect(page, &AppPage::installRequested, this,
            [this, view](const QString& name) { emit installRequested(name, view->window()); });
    m_views.removeAll(nullptr);
    m_views.append(view);
    return view;
}

AppPage* WebLayer::pageOf(QWebEngineView* view)
{
    return view ? qobject_cast<AppPage*>(view->page()) : nullptr;
}

void WebLayer::onDownload(QWebEngineDownloadRequest* download)
{
    // Saved under its own plain name in the download folder; the engine never runs what it saved.
    QDir().mkpath(m_downloadFolder);
    QString name = QFileInfo(download->downloadFileName()).fileName();
    if (name.isEmpty() || name == u".."_s)
        name = u"download"_s;
    download->setDownloadDirectory(m_downloadFolder);
    download->setDownloadFileName(name);
    connect(download, &QWebEngineDownloadRequest::isFinishedChanged, this, [this, download] {
        if (download->state() == QWebEngineDownloadRequest::DownloadCompleted)
            emit downloadSaved(download->downloadFileName());
    });
    download->accept();
}

} // namespace vela
