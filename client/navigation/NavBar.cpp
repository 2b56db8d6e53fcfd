#include "NavBar.h"

#include "core/Client.h"
#include "kit/DragWindow.h"
#include "ui/DesignFont.h"
#include "ui/DesktopLayer.h"
#include "ui/Picture.h"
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
constexpr std::array<int, 4> ExpandedLefts{4560, 5040, 5620, 5575};
constexpr std::array<int, 6> ButtonLefts{0, 3960, 3585, 3195, 2820, 2400};
constexpr std::array<int, 6> DigitLefts{0, 4095, 3720, 3330, 2955, 2520};
constexpr std::array<const char16_t*, 6> DigitNames{u"",       u"Label4", u"Label5",
                                                    u"Label8", u"Label7", u"Label6"};

} // namespace

NavBar::NavBar(Client& client)
    : QWidget(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool), m_client(client)
{
    setObjectName(u"navbar"_s);
    EnterTopLayer(this);
    // The bar is never the active window; its captions' tips show on hover all the same.
    setAttribute(Qt::WA_AlwaysShowToolTips);
    setAccessibleName(u"导航栏"_s);
    setMouseTracking(true);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(87, 148, 215));
    setPalette(p);

    windowsicon = picture(u"windowsicon"_s, {120, 120, 390, 390}, u"windowsicon_normal.png"_s, u"显示桌面"_s);
    line = picture(u"line"_s, {480, 45, 300, 510}, u"line.png"_s, QString());
    // Wider than designed: the designed width cuts the last letter of "Vela" in our font.
    Label1 = text(u"Label1"_s, u"Vela"_s, {840, 90, 600, 375}, 14.25, QColor(232, 182, 79));
    Label2 = text(u"Label2"_s, u"发现"_s, {1440, 90, 615, 375}, 14.25, White);
    Label2->hide();
    Label3 = text(u"Label3"_s, u"导航"_s, {1440, 90, 615, 375}, 14.25, White);
    for (int k = 1; k <= 5; ++k) {
        fenlei[size_t(k)] = picture(u"fenlei"_s + QString::number(k), {ButtonLefts[size_t(k)], 120, 375, 375},
                                    u"zhuomian_normal.png"_s, u"桌面 "_s + QString::number(k));
        fenlei[size_t(k)]->hide();
        digitLabel[size_t(k)] = text(QString::fromUtf16(DigitNames[size_t(k)]), QString::number(k),
                                     {DigitLefts[size_t(k)], 150, 135, 255}, 9, QColor(64, 64, 64));
        digitLabel[size_t(k)]->hide();
    }
    huanfulogo = picture(u"huanfulogo"_s, {2400, 120, 345, 345}, u"huanfulogo.png"_s, u"换肤"_s);
    huanfulogo->setToolTip(u"添加更多有趣应用"_s);
    marketlogo = picture(u"marketlogo"_s, {2880, 120, 345, 345}, u"marketlogo.png"_s, u"积分中心"_s);
    userlogo = picture(u"userlogo"_s, {3480, 90, 450, 450}, QString(), u"头像"_s);
    userlogolight = picture(u"userlogolight"_s, {3420, 30, 540, 570}, u"userlogolight.png"_s, u"用户信息"_s);
    userlogolight->hide();

    huadong1.setObjectName(u"huadong1"_s);
    huadong2.setObjectName(u"huadong2"_s);
    showuserpop.setObjectName(u"showuserpop"_s);
    huadong1.setInterval(AnimationTickMs);
    huadong2.setInterval(AnimationTickMs);
    showuserpop.setInterval(1000);
    connect(&huadong1, &QTimer::timeout, this, &NavBar::Huadong1Tick);
    connect(&huadong2, &QTimer::timeout, this, &NavBar::Huadong2Tick);
    connect(&showuserpop, &QTimer::timeout, this, &NavBar::OpenUserPopup);
    applyWidth();
}

QLabel* NavBar::picture(const QString& name, const QRect& twips, const QString& file,
                        const QString& accessible)
{
    auto* l = new QLabel(this);
    l->setObjectName(name);
    l->setAccessibleName(accessible);
    l->setScaledContents(true);
    l->setMouseTracking(true);
    if (!file.isEmpty())
        l->setPixmap(InstalledPicture(m_client.installRoot(), file));
    SetTwipsGeometry(l, twips);
    l->installEventFilter(this);
    return l;
}

QLabel* NavBar::text(const QString& name, const QString& caption, const QRect& twips, double points,
                     QColor colour)
{
    auto* l = new QLabel(caption, this);
    l->setObjectName(name);
    l->setFont(DesignFont(points, true));
    l->setMouseTracking(true);
    l->setCursor(Qt::PointingHandCursor);
    setLabelColour(l, colour);
    SetTwipsGeometry(l, twips);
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
    ExpandBar();
    userlogo->setPixmap(QPixmap(QDir(m_client.installRoot()).filePath(u"res/pic/jpg/userlogo_normal.jpg"_s)));
    ResizeTwips(userlogo, {450, 450});
    userlogolight->setToolTip(QString());
    for (int k = 1; k <= 5; ++k) {
        fenlei[size_t(k)]->show();
        digitLabel[size_t(k)]->show();
        digitLabel[size_t(k)]->raise();
    }
}

void NavBar::ExpandBar()
{
    huadong2.start();
}
void NavBar::CollapseBar()
{
    huadong1.start();
}

