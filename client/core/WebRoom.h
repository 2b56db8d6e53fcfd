#pragma once

#include <QLibrary>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <memory>

class QWidget;

namespace vela {

// A web view of an app window: the widget, how to lead it to an address, and where it is.
struct WebAppView
{
    QWidget* widget = nullptr;
    std::function<void(const QUrl&)> navigate;
    std::function<QUrl()> address;
};

// The client's web pages (the banners and the app windows' views) behind an interface of plain
// widgets, so that the program maps the web engine only once the first page is about to show.
// What happens on the pages is reported through the callbacks, which the user of the room sets.
class WebRoom
{
public:
    struct Settings
    {
        // The user's data folder for this program; the accounts' web data lives below it.
        QString dataFolder;
        // Where downloads go.
        QString downloadFolder;
        // The maker's site, whose pages may ask for installs.
        QUrl site;
        QStringList blockedAdHosts;
        // Pages drawn with OpenGL; else in software, without a GL driver in the process.
        bool onGpu = false;
    };

    virtual ~WebRoom() = default;

    // The advert banner: a small web page without scroll bars or context menu.
    virtual QWidget* makeBanner(QWidget* parent, const QUrl& address) = 0;
    // A view for an app window on the account's web profile.
    virtual WebAppView makeAppView(QWidget* parent, const QString& account) = 0;
    // Closes every app view and profile, so that their cookies and storage are written, and calls
    // done once that had its time. The interface goes on meanwhile; done may end the process.
    virtual void closeProfiles(std::function<void()> done) = 0;

    // A page of the maker's site, shown in the window asking, asked for the app called name.
    std::function<void(const QString& name, QWidget* asking)> onInstallRequested;
    // A download was saved; fileName is the file's name in the download folder.
    std::function<void(const QString& fileName)> onDownloadSaved;
    // A page of an app view finished loading (ok: it loaded) at address.
    std::function<void(QWidget* view, bool ok, const QUrl& address)> onPageLoaded;
};

// The web room's library, loaded on the first call of room(). The library lies beside the program
// in the build tree and in every installation; it is never unloaded.
class WebRoomLoader
{
public:
    WebRoomLoader(const QString& programFolder, WebRoom::Settings settings);
    ~WebRoomLoader();

    // The room, loaded now if it was not; nullptr (and a warning logged) when the library cannot
    // load.
    WebRoom* room();
    // The room if it is loaded, without loading it.
    WebRoom* loaded() const { return m_room.get(); }

    // The library's file name and the function it makes its room with.
    static constexpr const char* LibraryName = "vela-web.so";
    static constexpr const char* MakerName = "vela_make_web_room";
    using Maker = WebRoom* (*)(const WebRoom::Settings&);

private:
    QLibrary m_library;
    WebRoom::Settings m_settings;
    std::unique_ptr<WebRoom> m_room;
    bool m_tried = false;
};

} // namespace vela
