/*
 * Runs the bar at the top of the screen: a frameless, always-on-top tool window that is never
 * activated and stays centred horizontally. Each control is a label whose events the bar filters.
 * Hovering changes its looks, and a left release emits the request that belongs to it. Moves and
 * presses over the bare background instead reset the looks, drag the window, or quit on a double
 * click. Two timers ease the width toward the expanded or collapsed size. Each tick resizes the
 * bar, rounds its corners and centres it again. A third timer opens the user pop-up one second
 * after the pointer reaches the avatar's halo.
 */
#include "NavBar.h"

#include "core/Client.h"
#include "kit/DragWindow.h"
#include "ui/DesignFont.h"
#include "ui/DesktopLayer.h"
#include "ui/Picture.h"
#include "ui/TwipsLayout.h"
#include "ui/TwipsPlacement.h"
#include "ui/WindowShape.h"
#include "values/Twips.h"

#include <QDir>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QToolTip>

using namespace Qt::StringLiterals;

namespace vela {

Q_LOGGING_CATEGORY(lcNavbar, "vela.navbar", QtInfoMsg)

namespace {

const QColor White(255, 255, 255);
const QColor Gold(226, 196, 114);
// These are the lefts the expansion brings skinIcon, pointsIcon, avatar and userlogolight to, in
// that order. The order is the same as the pictures array in onExpandTick.
constexpr std::array<int, 4> ExpandedLefts{4560, 5040, 5620, 5575};

// The bar's controls as made, the bar collapsed. The screen buttons and their digits show once
// signed in, when the expanding bar has moved the pictures after them out of their way; the
// discovery and navigation labels share a place, and the halo lies round the avatar.
constexpr std::array<TwipsPlace, 19> Layout{{
    {u"windowsIcon", {120, 120, 390, 390}},    {u"separator", {480, 45, 300, 510}},
    {u"desktopLabel", {840, 90, 600, 375}}, // wider than designed, which cuts the "a" of "Vela"
    {u"discoveryLabel", {1440, 90, 615, 375}}, {u"navigationLabel", {1440, 90, 615, 375}},
    {u"screenButton1", {3960, 120, 375, 375}}, {u"screenDigit1", {4095, 150, 135, 255}},
    {u"screenButton2", {3585, 120, 375, 375}}, {u"screenDigit2", {3720, 150, 135, 255}},
    {u"screenButton3", {3195, 120, 375, 375}}, {u"screenDigit3", {3330, 150, 135, 255}},
    {u"screenButton4", {2820, 120, 375, 375}}, {u"screenDigit4", {2955, 150, 135, 255}},
    {u"screenButton5", {2400, 120, 375, 375}}, {u"screenDigit5", {2520, 150, 135, 255}},
    {u"skinIcon", {2400, 120, 345, 345}},      {u"pointsIcon", {2880, 120, 345, 345}},
    {u"avatar", {3480, 90, 450, 450}},         {u"userlogolight", {3420, 30, 540, 570}},
}};

} // namespace

NavBar::NavBar(Client& client)
    : QWidget(nullptr,
              Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool | Qt::WindowDoesNotAcceptFocus),
      m_client(client)
{
    setObjectName(u"navbar"_s);
    EnterTopLayer(this);
    // The bar is never the active window, so a window manager never hands it the keyboard when
    // another window goes (xfwm4 did, and then kept a newly shown window from taking it); its
    // captions' tips show on hover all the same.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_AlwaysShowToolTips);
    setAccessibleName(u"导航栏"_s);
    // Mouse tracking lets moves without a button reach mouseMoveEvent, which resets the hover
    // looks.
    setMouseTracking(true);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(87, 148, 215));
    setPalette(p);