void NavBar::Huadong2Tick()
{
    huadong1.stop();
    m_width += (ExpandedWidth - m_width) / 15;
    const std::array<QLabel*, 4> pictures{huanfulogo, marketlogo, userlogo, userlogolight};
    for (size_t i = 0; i < 4; ++i)
        m_pictureLefts[i] += (ExpandedLefts[i] - m_pictureLefts[i]) / 15;
    if (m_width >= 6290) {
        huadong2.stop();
        qCDebug(lcNavbar) << "bar expanded";
        m_width = ExpandedWidth;
        for (size_t i = 0; i < 4; ++i)
            m_pictureLefts[i] = ExpandedLefts[i];
    }
    for (size_t i = 0; i < 4; ++i)
        MoveTwips(pictures[i], {int(m_pictureLefts[i]), TwipsGeometry(pictures[i]).y()});
    applyWidth();
}

void NavBar::Huadong1Tick()
{
    huadong2.stop();
    m_width -= (m_width - CollapsedWidth) / 15;
    if (m_width <= 2310) {
        m_width = CollapsedWidth;
        huadong1.stop();
    }
    applyWidth();
}

void NavBar::applyWidth()
{
    resize(TwipsToPixels(int(m_width)), TwipsToPixels(BarHeight));
    RoundWindowCorners(this, 15, 15);
    PlaceCentred();
}

void NavBar::PlaceCentred()
{
    const QRect screen = m_client.platform().screen->screenTwips();
    move(TwipsToPixels(screen.x() + (screen.width() - int(m_width)) / 2), TwipsToPixels(screen.y() + BarTop));
}

void NavBar::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        RoundWindowCorners(this, 15, 15);
    QWidget::changeEvent(event);
}

void NavBar::SetLabelsWhite(bool label1, bool label2, bool label3)
{
    if (label1)
        setLabelColour(Label1, White);
    if (label2)
        setLabelColour(Label2, White);
    if (label3)
        setLabelColour(Label3, White);
}

void NavBar::ShowWindowsIconLook(int look)
{
    static const QString files[] = {u"windowsicon_normal.png"_s, u"windowsicon_mousemove.png"_s,
                                    u"windowsicon_mousedown.png"_s};
    windowsicon->setPixmap(InstalledPicture(m_client.installRoot(), files[std::clamp(look, 0, 2)]));
    windowsicon->setProperty("look", look);
}

void NavBar::ShowScreenButtonLit(int k)
{
    for (int i = 1; i <= 5; ++i) {
        fenlei[size_t(i)]->setPixmap(InstalledPicture(
            m_client.installRoot(), i == k ? u"zhuomian_mousemove.png"_s : u"zhuomian_normal.png"_s));
        fenlei[size_t(i)]->setProperty("lit", i == k);
    }
}

void NavBar::ResetHover()
{
    switch (m_client.CurrentView) {
    case view::WindowsDesktop:
        setLabelColour(Label1, White);
        setLabelColour(Label2, White);
        setLabelColour(Label3, White);
        ShowWindowsIconLook(2);
        break;
    case view::Desktop:
        setLabelColour(Label2, White);
        setLabelColour(Label3, White);
        ShowWindowsIconLook(0);
        break;
    case view::Discovery:
        setLabelColour(Label1, White);
        setLabelColour(Label3, White);
        ShowWindowsIconLook(0);
        break;
    default:
        setLabelColour(Label1, White);
        setLabelColour(Label2, White);
        ShowWindowsIconLook(0);
        break;
    }
    userlogolight->hide();
    ShowScreenButtonLit(0);
    showuserpop.stop();
}

void NavBar::OpenUserPopup()
{
    if (m_client.SignedIn) {
        userlogolight->setToolTip(QString());
        // Stopped first: the pop-up is made anew by whoever answers, and one opening is enough.
        showuserpop.stop();
        emit userPopupRequested();
    } else {
        userlogolight->setToolTip(u"请登录Vela！"_s);
        if (userlogolight->isVisible())
            QToolTip::showText(userlogolight->mapToGlobal(userlogolight->rect().center()),
                               userlogolight->toolTip(), userlogolight);
    }
    showuserpop.stop();
}

bool NavBar::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseMove || event->type() == QEvent::Enter) {
        if (watched == Label1 || watched == Label2 || watched == Label3) {
            setLabelColour(static_cast<QLabel*>(watched), Gold);
        } else if (watched == windowsicon) {
            ShowWindowsIconLook(1);
        } else if (watched == userlogo) {
            userlogolight->show();
            userlogolight->raise();
        } else if (watched == userlogolight) {
            if (!showuserpop.isActive())
                showuserpop.start();
        } else {
            for (int k = 1; k <= 5; ++k)
                if (watched == fenlei[size_t(k)] || watched == digitLabel[size_t(k)])
                    ShowScreenButtonLit(k);
        }
        // A move over an element must not reach the background, which would reset it all.
        if (event->type() == QEvent::MouseMove)
            return true;
    }
    // A press on an element is the element's: it must not reach the background and start a drag.
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)
        return true;
    if (event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        if (watched == Label1)
            emit viewRequested(view::Desktop);
        else if (watched == Label2)
            emit viewRequested(view::Discovery);
        else if (watched == Label3)
            emit viewRequested(view::Navigation);
        else if (watched == windowsicon)
            emit viewRequested(view::WindowsDesktop);
        else if (watched == userlogolight)
            OpenUserPopup();
        else if (watched == marketlogo)
            emit pointsCentreRequested();
        else if (watched == huanfulogo)
            emit skinCentreRequested();
        else
            for (int k = 1; k <= 5; ++k)
                if (watched == fenlei[size_t(k)] || watched == digitLabel[size_t(k)])
                    emit screenRequested(k);
        return false;
    }
    return QWidget::eventFilter(watched, event);
}

void NavBar::mouseMoveEvent(QMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton))
        ResetHover();
    QWidget::mouseMoveEvent(event);
}

void NavBar::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        DragWindow(this);
}

void NavBar::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_client.QuitClient(this);
}

} // namespace vela
