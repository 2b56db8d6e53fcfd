#include "ClientApp.h"

#include "Shell.h"
#include "core/Client.h"
#include "core/WebRoom.h"
#include "files/UserRoot.h"
#include "kit/SkinButton.h"
#include "ui/DesignFont.h"
#include "ui/HiddenWindows.h"
#include "ui/MessageDesk.h"
#include "ui/NoticeDialog.h"
#include "ui/Toast.h"

#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QStandardPaths>
#include <QTimer>
#include <utility>

using namespace Qt::StringLiterals;

namespace vela {

namespace {

// Every orderly end of the client goes through here: the web profiles are closed first, so the
// web apps keep what they stored just before, and the process ends once they had their time.
// Without a web page ever shown there is nothing to close.
class ClosingProcess final : public ProcessControl
{
public:
    ClosingProcess(WebRoomLoader& web, ProcessControl& ending) : m_web(web), m_ending(ending) {}
    void exitNow(int code) override
    {
        if (std::exchange(m_closing, true))
            return;
        for (QWidget* window : QApplication::topLevelWidgets())
            window->hide();
        if (WebRoom* room = m_web.loaded())
            room->closeProfiles([this, code] { m_ending.exitNow(code); });
        else
            QTimer::singleShot(0, [this, code] { m_ending.exitNow(code); });
    }

private:
    WebRoomLoader& m_web;
    ProcessControl& m_ending;
    bool m_closing = false;
};

} // namespace

int RunClient(const QString& programFolder, bool webOnGpu)
{
    InstallDesignFonts();
    ReleaseBuffersOfHiddenWindows(*QCoreApplication::instance());
    QString error;
    InstallLocation location;
    std::optional<InstallSettings> settings;
    if (LocateInstallRoot(programFolder, &location, &error))
        settings = LoadSettings(location, &error);
    if (!settings) {
        QMessageBox::critical(nullptr, u"Vela"_s, error);
        return 1;
    }
    const QString& installRoot = location.root;
    StateFiles(installRoot).ensureDefaults();

    ClientConfig config;
    config.installRoot = installRoot;
    config.settings = *settings;
    config.platform = SystemPlatform();
    // No drive "c:" here: the marker lives in the user's home folder under its own name.
    config.markerPath = QDir::home().filePath(u"nubo.txt"_s);
    QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (runtime.isEmpty())
        runtime = QDir::tempPath();
    // Per user even where the runtime folder is shared: the home folder names the user.
    config.instanceLockPath =
        QDir(runtime).filePath(u"vela-client-"_s + QString::number(qHash(QDir::homePath()), 16) + u".lock"_s);

    const ScreenMetrics& screen = *config.platform.screen;
    // Web data of the accounts lives in the user's data folder, never in the install root.
    QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    if (downloads.isEmpty())
        downloads = QDir::homePath();
    WebRoomLoader web(programFolder, {QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation),
                                      downloads, settings->site, settings->blockedAdHosts, webOnGpu});
    ClosingProcess closing(web, *config.platform.process);
    config.platform.process = &closing;
    Client client(std::move(config));
    Shell shell(client);
    // The first banner or app window loads the web room.
    shell.adFactory = [&web](QWidget* parent, const QUrl& address) -> QWidget* {
        WebRoom* room = web.room();
        return room ? room->makeBanner(parent, address) : nullptr;
    };
    shell.setWebRoom([&web] { return web.room(); });
    Toaster toaster(screen);
    MessageDesk messages(screen, *client.platform().browser, installRoot, client.store());
    client.tipSink = [&messages, &client](const QString& text, const QString& link) {
        messages.setTaskbarHeightTwips(client.TaskbarHeight);
        messages.state().currentTipName = client.CurrentTipName;
        messages.state().tipLink = link;
        messages.ShowTip(text);
    };
    NoticeBoard notices(screen, installRoot, [](QPushButton* button) { SkinButton(button); });
    client.setMessageSinks([&toaster](const QString& text) { toaster.ShowToast(text); },
                           [&notices, &client](const NoticeRequest& n) {
                               notices.ShowNotice(
                                   n.title, n.iconKind, n.content, n.action,
                                   [&client](int action) { client.RunNoticeAction(action); }, n.question);
                               client.setNoticeWindow(notices.dialog());
                           });
    shell.Start();
    return QApplication::exec();
}

} // namespace vela
