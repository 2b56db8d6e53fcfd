/*
 * A frameless app window that holds a web page view, or a plain widget when no browser is made.
 * Above the view sits a title row; below it, a row with the safety notice, the refresh and share
 * commands, and a resize grip. The constructor builds each part, then setGeometryTwips stores the
 * twips rectangle in m_twips and LayOutAppWindow places every part from it, so each move or resize
 * goes through that method. Text colours are chosen to read on a background picture shared among
 * windows. The event filter turns presses on the background or title into drags, hovers into
 * command colours, and a press on the grip into a timer-driven resize.
 */
#include "AppWindow.h"

#include "AppOpening.h"
#include "core/Client.h"
#include "kit/DragWindow.h"
#include "platform/Platform.h"
#include "ui/DesignFont.h"
#include "ui/Picture.h"
#include "ui/PictureButton.h"
#include "ui/TwipsPlacement.h"
#include "ui/WindowShape.h"
#include "values/SkinPictures.h"
#include "values/Twips.h"

#include <QCursor>
#include <QDateTime>
#include <QFileInfo>
#include <QMouseEvent>
#include <QRandomGenerator>

using namespace Qt::StringLiterals;

namespace vela {

namespace {
constexpr int ViewLeft = 120;
constexpr int ViewTop = 360;
constexpr int CommandWidth = 420;
constexpr int CommandHeight = 375;
constexpr int GripPicture = 180; // 12 pixels
constexpr int GripHandle = 225;
constexpr int CautionSize = 240; // 16 pixels
constexpr int TitleStrip = 360;  // the title's row above the page, and the bottom row's height
constexpr int NoticeLeft = 480;

QString SafetyNotice()
{
    return u"安全提示：请勿在任何应用中输入您的V号信息！"_s;
}

QString colourSheet(const QColor& c)
{
    return u"color: %1; background: transparent;"_s.arg(c.name());
}

// Every app window scales its background from the same screen-sized picture: it is read once and
// held while a window holds it, and read again once the file has changed (a new skin).
std::shared_ptr<const QPixmap> SharedScreenPicture(const QString& path, QSize pixels)
{
    // Only a weak pointer is cached, so the picture is freed once the last window lets go of it
    // and is read again by the next caller.
    static std::weak_ptr<const QPixmap> held;
    static QString heldKey;
    const QFileInfo file(path);
    // The key joins the path, modification time, byte size and target pixel size, so a changed
    // file or a different screen size never reuses the held picture.
    const QString key = path + u'|' + QString::number(file.lastModified().toMSecsSinceEpoch()) + u'|' +
                        QString::number(file.size()) + u'|' + QString::number(pixels.width()) + u'x' +
                        QString::number(pixels.height());
    if (std::shared_ptr<const QPixmap> picture = held.lock(); picture && key == heldKey)
        return picture;
    auto picture = std::make_shared<const QPixmap>(PictureFromFileAt(path, pixels));
    // A file that cannot be read yields null and leaves the held picture untouched; callers then
    // keep or substitute their own.
    if (picture->isNull())
        return nullptr;
    held = picture;
    heldKey = key;
    return picture;
}

} // namespace

AppWindow::AppWindow(Client& client, const AppBrowserFactory& browserFactory)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint), m_client(client),
      m_textColour(client.skinTextColour())
{
    setObjectName(u"appform"_s);
    setAttribute(Qt::WA_DeleteOnClose);
    setAccessibleName(u"应用窗口"_s);
    buildBackground();
    buildPageView(browserFactory);
    buildTitleBar();
    buildSafetyNotice();
    buildResizeGrip();
    // The load: the designed size, centred on the display; the rounded outline follows the size
    // and comes back at every activation.
    const QRect screen = m_client.platform().screen->screenTwips();
    setGeometryTwips(QRect(screen.x() + screen.width() / 2 - DesignedWidth / 2,
                           screen.y() + screen.height() / 2 - DesignedHeight / 2, DesignedWidth,
                           DesignedHeight));
    KeepRoundedCorners(this, CornerSize, CornerSize);
    takeTextColours();
}

