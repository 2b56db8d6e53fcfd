#pragma once

#include "kit/FittedPicture.h"

#include <QColor>
#include <QList>
#include <QPixmap>
#include <QRect>
#include <QStringList>
#include <QWidget>
#include <array>
#include <optional>

class QLabel;
class QTimer;

namespace vela {

class AppIcon;
class Client;
class DataStore;
class DownloadBatch;
class PendingAction;
class IconNameLabel;

// One desktop screen ("main" for screen 1, "main2" … "main5"): full screen in the desktop layer,
// with its icon grid. Screen 1 also carries the login panel, whose controls the login puts
// directly on this window.
class ScreenWindow final : public QWidget
{
    Q_OBJECT
public:
    ScreenWindow(Client& client, int number);

    int number() const { return m_number; }

    // The screen's load sequence; screens 2–5 load their apps in it, screen 1 at login.
    void Load();
    // Adds the icons of the account's apps beyond IconCount(n), in their stored order, while the
    // loading animation runs. The store is asked on its worker, so the window keeps painting;
    // appsLoaded tells the end. A failure is reported with a toast and stops the loading; the
    // icons placed so far stay. False when a load is under way already (nothing new starts).
    bool LoadScreenApps();
    bool isLoadingApps() const { return m_loadingApps; }
    // Icons wait to go up (for their logos, or for the icons before them).
    bool isPlacingIcons() const { return !m_placements.isEmpty(); }
    // What the store holds for a screen beyond the icons already shown.
    struct AppsFound
    {
        struct Entry
        {
            int k;
            QString id;
            QString name;
            QString logo; // the logo's address in the catalogue
        };
        bool more = false; // the stored count is beyond the icons shown
        QList<Entry> entries;
        QString failedId;
        bool failed = false;
    };
    // The store's side of a load, on the store's worker: the apps of screen n of the account
    // beyond the first count. A missing [userapp] row, with apps counted, is an error.
    static AppsFound FindApps(DataStore& store, const QString& account, int n, int count);
    // Puts the app called name (id in the catalogue) at icon IconCount(n), which the caller has
    // raised, once its logo is in (fetched from the logo address when missing) and the icons asked
    // for before it are up. CR LF pairs in the name are dropped.
    void PlaceAppIcon(const QString& id, const QString& name, const QString& logo);
    // An installed app goes up as icon IconCount(n), which the caller has raised, and the user is
    // told it was added; refused with a toast past the grid's last slot. True when it goes up.
    bool AddAppToScreen(const QString& id, const QString& name, const QString& logo);
    // The app id of icon i, as the load or the install that put it up found it (empty: unknown).
    QString iconAppId(int i) const;
    // Icon i goes: the later apps move one icon forward, the count goes down by one.
    void RemoveIcon(int i);
    // Compares the icons with the apps the store holds for this screen and, where another
    // computer has changed them, loads the screen again (telling the user notice, when given).
    void SyncWithStore(const QString& notice = {});
    // The action under way on this screen (opening an icon's app, deleting one): one at a time.
    PendingAction* action() const { return m_action; }

    // Controls. Icon i and its name label exist for i = 0 … IconCount(n) within the grid.
    FittedPicture* bgimg() const { return m_bgimg; }
    AppIcon* appicon(int i) const;
    IconNameLabel* appname(int i) const;
    QString iconAppName(int i) const;
    QLabel* appiconbg() const { return m_appiconbg; }
    // The banner "ad", once the client has put one on this screen (a web page); null before.
    QWidget* ad() const;
    QLabel* loadinglabel() const { return m_loadinglabel; }
    QLabel* loadingpic() const { return m_loadingpic; }
    QLabel* loadingtiplabel() const { return m_loadingtiplabel; }
    QTimer* loadingTimer() const { return m_loading; }
    QTimer* loadingTipTimer() const { return m_loadingtip; }
    int loadingFrame() const { return m_loadingFrame; }