    windowsIcon = picture(u"windowsIcon"_s, u"windowsicon_normal.png"_s, u"显示桌面"_s);
    separator = picture(u"separator"_s, u"line.png"_s, QString());
    desktopLabel = text(u"desktopLabel"_s, u"Vela"_s, 14.25, QColor(232, 182, 79));
    discoveryLabel = text(u"discoveryLabel"_s, u"发现"_s, 14.25, White);
    discoveryLabel->hide();
    navigationLabel = text(u"navigationLabel"_s, u"导航"_s, 14.25, White);
    // The screen buttons and digits are indexed 1 … 5. Both stay hidden until OnSignedIn.
    for (int k = 1; k <= 5; ++k) {
        screenButtons[size_t(k)] = picture(u"screenButton"_s + QString::number(k), u"zhuomian_normal.png"_s,
                                           u"桌面 "_s + QString::number(k));
        screenButtons[size_t(k)]->hide();
        screenDigits[size_t(k)] =
            text(u"screenDigit"_s + QString::number(k), QString::number(k), 9, QColor(64, 64, 64));
        screenDigits[size_t(k)]->hide();
    }
    skinIcon = picture(u"skinIcon"_s, u"huanfulogo.png"_s, u"换肤"_s);
    // The picture is named "换肤", while its tip reads differently.
    skinIcon->setToolTip(u"添加更多有趣应用"_s);
    pointsIcon = picture(u"pointsIcon"_s, u"marketlogo.png"_s, u"积分中心"_s);
    // The avatar has no picture until sign-in sets one.
    avatar = picture(u"avatar"_s, QString(), u"头像"_s);
    userlogolight = picture(u"userlogolight"_s, u"userlogolight.png"_s, u"用户信息"_s);
    // The halo shows only while the avatar is hovered.
    userlogolight->hide();
    // Every name in Layout is the object name given to one control above.
    PlaceControls(this, Layout);

    collapseTimer.setObjectName(u"collapseTimer"_s);
    expandTimer.setObjectName(u"expandTimer"_s);
    userPopupDelay.setObjectName(u"userPopupDelay"_s);
    // Both animations tick at the same rate. Each tick stops the other timer, so only one of them
    // moves the bar.
    collapseTimer.setInterval(AnimationTickMs);
    expandTimer.setInterval(AnimationTickMs);
    // The pointer has to reach the halo one second before the pop-up is asked for.
    userPopupDelay.setInterval(1000);
    connect(&collapseTimer, &QTimer::timeout, this, &NavBar::onCollapseTick);
    connect(&expandTimer, &QTimer::timeout, this, &NavBar::onExpandTick);
    connect(&userPopupDelay, &QTimer::timeout, this, &NavBar::OpenUserPopup);
    // This gives the new window its starting width and places it centred.
    applyWidth();
}

QLabel* NavBar::picture(const QString& name, const QString& file, const QString& accessible)
{
    auto* l = new QLabel(this);
    l->setObjectName(name);
    l->setAccessibleName(accessible);
    l->setScaledContents(true);
    // Tracking and the filter let the bar see moves over the picture with no button held.
    l->setMouseTracking(true);
    // An empty file name leaves the label without a picture, as the avatar is before sign-in.
    if (!file.isEmpty())
        l->setPixmap(InstalledPicture(m_client.installRoot(), file));
    l->installEventFilter(this);
    return l;
}

QLabel* NavBar::text(const QString& name, const QString& caption, double points, QColor colour)
{
    auto* l = new QLabel(caption, this);
    l->setObjectName(name);
    l->setFont(DesignFont(points, true));
    l->setMouseTracking(true);
    l->setCursor(Qt::PointingHandCursor);
    setLabelColour(l, colour);
    l->installEventFilter(this);
    return l;
}

void NavBar::setLabelColour(QLabel* label, QColor colour)
{
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, colour);
    label->setPalette(p);
}

void NavBar::Load()
{
    SetWindowAlpha(this, 222);
    PlaceCentred();
}

void NavBar::Refuse()
{
    m_refused = true;
}

void NavBar::OnSignedIn()
{
    // The banner's web view may have come up over the bar.
    if (!isHidden())
        raise();
    // The expansion moves the skin, points and avatar pictures to the right, making room for the
    // five screen buttons shown below.
    ExpandBar();
    avatar->setPixmap(QPixmap(QDir(m_client.installRoot()).filePath(u"res/pic/jpg/userlogo_normal.jpg"_s)));
    ResizeTwips(avatar, {450, 450});
    // This clears the "请登录Vela！" tip that OpenUserPopup sets when no one is signed in.
    userlogolight->setToolTip(QString());
    for (int k = 1; k <= 5; ++k) {
        screenButtons[size_t(k)]->show();
        screenDigits[size_t(k)]->show();
        // Each digit is raised so it is drawn over the button picture it lies on.
        screenDigits[size_t(k)]->raise();
    }
}

void NavBar::ExpandBar()
{
    expandTimer.start();
}
void NavBar::CollapseBar()
{
    collapseTimer.start();
}