void AppWindow::buildBackground()
{
    const QString root = m_client.installRoot();
    // The grip resizes the window, so the picture is kept to scale from beside the one shown; the
    // window is never larger than the screen, so neither is the picture kept.
    m_bgimg = new FittedPicture(this, FittedPicture::Sizing::Resizable);
    m_bgimg->setObjectName(u"bgimg"_s);
    m_background = SharedScreenPicture(InstallFile(root, skin::ScreenBackgroundFile(1)), screenPixels());
    // With no picture, a 64×64 plain colour is used, so m_background is never null afterwards;
    // takeTextColours dereferences it.
    if (!m_background) {
        QPixmap plain(64, 64);
        plain.fill(QColor(0x2b, 0x4a, 0x6f));
        m_background = std::make_shared<const QPixmap>(plain);
    }
    m_bgimg->setPicture(*m_background);
    m_bgimg->setMouseTracking(true);
    // Through the filter, a left press on the background drags the window and pointer movement
    // resets the hover looks.
    m_bgimg->installEventFilter(this);
}

void AppWindow::buildPageView(const AppBrowserFactory& browserFactory)
{
    // An empty factory, or one that returns no view, leaves a filled plain widget in the page's
    // place, so layout and the filter always have a widget.
    if (browserFactory)
        m_browser = browserFactory(this);
    if (m_browser.view) {
        m_browser.view->setParent(this);
        m_pageView = m_browser.view;
    } else {
        m_pageView = new QWidget(this);
        m_pageView->setAutoFillBackground(true);
    }
    m_pageView->setObjectName(u"pageView"_s);
    m_pageView->installEventFilter(this);
}

void AppWindow::buildTitleBar()
{
    const QString root = m_client.installRoot();
    m_appname = makeLabel(u"appname"_s, u"V+应用"_s);
    m_appname->setFont(DesignFont(10.5, true));
    m_appname->installEventFilter(this);
    SetTwipsGeometry(m_appname, QRect(240, 45, 6000, 300));

    m_closeButton = new PictureButton(root, u"close"_s, this);
    m_closeButton->setObjectName(u"closeButton"_s);
    m_closeButton->setAccessibleName(u"关闭"_s);
    // The button keeps its own pixel size; LayOutAppWindow later moves only its left edge.
    SetTwipsGeometry(m_closeButton, QRect(0, 0, PixelsToTwips(m_closeButton->width()),
                                          PixelsToTwips(m_closeButton->height())));
    connect(m_closeButton, &PictureButton::clicked, this, &QWidget::close);

    m_refreshCommand = makeLabel(u"refreshCommand"_s, u"刷新"_s);
    m_shareCommand = makeLabel(u"shareCommand"_s, u"分享"_s);
    for (QLabel* command : {m_refreshCommand, m_shareCommand}) {
        command->setAlignment(Qt::AlignCenter);
        command->setCursor(Qt::PointingHandCursor);
        command->setMouseTracking(true);
        command->installEventFilter(this);
        SetTwipsGeometry(command, QRect(0, 0, CommandWidth, CommandHeight));
    }
    m_refreshCommand->setCursor(Qt::ArrowCursor);
}

void AppWindow::buildSafetyNotice()
{
    const QString root = m_client.installRoot();
    m_safetyNotice = makeLabel(u"safetyNotice"_s, SafetyNotice());
    m_safetyNotice->setToolTip(SafetyNotice());
    m_cautionIcon = new QLabel(this);
    m_cautionIcon->setObjectName(u"cautionIcon"_s);
    m_cautionIcon->setAlignment(Qt::AlignCenter);
    m_cautionIcon->setPixmap(InstalledPicture(root, u"caution_small.png"_s));
}

void AppWindow::buildResizeGrip()
{
    const QString root = m_client.installRoot();
    m_gripPicture = new QLabel(this);
    m_gripPicture->setObjectName(u"gripPicture"_s);
    m_gripPicture->setPixmap(InstalledPicture(root, u"rightdowncorner.png"_s));
    SetTwipsGeometry(m_gripPicture, QRect(0, 0, GripPicture, GripPicture));
    m_resizeHandle = new QLabel(this);
    m_resizeHandle->setObjectName(u"resizeHandle"_s);
    m_resizeHandle->setAccessibleName(u"调整大小"_s);
    m_resizeHandle->setCursor(Qt::SizeFDiagCursor);
    m_resizeHandle->installEventFilter(this);
    SetTwipsGeometry(m_resizeHandle, QRect(0, 0, GripHandle, GripHandle));

    m_resizeTimer.setObjectName(u"resizeTimer"_s);
    m_resizeTimer.setParent(this);
    m_resizeTimer.setInterval(AnimationTickMs);
    // While the grip is held, the timer polls the global pointer every tick, so the resize keeps
    // going even after the pointer leaves the small handle.
    connect(&m_resizeTimer, &QTimer::timeout, this, [this] { ResizeTowards(QCursor::pos()); });
}