    // Timer handlers, also called tick by tick by tests.
    void LoadingTick();
    void LoadingTipTick();
    void StartLoadingAnimation();
    void StopLoadingAnimation();

    void ShowHighlight(int i);
    void HideHighlight();
    // The background's reactions to the mouse.
    void BackgroundMouseMove();
    void BackgroundClick();
    // The first tile ("+更多") waits for a sign-in on screen 1.
    void SetFirstTileVisible(bool visible);

    // Icon i shows another app (deleting shifts the apps forward); the last icon goes away.
    void SetIconApp(int i, const QString& name);
    void RemoveLastIcon();

    // Loads a background picture into bgimg; the built-in one stays when it cannot be read.
    bool SetBackgroundPicture(const QString& path);
    // The skin's colour for every icon name, also for the names of icons added later.
    void SetNameColour(const QColor& colour);
    // The background picture file of screen n, relative to the install root.
    static QString BackgroundPictureFile(int n);
    // Where the login panel's background goes: centred on the screen (twips).
    static QPoint LoginPanelTopLeft(QRect screenTwips, QSize panelTwips);
    static const QStringList& LoadingTips();
    // Shown when the display has no room for even one row of icons.
    static QString GridRefusedText();

signals:
    void iconPressed(int index, Qt::MouseButton button, QPoint globalPixels);
    void iconDoubleClicked(int index);
    // Closes the icon menu (and on screen 1 the login hot-key menu).
    void backgroundClicked();
    // The pointer moved over screen 1's background after the sign-in.
    void backgroundHovered();
    // The screen's load wants the bar shown above it.
    void barShowRequested();
    // A load of the account's apps has ended: false when it failed or the display has no room
    // for a grid.
    void appsLoaded(bool ok);
    // Keys on a screen: PageUp/PageDown ask for the screen before or after this one (step −1 or
    // +1, the first and last wrapping round), Ctrl+1 … Ctrl+5 for screen k; Esc to close the menu
    // or pop-up that is open.
    void screenStepRequested(int step);
    void screenKeyRequested(int k);
    void escapePressed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QRect screenTwips() const;
    AppIcon* makeIcon(int i, const QPixmap& picture, const QString& name);
    void placeIcon(int k, const QString& name);
    void placeApps(const AppsFound& found);
    void queuePlacement(int k, const QString& id, const QString& name, const QString& logo);
    void placeReady();
    void endLoadWhenPlaced(bool ok);
    void finishLoad(bool ok);
    void setIconId(int i, const QString& id);
    QPixmap logoPicture(const QString& name) const;
    QString installFile(const QString& relative) const;
    void placeFirstIcon();
    // Whether icon k fits the grid; tells the user when it does not.
    bool fitsGrid(int k);

    Client& m_client;
    int m_number;
    FittedPicture* m_bgimg = nullptr;
    QList<AppIcon*> m_appicon;
    QList<IconNameLabel*> m_appname;
    QLabel* m_appiconbg = nullptr;
    QTimer* m_loading = nullptr;
    QTimer* m_loadingtip = nullptr;
    QLabel* m_loadinglabel = nullptr;
    QLabel* m_loadingpic = nullptr;
    QLabel* m_loadingtiplabel = nullptr;
    int m_loadingFrame = -1;
    std::array<QPixmap, 9> m_frames;
    bool m_loadingApps = false;
    // The load's result once its answer came; it ends when its icons are up.
    std::optional<bool> m_loadResult;
    // Icons waiting to go up, in order, each with its logo's download (or -1).
    struct Placement
    {
        int k;
        QString id;
        QString name;
        int download;
    };
    QList<Placement> m_placements;
    DownloadBatch* m_downloads = nullptr;
    QStringList m_iconIds; // index = icon
    PendingAction* m_action = nullptr;
    QColor m_nameColour; // invalid: the names' built-in colour
};

} // namespace vela