void NavBar::onExpandTick()
{
    // Any collapse under way stops, so the two animations never fight over m_width.
    collapseTimer.stop();
    // Each tick closes one fifteenth of the remaining gap. A picture 2160 twips short of its
    // target, such as skinIcon going from 2400 to 4560, moves 144 on the first tick.
    m_width += (ExpandedWidth - m_width) / 15;
    const std::array<QLabel*, 4> pictures{skinIcon, pointsIcon, avatar, userlogolight};
    for (size_t i = 0; i < 4; ++i)
        m_pictureLefts[i] += (ExpandedLefts[i] - m_pictureLefts[i]) / 15;
    // A fifteenth of the gap never reaches the target, so at 6290 the width and all four lefts
    // snap to their final values.
    if (m_width >= 6290) {
        expandTimer.stop();
        qCDebug(lcNavbar) << "bar expanded";
        m_width = ExpandedWidth;
        for (size_t i = 0; i < 4; ++i)
            m_pictureLefts[i] = ExpandedLefts[i];
    }
    for (size_t i = 0; i < 4; ++i)
        MoveTwips(pictures[i], {int(m_pictureLefts[i]), TwipsGeometry(pictures[i]).y()});
    applyWidth();
}

void NavBar::onCollapseTick()
{
    expandTimer.stop();
    m_width -= (m_width - CollapsedWidth) / 15;
    // The same easing is used as in onExpandTick. Here the width snaps to CollapsedWidth once it
    // falls to 2310 or below.
    if (m_width <= 2310) {
        m_width = CollapsedWidth;
        collapseTimer.stop();
    }
    applyWidth();
}

void NavBar::applyWidth()
{
    resize(TwipsToPixels(int(m_width)), TwipsToPixels(BarHeight));
    // The corners are rounded again at each new size.
    RoundWindowCorners(this, 15, 15);
    // A new width moves the centre, so the bar is placed again on every tick.
    PlaceCentred();
}

void NavBar::PlaceCentred()
{
    const QRect screen = m_client.platform().screen->screenTwips();
    // On a screen 28800 twips wide at x = 0, a bar 6300 wide starts at (28800 − 6300) / 2 = 11250.
    move(TwipsToPixels(screen.x() + (screen.width() - int(m_width)) / 2), TwipsToPixels(screen.y() + BarTop));
}

void NavBar::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        RoundWindowCorners(this, 15, 15);
    QWidget::changeEvent(event);
}

void NavBar::SetLabelsWhite(bool desktop, bool discovery, bool navigation)
{
    // Only the labels that are flagged turn white. The others keep their colour.
    if (desktop)
        setLabelColour(desktopLabel, White);
    if (discovery)
        setLabelColour(discoveryLabel, White);
    if (navigation)
        setLabelColour(navigationLabel, White);
}

void NavBar::ShowWindowsIconLook(int look)
{
    static const QString files[] = {u"windowsicon_normal.png"_s, u"windowsicon_mousemove.png"_s,
                                    u"windowsicon_mousedown.png"_s};
    // Look 0 is the normal picture, 1 the hovered one and 2 the pressed one. A look out of range
    // shows the nearest end.
    windowsIcon->setPixmap(InstalledPicture(m_client.installRoot(), files[std::clamp(look, 0, 2)]));
    // The property keeps the look as asked, before clamping.
    windowsIcon->setProperty("look", look);
}

void NavBar::ShowScreenButtonLit(int k)
{
    for (int i = 1; i <= 5; ++i) {
        // Only button k is lit, so k = 0, as ResetHover passes, lights none.
        screenButtons[size_t(i)]->setPixmap(InstalledPicture(
            m_client.installRoot(), i == k ? u"zhuomian_mousemove.png"_s : u"zhuomian_normal.png"_s));
        screenButtons[size_t(i)]->setProperty("lit", i == k);
    }
}

