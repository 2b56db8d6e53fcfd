#pragma once

#include "kit/FittedPicture.h"

#include <QColor>
#include <QLabel>
#include <QPointer>
#include <QRect>
#include <QTimer>
#include <QUrl>
#include <QWidget>
#include <functional>
#include <memory>

namespace vela {

class Client;
class PictureButton;

// What an app window needs of a web view, which the desktop does not make itself: the shell (or a
// test) hands in the view widget with a way to load an address and to read the one shown.
struct AppBrowser
{
    QWidget* view = nullptr;
    std::function<void(const QUrl&)> navigate;
    std::function<QUrl()> address;
};
using AppBrowserFactory = std::function<AppBrowser(QWidget* parent)>;

// An app window ("appform"): a borderless, rounded window around one web app, with its title, a
// close button, refresh and share commands, the safety notice and a resize grip. Every opening
// makes a new one; closing it destroys the page and frees its renderer. Geometry in twips.
class AppWindow final : public QWidget
{
    Q_OBJECT
public:
    static constexpr int DesignedWidth = 12000;
    static constexpr int DesignedHeight = 9000;
    static constexpr int MinimumHeight = 2000; // the grip never makes it lower…
    static constexpr int MinimumWidth = 8100;  // …or narrower than this
    static constexpr int CornerSize = 13;
    static constexpr QRgb HoverColour = 0x00B2EE; // RGB(0, 178, 238)

    // browserFactory may be empty: the window then keeps a plain area and only remembers the address.
    AppWindow(Client& client, const AppBrowserFactory& browserFactory);

    // The window's rectangle on the screen, in twips.
    QRect geometryTwips() const { return m_twips; }
    void setGeometryTwips(const QRect& twips);

    void Navigate(const QUrl& url);
    // The address of the page now shown (the last one asked for where the view cannot tell).
    QUrl Address() const;
    void SetTitle(const QString& name);

    // Places the controls for the current size.
    void LayOutAppWindow();
    // A new skin: the background from screen 1's picture file (kept when the file cannot be read)
    // and the skin's text colour for the title, the notice and the two commands.
    void ApplySkin();
    // Refresh: the page is fetched anew, with a new marker in its address.
    void Refresh();
    // One tick of the resize timer with the pointer at this screen position in pixels.
    void ResizeTowards(QPoint pointerPixels);

    QWidget* pageView() const { return m_pageView; }
    QLabel* appname() const { return m_appname; }
    FittedPicture* bgimg() const { return m_bgimg; }
    // The screen-sized picture the window's background is scaled from, one for all app windows.
    const QPixmap& backgroundSource() const { return *m_background; }
    PictureButton* closeButton() const { return m_closeButton; }
    QLabel* refreshCommand() const { return m_refreshCommand; }
    QLabel* shareCommand() const { return m_shareCommand; }
    QLabel* safetyNotice() const { return m_safetyNotice; }
    QLabel* cautionIcon() const { return m_cautionIcon; }
    QLabel* gripPicture() const { return m_gripPicture; }
    QLabel* resizeHandle() const { return m_resizeHandle; }
    QTimer& resizeTimer() { return m_resizeTimer; }

signals:
    // The share command: the app's title goes to the share dialog.
    void shareRequested(const QString& title);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

    // The colours the title and the bottom row are drawn in.
    QColor titleColour() const { return m_titleColour; }
    QColor textColour() const { return m_textColour; }

private:
    void takeTextColours();
    void buildBackground();
    void buildPageView(const AppBrowserFactory& browserFactory);
    void buildTitleBar();
    void buildSafetyNotice();
    void buildResizeGrip();
    QLabel* makeLabel(const QString& name, const QString& text);
    void resetLooks();
    QSize screenPixels() const;

    Client& m_client;
    AppBrowser m_browser;
    QUrl m_address;
    QRect m_twips;
    QColor m_textColour;  // the bottom row's
    QColor m_titleColour; // the title's
    // The picture the window shows, shared with the other app windows and held with the label.
    std::shared_ptr<const QPixmap> m_background;
    FittedPicture* m_bgimg;
    QWidget* m_pageView;
    QLabel* m_appname;
    PictureButton* m_closeButton;
    QLabel* m_refreshCommand;
    QLabel* m_shareCommand;
    QLabel* m_safetyNotice;
    QLabel* m_cautionIcon;
    QLabel* m_gripPicture;
    QLabel* m_resizeHandle;
    QTimer m_resizeTimer;
};

} // namespace vela
