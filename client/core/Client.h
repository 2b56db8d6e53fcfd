#pragma once

#include "IconGrid.h"
#include "Views.h"
#include "core/IconGrid.h"
#include "datastore/DataStore.h"
#include "files/InstallSettings.h"
#include "files/StateFiles.h"
#include "platform/Platform.h"

#include <QColor>
#include <QLockFile>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>

namespace vela {

class LocalChannel;

// What a client process is given: its install root, settings and platform, and where the
// per-user files outside the install root live (tests point these into temporary folders).
struct ClientConfig
{
    QString installRoot;
    InstallSettings settings;
    Platform platform;
    QString markerPath;       // the start-up marker, nubo.txt in the user's home folder
    QString instanceLockPath; // held while a copy of the client runs for this user
};

// A notice as the client last asked for it (title, icon kind, content, action).
struct NoticeRequest
{
    QString title;
    int iconKind = 0;
    QString content;
    int action = 0;
    bool question = false; // it asks: "取消" beside its button
};

// The client-wide values and services. It knows no window of any area: the areas read and change
// its values and ask it for services, and the shell wires the windows around it. One per process;
// tests build their own.
class Client final : public QObject
{
    Q_OBJECT
public:
    explicit Client(ClientConfig config, QObject* parent = nullptr);
    ~Client() override;

    // The account's state. Each value has a signal, so a window that shows it follows it.
    const QString& currentAccount() const { return m_currentAccount; }
    void setCurrentAccount(const QString& account);
    bool isSignedIn() const { return m_signedIn; }
    void setSignedIn(bool signedIn);
    // V币 and 积分, as decimal text.
    const QString& coinBalance() const { return m_coinBalance; }
    void setCoinBalance(const QString& coins);
    const QString& pointsBalance() const { return m_pointsBalance; }
    void setPointsBalance(const QString& points);
    int currentScreen() const { return m_currentScreen; }
    void setCurrentScreen(int screen);
    // The skin last applied: its text colours as the store gives them (blue × 65536 + green × 256
    // + red): index 1–5 the desktop screens' icon names, SkinNavigationColour the navigation
    // screen's links; 0 (also before any skin) leaves a screen's colours as they are. The first
    // text colour (ziti1) is the app windows' text colour.
    static constexpr int SkinNavigationColour = 6;
    using SkinColourNumbers = std::array<qint32, 7>;
    const SkinColourNumbers& skinColours() const { return m_skinColours; }
    const QColor& skinTextColour() const { return m_skinTextColour; }
    void setSkinColours(const SkinColourNumbers& colours);
    void setSkinTextColour(const QColor& colour);

    // Session values.
    QString AutoLoginFlag = QStringLiteral("0");
    QString RememberPasswordFlag = QStringLiteral("0");
    // The password box holds a stand-in that the start-up filled from this computer's memory: the
    // sign-in proves itself with the computer's token. Any keystroke in the boxes ends it.
    bool PasswordFromMemory = false;
    int LoginHotKey = 2;
    int CurrentView = view::WindowsDesktop;
    QString CurrentTipName = QStringLiteral("none");

    // Desktop values.
    IconGrid Grid;
    int TaskbarHeight = 0;          // twips
    std::array<int, 6> IconCount{}; // per screen 1–5; index 0 unused
    int SelectedIcon = 0;
    // A colour number as a colour; numbers outside 0 … 0xFFFFFF are not colours and read as 0.
    static QColor ColourFromNumber(qint32 number);

    const QString& installRoot() const { return m_config.installRoot; }
    const InstallSettings& settings() const { return m_config.settings; }
    const Platform& platform() const { return m_config.platform; }
    DataStore& store() { return *m_store; }
    const StateFiles& files() const { return m_files; }
    // The channel to the companion program.
    LocalChannel& channel();

    // False when another copy of the client already runs for this user.
    bool AcquireSingleInstance();
    // The service-status check, on the store's worker: done(true) when start-up may go on, or
    // done(false) once the notice that refuses the start is showing. Nothing runs when context is
    // gone by then.
    void CheckServiceStatus(QObject* context, std::function<void(bool ok)> done);

    // The three ways the client ends. Quitting and restarting take the online count down first:
    // the process ends once the store has answered, or after LeaveGraceMs when it does not.
    static constexpr int LeaveGraceMs = 2000;
    void QuitClient(QWidget* closing);
    void RestartClient();
    void EndAtOnce();

    // The start-up marker written when a session starts.
    static QString MarkerText();
    bool WriteMarker() const;
    const QString& markerPath() const { return m_config.markerPath; }
    // The account's local folders and files; a failure is told with a toast.
    void PrepareAccountFiles(const QString& account);

    // Telling the user things. The windows behind them are installed by setMessageSinks.
    void ShowToast(const QString& text);
    void ShowNotice(const QString& title, int iconKind, const QString& content, int action,
                    bool question = false);
    // The tip bar across the top of the screen, with the address a click on it opens.
    void ShowTip(const QString& text, const QString& link);
    const QString& lastTip() const { return m_lastTip; }
    std::function<void(const QString&, const QString&)> tipSink;
    // Runs a notice's action as its button does.
    void RunNoticeAction(int action);
    const NoticeRequest& lastNotice() const { return m_lastNotice; }
    const QString& lastToast() const { return m_lastToast; }
    void setMessageSinks(std::function<void(const QString&)> toast,
                         std::function<void(const NoticeRequest&)> notice);
    void setNoticeWindow(QWidget* window) { m_noticeWindow = window; }

signals:
    // The service refused the start: whatever the start-up showed must go before the notice.
    void startRefused();
    // The client is leaving (quit or restart): its screens go first.
    void leaving();

    void currentAccountChanged(const QString& account);
    void signedInChanged(bool signedIn);
    void coinBalanceChanged(const QString& coins);
    void pointsBalanceChanged(const QString& points);
    void currentScreenChanged(int screen);
    void skinChanged();

private:
    // What quitting and restarting share: screens hidden, the marker removed, the count put right;
    // then, within LeaveGraceMs, finish.
    void leaveSession(std::function<void()> finish);

    QString m_currentAccount;
    bool m_signedIn = false;
    QString m_coinBalance;
    QString m_pointsBalance;
    int m_currentScreen = 1;
    SkinColourNumbers m_skinColours{};
    QColor m_skinTextColour = QColor(255, 255, 255);

    ClientConfig m_config;
    std::unique_ptr<DataStore> m_store;
    StateFiles m_files;
    std::unique_ptr<QLockFile> m_instanceLock;
    std::unique_ptr<LocalChannel> m_channel;
    QPointer<QWidget> m_noticeWindow;
    NoticeRequest m_lastNotice;
    QString m_lastToast;
    QString m_lastTip;
    std::function<void(const QString&)> m_toastSink;
    std::function<void(const NoticeRequest&)> m_noticeSink;
    bool m_leaving = false;
};

} // namespace vela