void NavBar::ResetHover()
{
    // The label of the current view keeps its colour, and the other labels turn white. On the
    // Windows desktop all three are reset and the icon keeps its pressed look.
    switch (m_client.CurrentView) {
    case view::WindowsDesktop:
        setLabelColour(desktopLabel, White);
        setLabelColour(discoveryLabel, White);
        setLabelColour(navigationLabel, White);
        ShowWindowsIconLook(2);
        break;
    case view::Desktop:
        setLabelColour(discoveryLabel, White);
        setLabelColour(navigationLabel, White);
        ShowWindowsIconLook(0);
        break;
    case view::Discovery:
        setLabelColour(desktopLabel, White);
        setLabelColour(navigationLabel, White);
        ShowWindowsIconLook(0);
        break;
    default:
        setLabelColour(desktopLabel, White);
        setLabelColour(discoveryLabel, White);
        ShowWindowsIconLook(0);
        break;
    }
    userlogolight->hide();
    ShowScreenButtonLit(0);
    // Stopping the delay here means leaving the halo before the second is up opens nothing.
    userPopupDelay.stop();
}

void NavBar::OpenUserPopup()
{
    // Signed in, the pop-up is asked for. Otherwise the tip asking the user to sign in is shown at
    // once at the halo's centre, if the halo is visible.
    if (m_client.isSignedIn()) {
        userlogolight->setToolTip(QString());
        // Stopped first: the pop-up is made anew by whoever answers, and one opening is enough.
        userPopupDelay.stop();
        emit userPopupRequested();
    } else {
        userlogolight->setToolTip(u"请登录Vela！"_s);
        if (userlogolight->isVisible())
            QToolTip::showText(userlogolight->mapToGlobal(userlogolight->rect().center()),
                               userlogolight->toolTip(), userlogolight);
    }
    // The delay stops on both branches. Another move over the halo starts it again.
    userPopupDelay.stop();
}

bool NavBar::eventFilter(QObject* watched, QEvent* event)
{
    // Enter changes the looks as a move does, so the looks change even before the first move
    // inside a control.
    if (event->type() == QEvent::MouseMove || event->type() == QEvent::Enter) {
        if (watched == desktopLabel || watched == discoveryLabel || watched == navigationLabel) {
            setLabelColour(static_cast<QLabel*>(watched), Gold);
        } else if (watched == windowsIcon) {
            ShowWindowsIconLook(1);
        } else if (watched == avatar) {
            // The halo is raised because it is larger than the avatar and lies round it.
            userlogolight->show();
            userlogolight->raise();
        } else if (watched == userlogolight) {
            // Moves over the halo do not restart a running delay, so the second counts from the
            // first move.
            if (!userPopupDelay.isActive())
                userPopupDelay.start();
        } else {
            for (int k = 1; k <= 5; ++k)
                if (watched == screenButtons[size_t(k)] || watched == screenDigits[size_t(k)])
                    ShowScreenButtonLit(k);
        }
        // A move over an element must not reach the background, which would reset it all.
        if (event->type() == QEvent::MouseMove)
            return true;
    }
    // A press on an element is the element's: it must not reach the background and start a drag.
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)
        return true;
    // The action happens on a left release. The press that came before it was held back from the
    // bar.
    if (event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        if (watched == desktopLabel)
            emit viewRequested(view::Desktop);
        else if (watched == discoveryLabel)
            emit viewRequested(view::Discovery);
        else if (watched == navigationLabel)
            emit viewRequested(view::Navigation);
        else if (watched == windowsIcon)
            emit viewRequested(view::WindowsDesktop);
        else if (watched == userlogolight)
            OpenUserPopup();
        else if (watched == pointsIcon)
            emit pointsCentreRequested();
        else if (watched == skinIcon)
            emit skinCentreRequested();
        else
            for (int k = 1; k <= 5; ++k)
                if (watched == screenButtons[size_t(k)] || watched == screenDigits[size_t(k)])
                    emit screenRequested(k);
        // The release still goes on as usual. Only the press and double click are held back.
        return false;
    }
    // Any other event goes to the base filter.
    return QWidget::eventFilter(watched, event);
}

void NavBar::mouseMoveEvent(QMouseEvent* event)
{
    // A move with the left button held is a drag, so it leaves the looks as they are. Moves over
    // controls never get here, because the filter holds them back.
    if (!(event->buttons() & Qt::LeftButton))
        ResetHover();
    QWidget::mouseMoveEvent(event);
}

void NavBar::mousePressEvent(QMouseEvent* event)
{
    // A left press on the bare background moves the bar with the pointer.
    if (event->button() == Qt::LeftButton)
        DragWindow(this);
}

void NavBar::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Presses and double clicks on controls never reach here, so only a double click on the
    // background asks the client to quit.
    if (event->button() == Qt::LeftButton)
        m_client.QuitClient(this);
}

} // namespace vela
