/*
 * Runs one desktop screen window. The constructor builds its background, the hover highlight, the
 * loading text, picture and tip, two timers and icon 0. Load places the window just past the right
 * edge of the screen and lays icon 0 on the shared grid, with a different order of steps for
 * screen 1, screen 2 and screens 3–5; screens 2–5 also start loading their apps. The loading timer
 * drives LoadingTick, whose first tick also starts the tip timer. Mouse moves and presses on the
 * background reach BackgroundMouseMove and BackgroundClick through eventFilter. Geometry is set in
 * twips and shared with Client through Grid, TaskbarHeight and the per-screen IconCount.
 */
#include "ScreenWindow.h"

#include "ScreenControls.h"
#include "core/Client.h"
#include "core/PendingAction.h"
#include "ui/DesignFont.h"
#include "ui/DesktopLayer.h"
#include "ui/Picture.h"
#include "ui/TwipsPlacement.h"
#include "values/SkinPictures.h"
#include "values/Twips.h"

#include <QDir>
#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QKeyEvent>
#include <QLabel>
#include <QMovie>
#include <QRandomGenerator>
#include <QTimer>
#include <QWindow>

using namespace Qt::StringLiterals;

namespace vela {

namespace {
constexpr int HighlightSize = 960;
constexpr int LoadingPicSize = 840;
constexpr QSize LoadingLabelSize(900, 600);
constexpr int LoadingTickMs = 40;
constexpr int LoadingTipMs = 3500;

void giveShadow(QLabel* label)
{
    // The effect is parented to the label, so it is deleted along with it.
    auto* shadow = new QGraphicsDropShadowEffect(label);
    shadow->setBlurRadius(6);
    shadow->setOffset(1, 1);
    shadow->setColor(QColor(0, 0, 0, 170));
    label->setGraphicsEffect(shadow);
}
} // namespace

ScreenWindow::ScreenWindow(Client& client, int number)
    : QWidget(nullptr, Qt::FramelessWindowHint), m_client(client), m_number(number)
{
    setObjectName(number == 1 ? u"main"_s : u"main"_s + QString::number(number));
    setAccessibleName(u"桌面"_s + QString::number(number));
    // A click on the screen gives it the keyboard, for the keys that switch screens.
    setFocusPolicy(Qt::ClickFocus);
    m_action = PendingAction::of(this);

    m_bgimg = new FittedPicture(this);
    m_bgimg->setObjectName(u"bgimg"_s);
    m_bgimg->setPicture(StandIn(StandInPicture::Background));
    m_bgimg->setMouseTracking(true);
    // Mouse tracking lets moves arrive without a button down, and the filter routes these moves,
    // and presses, into BackgroundMouseMove and BackgroundClick.
    m_bgimg->installEventFilter(this);

    m_appiconbg = new QLabel(this);
    m_appiconbg->setObjectName(u"appiconbg"_s);
    m_appiconbg->setAlignment(Qt::AlignCenter);
    m_appiconbg->setPixmap(PictureFileOr(installFile(u"res/pic/png/appiconbg.png"_s),
                                         [] { return StandIn(StandInPicture::Highlight); }));
    // The highlight lies behind the icon; the mouse belongs to the icon above it.
    m_appiconbg->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The highlight keeps this size; ShowHighlight only moves it.
    SetTwipsGeometry(m_appiconbg, QRect(0, 0, HighlightSize, HighlightSize));
    m_appiconbg->hide();

    const QFont loadingFont = DesignFont(15);
    m_loadinglabel = new QLabel(u"加载"_s, this);
    m_loadinglabel->setObjectName(u"loadinglabel"_s);
    m_loadinglabel->setFont(loadingFont);
    m_loadinglabel->setStyleSheet(u"color: white;"_s);
    m_loadinglabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    giveShadow(m_loadinglabel);
    SetTwipsGeometry(m_loadinglabel, QRect(QPoint(0, 0), LoadingLabelSize));
    m_loadinglabel->hide();

    m_loadingpic = new QLabel(this);
    m_loadingpic->setObjectName(u"loadingpic"_s);
    m_loadingpic->setAlignment(Qt::AlignCenter);
    SetTwipsGeometry(m_loadingpic, QRect(0, 0, LoadingPicSize, LoadingPicSize));
    m_loadingpic->hide();

    const QFont tipFont = DesignFont(10.5);
    // Starts with the first tip. LoadingTipTick replaces it with a random one and shows it.
    m_loadingtiplabel = new QLabel(LoadingTips().constFirst(), this);
    m_loadingtiplabel->setObjectName(u"loadingtiplabel"_s);
    m_loadingtiplabel->setFont(tipFont);
    m_loadingtiplabel->setStyleSheet(u"color: white;"_s);
    giveShadow(m_loadingtiplabel);
    m_loadingtiplabel->hide();

    m_loading = new QTimer(this);
    m_loading->setObjectName(u"loading"_s);
    m_loading->setInterval(LoadingTickMs);
    // Ticks every 40 ms while the loading animation runs, advancing the ring one frame each time.
    connect(m_loading, &QTimer::timeout, this, &ScreenWindow::LoadingTick);
    m_loadingtip = new QTimer(this);
    m_loadingtip->setObjectName(u"loadingtip"_s);
    m_loadingtip->setInterval(LoadingTipMs);
    connect(m_loadingtip, &QTimer::timeout, this, &ScreenWindow::LoadingTipTick);

    // Icon 0, "+更多", opens the app store; it exists from the start and is placed by the load.
    makeIcon(0,
             PictureFileOr(installFile(u"res/pic/png/appicon_more.png"_s),
                           [] { return StandIn(StandInPicture::MoreIcon); }),
             u"+更多"_s);
}

QString ScreenWindow::installFile(const QString& relative) const
{
    return InstallFile(m_client.installRoot(), relative);
}

QWidget* ScreenWindow::ad() const
{
    return findChild<QWidget*>(u"ad"_s, Qt::FindDirectChildrenOnly);
}

QRect ScreenWindow::screenTwips() const
{
    return m_client.platform().screen->screenTwips();
}

void ScreenWindow::Load()
{
    const QRect screen = screenTwips();
    const int w = screen.width();
    const int h = screen.height();
    // Every load starts its own screen's count afresh and leaves the other screens alone.
    m_client.IconCount[size_t(m_number)] = 0;
    // With −1, the next LoadingTick advances to frame 0.
    m_loadingFrame = -1;

    auto showNavbar = [this] { emit barShowRequested(); };
    auto enterDesktopLayer = [this] { EnterDesktopLayer(this, *m_client.platform().shell); };
    // Captures screen by reference, which holds because the lambda is only called within Load.
    auto computeGrid = [this, &screen] { m_client.Grid = ComputeIconGrid(screen, m_client.TaskbarHeight); };

    // Screen 1 does not call LoadScreenApps here, and its window is set one twip shorter than the
    // screen.
    if (m_number == 1) {
        showNavbar();
        enterDesktopLayer();
        computeGrid();
        placeFirstIcon();
        SetTwipsGeometry(m_bgimg, QRect(0, 0, w, h));
        // Just off the right edge: the screen switching slides it in.
        SetTwipsGeometry(this, QRect(screen.x() + w, screen.y(), w, h - 1));
    } else if (m_number == 2) {
        computeGrid();
        placeFirstIcon();
        LoadScreenApps();
        // Resets the frame after LoadScreenApps, so the next tick starts the ring from frame 0
        // again.
        m_loadingFrame = -1;
        showNavbar();
        enterDesktopLayer();
        SetTwipsGeometry(m_bgimg, QRect(0, 0, w, h));
        SetTwipsGeometry(this, QRect(screen.x() + w, screen.y(), w, h));
    } else {
        showNavbar();
        enterDesktopLayer();
        // Screens 3–5 use the grid of screens 1 and 2; one that was never worked out is worked out
        // here rather than laying icons on a grid of zeros.
        if (m_client.Grid.FirstIconLeft == 0)
            computeGrid();
        placeFirstIcon();
        SetTwipsGeometry(m_bgimg, QRect(0, 0, w, h));
        SetTwipsGeometry(this, QRect(screen.x() + w, screen.y(), w, h));
        // Unlike screen 2, these screens load their apps only after the window has been placed.
        LoadScreenApps();
    }
}

void ScreenWindow::placeFirstIcon()
{
    const IconGrid& g = m_client.Grid;
    // Icon 0 takes the grid's first slot, and its name label is offset from it by the NameLabel
    // constants.
    SetTwipsGeometry(m_appicon[0], QRect(g.FirstIconLeft, g.FirstIconTop, IconSize, IconSize));
    SetTwipsGeometry(m_appname[0], QRect(g.FirstIconLeft + NameLabelDx, g.FirstIconTop + NameLabelDy,
                                         NameLabelWidth, NameLabelHeight));
}

AppIcon* ScreenWindow::makeIcon(int i, const QPixmap& picture, const QString& name)
{
    auto* icon = new AppIcon(i, this);
    icon->setPicture(picture);
    icon->setAccessibleName(name);
    icon->hide();
    connect(icon, &AppIcon::hovered, this, &ScreenWindow::ShowHighlight);
    connect(icon, &AppIcon::pressed, this, &ScreenWindow::iconPressed);
    connect(icon, &AppIcon::doubleClicked, this, &ScreenWindow::iconDoubleClicked);
    auto* label = new IconNameLabel(name, this);
    // An invalid m_nameColour leaves the label at its built-in white.
    label->setTextColour(m_nameColour);
    label->hide();
    label->raise();
    // The lists grow to i + 1. For example, with size 3 and i = 5, entries 3 and 4 are null;
    // appicon and appname return them as null, and SetNameColour skips them.
    if (m_appicon.size() <= i) {
        m_appicon.resize(i + 1);
        m_appname.resize(i + 1);
    }
    m_appicon[i] = icon;
    m_appname[i] = label;
    // Only icon 0 is shown at once; other icons stay hidden until the caller shows them.
    if (i == 0) {
        icon->show();
        label->show();
    }
    return icon;
}

AppIcon* ScreenWindow::appicon(int i) const
{
    // Returns null outside 0 … size−1. Entries inside that range can also be null.
    return i >= 0 && i < m_appicon.size() ? m_appicon[i] : nullptr;
}

IconNameLabel* ScreenWindow::appname(int i) const
{
    return i >= 0 && i < m_appname.size() ? m_appname[i] : nullptr;
}

QString ScreenWindow::iconAppName(int i) const
{
    const IconNameLabel* label = appname(i);
    return label ? label->text() : QString();
}

void ScreenWindow::StartLoadingAnimation()
{
    m_loading->start();
}

void ScreenWindow::StopLoadingAnimation()
{
    m_loading->stop();
    // Stopping hides all three loading controls but leaves m_loadingFrame as it is; Load resets
    // it.
    m_loadingtip->stop();
    m_loadinglabel->hide();
    m_loadingpic->hide();
    m_loadingtiplabel->hide();
}

void ScreenWindow::LoadingTick()
{
    // The tip timer starts on the first tick, so the first random tip shows 3500 ms after the
    // animation begins.
    if (!m_loadingtip->isActive())
        m_loadingtip->start();
    const QRect screen = screenTwips();
    const QRect label = TwipsGeometry(m_loadinglabel);
    // The text's left edge sits at the screen's horizontal centre. The picture ends at that same
    // edge, to its left, and 120 twips higher.
    const int left = screen.width() / 2;
    const int top = screen.height() / 2 - label.height() / 2;
    MoveTwips(m_loadinglabel, {left, top});
    MoveTwips(m_loadingpic, {left - LoadingPicSize, top - 120});
    m_loadingpic->show();
    m_loadinglabel->show();
    m_loadingpic->raise();
    m_loadinglabel->raise();
    // Cycles 0 … 8: frame 8 goes back to 0, and −1 goes to 0.
    m_loadingFrame = m_loadingFrame <= 7 ? m_loadingFrame + 1 : 0;
    // Each frame is loaded from loading_N.png, or drawn, only once and then kept in m_frames. A
    // null result is tried again on a later tick.
    QPixmap& frame = m_frames[size_t(m_loadingFrame)];
    if (frame.isNull())
        frame = PictureFileOr(
            installFile(u"res/pic/png/loading_"_s + QString::number(m_loadingFrame) + u".png"_s),
            [this] { return DrawnLoadingFrame(m_loadingFrame); });
    m_loadingpic->setPixmap(frame);
}

void ScreenWindow::LoadingTipTick()
{
    const QStringList& tips = LoadingTips();
    // Picks an index in [0, size), so the same tip may come twice in a row.
    m_loadingtiplabel->setText(tips[int(QRandomGenerator::global()->bounded(qsizetype(tips.size())))]);
    m_loadingtiplabel->show();
    m_loadingtiplabel->raise();
    // The label is resized to the new text before its size is read, so the twips below fit that
    // text.
    m_loadingtiplabel->adjustSize();
    const QRect label = TwipsGeometry(m_loadinglabel);
    const QSize tip = PixelsToTwips(m_loadingtiplabel->size());
    // The tip is centred on the text's left edge, which is the screen's centre, 50 twips below the
    // text. For example, a left edge of 9600 and a tip 4000 wide give a tip left of 7600.
    SetTwipsGeometry(m_loadingtiplabel,
                     QRect(QPoint(label.left() - tip.width() / 2, label.top() + label.height() + 50), tip));
}

const QStringList& ScreenWindow::LoadingTips()
{
    // Built once, on the first call, as a function-local static.
    static const QStringList tips{
        u"请稍等一会儿，这个过程会持续几秒或几分钟不等"_s,
        u"尽量不要随意清空Vela缓存，否则会造成启动要加载很长时间哦~"_s,
        u"点击上面的导航栏中的其他选项，“发现”屏和“上网”屏都很好玩！"_s,
        u"点击第一个“加更多”图标打开应用商场添加应用。应用商场每天更新好玩的应用哦~"_s,
        u"V号在手，天下无忧！在任何一台电脑上，打开Vela，登录您的V号，您的Vela桌面随叫随来，永久保存！"_s,
        u"遇到应用打不开或打开的是错误页面的情况，点击应用窗口下面的更新按钮，万事大吉！"_s,
    };
    return tips;
}

QString ScreenWindow::GridRefusedText()
{
    return u"屏幕太小，放不下桌面图标！请把屏幕分辨率调高一些。"_s;
}

void ScreenWindow::ShowHighlight(int i)
{
    const AppIcon* icon = appicon(i);
    // An out-of-range index, or a null gap, shows no highlight.
    if (!icon)
        return;
    const QRect r = TwipsGeometry(icon);
    // The highlight's top-left goes 120 twips left of and 80 above the icon's. An icon at (2000,
    // 1500) puts it at (1880, 1420).
    MoveTwips(m_appiconbg, {r.left() - 120, r.top() - 80});
    m_appiconbg->show();
}

void ScreenWindow::HideHighlight()
{
    m_appiconbg->hide();
}

void ScreenWindow::BackgroundMouseMove()
{
    // Before login the panel on screen 1 stays as it is.
    if (m_number == 1 && !m_client.isSignedIn())
        return;
    // On every screen past the check the highlight goes, but only screen 1 goes on to emit
    // backgroundHovered.
    HideHighlight();
    if (m_number != 1)
        return;
    // Whatever of the login panel is still up goes, its animation with it.
    emit backgroundHovered();
}

void ScreenWindow::SetFirstTileVisible(bool visible)
{
    // Icon 0 is made in the constructor, so index 0 exists here.
    m_appicon[0]->setVisible(visible);
    m_appname[0]->setVisible(visible);
}

void ScreenWindow::BackgroundClick()
{
    emit backgroundClicked();
}

void ScreenWindow::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    // The keypad flag is stripped, so the keypad's PageUp, PageDown and digits act like the main
    // keys; Ctrl with keypad 3 still gives mods == Control.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    if (key == Qt::Key_PageUp && mods == Qt::NoModifier)
        emit screenStepRequested(-1);
    else if (key == Qt::Key_PageDown && mods == Qt::NoModifier)
        emit screenStepRequested(1);
    else if (key >= Qt::Key_1 && key <= Qt::Key_5 && mods == Qt::ControlModifier)
        emit screenKeyRequested(key - Qt::Key_0);
    else if (key == Qt::Key_Escape)
        emit escapePressed();
    else
        QWidget::keyPressEvent(event);
}