QLabel* AppWindow::makeLabel(const QString& name, const QString& text)
{
    auto* label = new QLabel(text, this);
    label->setObjectName(name);
    label->setAccessibleName(text);
    label->setFont(DesignFont(9));
    label->setStyleSheet(colourSheet(m_textColour));
    return label;
}

void AppWindow::setGeometryTwips(const QRect& twips)
{
    m_twips = twips;
    // m_twips is set first because LayOutAppWindow reads the size from it rather than from the
    // widget.
    setGeometry(TwipsToPixels(twips));
    LayOutAppWindow();
}

void AppWindow::LayOutAppWindow()
{
    const int W = m_twips.width();
    const int H = m_twips.height();
    // The outline is redone at every layout because its shape depends on the size.
    RoundWindowCorners(this, CornerSize, CornerSize);
    QRect close = TwipsGeometry(m_closeButton);
    // The button's right edge stays 120 twips inside the window's. Example: with W 9000 and a
    // button 300 wide, the left edge is 8580.
    close.moveLeft(W - close.width() - 120);
    SetTwipsGeometry(m_closeButton, close);
    // The view keeps 120 twips at each side and gives up 840 in height: 360 above for the title
    // row and 480 below, so it ends at H−480.
    SetTwipsGeometry(m_pageView, QRect(ViewLeft, ViewTop, W - 240, H - 840));
    const int commandTop = H - CommandHeight;
    // Refresh runs from W−1305 to W−885 and share from W−705 to W−285, leaving a 180-twip gap;
    // both sit on the window's bottom edge.
    SetTwipsGeometry(m_refreshCommand, QRect(W - 1305, commandTop, CommandWidth, CommandHeight));
    SetTwipsGeometry(m_shareCommand, QRect(W - 705, commandTop, CommandWidth, CommandHeight));
    SetTwipsGeometry(m_gripPicture,
                     QRect(W - GripPicture - 50, H - GripPicture - 50, GripPicture, GripPicture));
    // Picture and handle share a bottom-right corner 50 twips inside the window's; the larger
    // handle covers the picture.
    SetTwipsGeometry(m_resizeHandle, QRect(W - GripHandle - 50, H - GripHandle - 50, GripHandle, GripHandle));
    // The notice spans from 480 to where refresh starts; max keeps the width at 0 when W is under
    // 1785.
    const QRect notice(NoticeLeft, commandTop, std::max(0, W - 1305 - NoticeLeft), CommandHeight);
    SetTwipsGeometry(m_safetyNotice, notice);
    // A narrow app keeps as much of the notice as fits; the whole of it stays its tooltip.
    m_safetyNotice->setText(m_safetyNotice->fontMetrics().elidedText(SafetyNotice(), Qt::ElideRight,
                                                                     TwipsToPixels(notice.width())));
    SetTwipsGeometry(m_cautionIcon, QRect(180, commandTop, CautionSize, CommandHeight));
    SetTwipsGeometry(m_bgimg, QRect(0, 0, W, H));
    // The background goes behind every part, and the handle goes above the grip picture so its
    // presses reach the filter.
    m_bgimg->lower();
    m_resizeHandle->raise();
}

void AppWindow::Navigate(const QUrl& url)
{
    // The address is kept so Address still has one when the browser reports none or there is no
    // browser.
    m_address = url;
    if (m_browser.navigate)
        m_browser.navigate(url);
}

QUrl AppWindow::Address() const
{
    if (m_browser.address) {
        // The browser's address comes first, so a refresh after the user followed links reloads
        // the page now shown.
        const QUrl shown = m_browser.address();
        if (!shown.isEmpty())
            return shown;
    }
    return m_address;
}

void AppWindow::SetTitle(const QString& name)
{
    m_appname->setText(name);
    m_appname->setAccessibleName(name);
    setWindowTitle(name);
}

void AppWindow::Refresh()
{
    const QUrl shown = Address();
    if (shown.isEmpty())
        return;
    // A random value in [0, 1), written with 7 significant digits (for example 0.4137256), makes
    // each refreshed address differ from the shown one.
    const float r = float(QRandomGenerator::global()->generateDouble());
    Navigate(RefreshedAddress(shown, QString::number(r, 'g', 7)));
}

