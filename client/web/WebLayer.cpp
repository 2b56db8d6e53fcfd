#include "WebLayer.h"

#include "AppPage.h"
#include "net/FileNames.h"

#include <QChildEvent>
#include <QColorDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QWebEngineDownloadRequest>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>

using namespace Qt::StringLiterals;

namespace vela {

namespace {

// The engine opens a page's colour chooser as a dialog of its view. Like the page's other dialogs
// it stays closed: it never reaches the screen and is turned down at once, so the page keeps its
// colour.
class ColourChooserGuard final : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Polished before it is first shown, when it is whole (not yet when it is added).
        if (event->type() == QEvent::ChildPolished) {
            if (auto* chooser = qobject_cast<QColorDialog*>(static_cast<QChildEvent*>(event)->child())) {
                chooser->setOption(QColorDialog::DontUseNativeDialog);
                chooser->setAttribute(Qt::WA_DontShowOnScreen);
                QMetaObject::invokeMethod(chooser, &QDialog::reject, Qt::QueuedConnection);
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

// A name in folder that no file has yet: name itself, else "name (2).ext" and so on.
QString FreeName(const QDir& folder, const QString& name)
{
    const QFileInfo info(name);
    const QString base = info.completeBaseName();
    const QString suffix = info.suffix().isEmpty() ? QString() : u"."_s + info.suffix();
    QString candidate = name;
    for (int n = 2; folder.exists(candidate); ++n)
        candidate = u"%1 (%2)%3"_s.arg(base).arg(n).arg(suffix);
    return candidate;
}

} // namespace

WebLayer::WebLayer(QString dataFolder, QString downloadFolder, QUrl site, QStringList blockedAdHosts,
                   QObject* parent)
    : QObject(parent), m_dataFolder(std::move(dataFolder)), m_downloadFolder(std::move(downloadFolder)),
      m_site(std::move(site)), m_blocked(std::move(blockedAdHosts)),
      m_chooserGuard(new ColourChooserGuard(this))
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
    view->installEventFilter(m_chooserGuard);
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

void WebLayer::closeProfiles(std::function<void()> done)
{
    // App windows go with their views: nothing may use a page after its profile is gone.
    for (const QPointer<QWebEngineView>& view : std::as_const(m_views)) {
        if (!view)
            continue;
        QWidget* window = view->window();
        if (window != view.data())
            delete window;
        else
            delete view.data();
    }
    m_views.clear();
    const bool any = !m_profiles.isEmpty();
    // A profile that goes hands its cookies and storage to the engine's own threads to be written.
    qDeleteAll(m_profiles);
    m_profiles.clear();
    QTimer::singleShot(any ? StoreWriteMs : 0, this, std::move(done));
}

void WebLayer::onDownload(QWebEngineDownloadRequest* download)
{
    // The engine needs an answer before the user gives one: the file is fetched under a hidden name
    // of its own and takes its plain name only when the user agrees. The engine never runs it.
    QDir().mkpath(m_downloadFolder);
    QString name = QFileInfo(download->downloadFileName()).fileName();
    if (name.isEmpty() || name == u".."_s)
        name = u"download"_s;
    else if (name.startsWith(u'.'))
        name.prepend(u"download"_s);
    download->setDownloadDirectory(m_downloadFolder);
    download->setDownloadFileName(u".unconfirmed-%1-%2"_s.arg(++m_downloads).arg(name));
    download->accept();

    QWidget* asking = nullptr;
    if (QWebEngineView* view = download->page() ? QWebEngineView::forPage(download->page()) : nullptr)
        asking = view->window();
    auto* question =
        new QMessageBox(QMessageBox::Question, u"下载文件"_s, u"是否将“%1”保存到下载文件夹？"_s.arg(name),
                        QMessageBox::NoButton, asking);
    question->setAttribute(Qt::WA_DeleteOnClose);
    QPushButton* save = question->addButton(u"保存"_s, QMessageBox::AcceptRole);
    question->addButton(u"取消"_s, QMessageBox::RejectRole);
    question->setObjectName(u"downloadQuestion"_s);

    struct Answer
    {
        bool given = false;
        bool keep = false;
    };
    auto answer = std::make_shared<Answer>();
    const QPointer<QWebEngineDownloadRequest> alive(download);
    const QString staged = QDir(m_downloadFolder).filePath(download->downloadFileName());
    auto settle = [this, alive, answer, staged, name] {
        if (!answer->given || !alive)
            return;
        if (!answer->keep) {
            if (!alive->isFinished())
                alive->cancel();
            else
                QFile::remove(staged);
        } else if (alive->state() == QWebEngineDownloadRequest::DownloadCompleted) {
            const QString kept = FreeName(QDir(m_downloadFolder), name);
            if (QFile::rename(staged, QDir(m_downloadFolder).filePath(kept)))
                emit downloadSaved(kept);
        }
    };
    connect(question, &QDialog::finished, this, [question, save, answer, settle] {
        answer->given = true;
        answer->keep = question->clickedButton() == save;
        settle();
    });
    connect(download, &QWebEngineDownloadRequest::isFinishedChanged, this, settle);
    question->open();
    emit downloadOffered(question);
}

} // namespace vela