bool ScreenWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_bgimg) {
        if (event->type() == QEvent::MouseMove)
            BackgroundMouseMove();
        else if (event->type() == QEvent::MouseButtonPress)
            BackgroundClick();
    }
    // Events are never consumed here; the background still receives them.
    return QWidget::eventFilter(watched, event);
}

bool ScreenWindow::SetBackgroundPicture(const QString& path)
{
    return m_bgimg->setPictureFile(path);
}

void ScreenWindow::SetNameColour(const QColor& colour)
{
    m_nameColour = colour;
    // std::as_const keeps the loop from detaching the list. Null gaps are skipped, and icons made
    // later take m_nameColour in makeIcon.
    for (IconNameLabel* label : std::as_const(m_appname))
        if (label)
            label->setTextColour(colour);
}

QString ScreenWindow::BackgroundPictureFile(int n)
{
    return skin::ScreenBackgroundFile(n);
}

QPoint ScreenWindow::LoginPanelTopLeft(QRect screenTwips, QSize panelTwips)
{
    // Centres with integer division, relative to the screen's own origin rather than screen.x(). A
    // screen 19200 wide with a panel 6000 wide gives 6600.
    return {screenTwips.width() / 2 - panelTwips.width() / 2,
            screenTwips.height() / 2 - panelTwips.height() / 2};
}

} // namespace vela