void AppWindow::ResizeTowards(QPoint pointerPixels)
{
    QRect t = m_twips;
    // The bottom-right corner follows the pointer. Example: top 1500 and pointer at 300 px (4500
    // twips) give height 3000. A size not above its minimum keeps the last value.
    const int height = PixelsToTwips(pointerPixels.y()) - t.top();
    const int width = PixelsToTwips(pointerPixels.x()) - t.left();
    if (height > MinimumHeight)
        t.setHeight(height);
    if (width > MinimumWidth)
        t.setWidth(width);
    setGeometryTwips(t);
}

QSize AppWindow::screenPixels() const
{
    // The screen's pixel size is both the size the shared picture is scaled to and part of its
    // cache key.
    return TwipsToPixels(m_client.platform().screen->screenTwips()).size();
}

void AppWindow::ApplySkin()
{
    std::shared_ptr<const QPixmap> picture = SharedScreenPicture(
        InstallFile(m_client.installRoot(), skin::ScreenBackgroundFile(1)), screenPixels());
    // A skin picture that fails to load keeps the current background, but the colours are still
    // recomputed against it.
    if (picture) {
        m_background = std::move(picture);
        m_bgimg->setPicture(*m_background);
    }
    takeTextColours();
}

void AppWindow::takeTextColours()
{
    // The skin's colour, where it reads on the picture under the title and under the bottom row;
    // black or white where it would not (the picture installed may be a skin applied in an earlier
    // run, whose colour this run does not know).
    const QPixmap& picture = *m_background;
    // The height is at least 1, so the division is defined. Example: H 6000 gives 0.06, so the top
    // and bottom 6% of the picture are sampled as fractions of its size.
    const double h = std::max(1, geometryTwips().height());
    const double strip = std::min(1.0, TitleStrip / h);
    m_titleColour = ReadableOn(picture, QRectF(0, 0, 1, strip), m_client.skinTextColour());
    m_textColour = ReadableOn(picture, QRectF(0, 1 - strip, 1, strip), m_client.skinTextColour());
    m_appname->setStyleSheet(colourSheet(m_titleColour));
    for (QLabel* label : {m_safetyNotice, m_refreshCommand, m_shareCommand})
        label->setStyleSheet(colourSheet(m_textColour));
}

void AppWindow::resetLooks()
{
    // Moving over the background or title puts the close button and both commands back to their
    // resting looks.
    m_closeButton->showLook(PictureButton::Look::Normal);
    m_refreshCommand->setStyleSheet(colourSheet(m_textColour));
    m_shareCommand->setStyleSheet(colourSheet(m_textColour));
}

void AppWindow::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        DragWindow(this);
    QWidget::mousePressEvent(event);
}

bool AppWindow::eventFilter(QObject* watched, QEvent* event)
{
    const auto type = event->type();
    const bool press =
        type == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton;
    // Presses on the background and title start a drag and are consumed, so those widgets never
    // see them.
    if (watched == m_bgimg || watched == m_appname) {
        if (type == QEvent::MouseMove || type == QEvent::Enter)
            resetLooks();
        if (press) {
            DragWindow(this);
            return true;
        }
    } else if (watched == m_pageView) {
        // Entering or focusing the page resets only the close button's look.
        if (type == QEvent::FocusIn || type == QEvent::Enter)
            m_closeButton->showLook(PictureButton::Look::Normal);
    } else if (watched == m_refreshCommand || watched == m_shareCommand) {
        auto* label = static_cast<QLabel*>(watched);
        if (type == QEvent::Enter || type == QEvent::MouseMove)
            label->setStyleSheet(colourSheet(QColor(HoverColour)));
        // The command acts only when the left-button release is still inside the label, so
        // pressing and then sliding off cancels it.
        if (type == QEvent::MouseButtonRelease &&
            static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton &&
            label->rect().contains(static_cast<QMouseEvent*>(event)->position().toPoint())) {
            if (watched == m_refreshCommand)
                Refresh();
            else
                emit shareRequested(m_appname->text());
        }
    } else if (watched == m_resizeHandle) {
        // A left press on the handle starts polling and any release stops it; neither event is
        // consumed.
        if (press)
            m_resizeTimer.start();
        else if (type == QEvent::MouseButtonRelease)
            m_resizeTimer.stop();
    }
    // Every event not consumed above goes on to the normal handling.
    return QWidget::eventFilter(watched, event);
}

} // namespace vela
