#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QUrl>
#include <functional>

class QWebEngineDownloadRequest;
class QWebEngineProfile;
class QWebEngineView;
class QWidget;

namespace vela {

class AppPage;

// An app's web view as the windows that hold it see it: a widget, how to send it to an address,
// and where it is.
struct AppView
{
    QWidget* widget = nullptr;
    std::function<void(const QUrl&)> navigate;
    std::function<QUrl()> address;
};

// The client's web engine: one persistent profile per signed-in account, kept under the user's
// data folder (cookies and storage of web apps survive restarts, and two accounts on one computer
// never share them), and the app views made on it. A download is saved to the user's download
// folder only when the user agrees, and is never opened; colour choosers of pages stay closed.
class WebLayer final : public QObject
{
    Q_OBJECT
public:
    // dataFolder: the user's data folder for this program; downloadFolder: where downloads go.
    WebLayer(QString dataFolder, QString downloadFolder, QUrl site, QStringList blockedAdHosts,
             QObject* parent = nullptr);
    ~WebLayer() override;

    // The profile of an account, made on first use. An account that cannot name a folder gets a
    // profile that keeps nothing.
    QWebEngineProfile* profileFor(const QString& account);
    // Where an account's web data lives.
    QString storageFolder(const QString& account) const;

    // A web view for an app window, on the account's profile, with the app page's rules and no
    // context menu. Its page reports install requests through installRequested.
    QWebEngineView* createAppView(QWidget* parent, const QString& account);
    // The same for those outside the web room, which see a widget only.
    AppView openAppView(QWidget* parent, const QString& account);
    static AppPage* pageOf(QWebEngineView* view);

    // Closes every app view and profile, so that the engine writes their cookies and storage, and
    // calls done once that had its time. The interface goes on meanwhile; done may end the process.
    void closeProfiles(std::function<void()> done);

    // How long closed profiles are given to write their stores before done is called.
    static constexpr int StoreWriteMs = 1500;

signals:
    // A page of the maker's site, shown in the window asking, asked for the app called name.
    void installRequested(const QString& name, QWidget* asking);
    // A download was saved; fileName is the file's name in the download folder.
    void downloadSaved(const QString& fileName);
    // A page offers a file: question asks the user whether to keep it, over the app's window.
    void downloadOffered(QWidget* question);

private:
    void onDownload(QWebEngineDownloadRequest* download);

    QString m_dataFolder;
    QString m_downloadFolder;
    QUrl m_site;
    QStringList m_blocked;
    QHash<QString, QWebEngineProfile*> m_profiles;
    QList<QPointer<QWebEngineView>> m_views;
    QObject* m_chooserGuard = nullptr;
    int m_downloads = 0;
};

} // namespace vela
