#include "HotKeyMenu.h"

#include "core/Client.h"
#include "platform/Platform.h"
#include "ui/DesignFont.h"
#include "ui/DesktopLayer.h"
#include "ui/TwipsPlacement.h"
#include "ui/WindowFader.h"
#include "ui/WindowShape.h"
#include "values/Twips.h"

#include <QCursor>
#include <QKeyEvent>
#include <QPainter>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace vela {

namespace {

constexpr int CreatedAlpha = 222;
constexpr int CornerSize = 15;
constexpr int Margin = 90; // between the window's edge and the choices, left and right
constexpr int FirstChoiceTop = 105;
constexpr int MarkLeft = 90; // the tick, inside a choice
constexpr int MarkWidth = 240;

// A control's rectangle in screen twips.
QRect ScreenTwipsOf(const QWidget* control)
{
    const QRect local = TwipsGeometry(control);
    const QWidget* parent = control->isWindow() ? nullptr : control->parentWidget();
    if (!parent)
        return local;
    const QPoint origin = parent->mapToGlobal(QPoint(0, 0));
    return local.translated(PixelsToTwips(origin.x()), PixelsToTwips(origin.y()));
}

} // namespace

HotKeyMenu::HotKeyMenu(Client& client, QWidget* xiala)
    : QWidget(xiala ? xiala->window() : nullptr,
              Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      m_client(client)
{
    setObjectName(u"loginmenu"_s);
    KeepOnEveryWorkspace(this);
    setAccessibleName(u"登录热键"_s);
    setAttribute(Qt::WA_DeleteOnClose);
    setFont(DesignFont(9));

    gaoliang = new QLabel(this);
    gaoliang->setObjectName(u"gaoliang"_s);
    gaoliang->setAttribute(Qt::WA_TransparentForMouseEvents);
    gaoliang->setStyleSheet(u"background: #dcebfb; border-radius: 4px;"_s);
    // It starts above the menu, so it slides in with the pointer rather than sitting on a choice.
    SetTwipsGeometry(gaoliang, QRect(Margin, -ChoiceHeight, Width - 2 * Margin, ChoiceHeight));

    ctrlenter = makeChoice(u"ctrlenter"_s, u"按Ctrl + Enter登录"_s, 1);
    enter = makeChoice(u"enter"_s, u"按 Enter 键登录"_s, 2);

    gou = new QLabel(u"✓"_s, this);
    gou->setObjectName(u"gou"_s);
    gou->setAttribute(Qt::WA_TransparentForMouseEvents);
    gou->setAlignment(Qt::AlignCenter);
    gou->setStyleSheet(u"color: #1f6fd1; background: transparent;"_s);
    markCurrent();

    const QRect drop = xiala ? ScreenTwipsOf(xiala) : QRect();
    m_twips = QRect(drop.left(), drop.top() + drop.height(), Width, ClosedHeight);
    setHeightTwips(ClosedHeight);

    SetWindowAlpha(this, CreatedAlpha);
    // Sets the opacity to 0 and fades in once the window shows; a close request becomes a fade-out.
    WindowFader::attach(this);
    KeepRoundedCorners(this, CornerSize, CornerSize);

    showtimer.setObjectName(u"showtimer"_s);
    shubiao.setObjectName(u"shubiao"_s);
    hidetimer.setObjectName(u"hidetimer"_s);
    for (QTimer* t : {&showtimer, &shubiao, &hidetimer}) {
        t->setParent(this);
        t->setInterval(AnimationTickMs);
    }
    connect(&showtimer, &QTimer::timeout, this, &HotKeyMenu::ShowtimerTick);
    connect(&shubiao, &QTimer::timeout, this, &HotKeyMenu::ShubiaoTick);
    connect(&hidetimer, &QTimer::timeout, this, &HotKeyMenu::HidetimerTick);
    showtimer.start();
    shubiao.start();
}

QPushButton* HotKeyMenu::makeChoice(const QString& objectName, const QString& caption, int hotKey)
{
    auto* button = new QPushButton(caption, this);
    button->setObjectName(objectName);
    button->setAccessibleName(caption);
    button->setCheckable(true);
    // Enter on a focused choice picks it, as Space does.
    button->setAutoDefault(true);
    button->setFocusPolicy(Qt::TabFocus);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(u"QPushButton { border: none; background: transparent; color: #333333;"
                          " text-align: left; padding-left: 22px; outline: none; }"
                          "QPushButton:checked { color: #1f6fd1; }"
                          "QPushButton:focus { text-decoration: underline; }"_s);
    const int index = hotKey - 1;
    SetTwipsGeometry(button,
                     QRect(Margin, FirstChoiceTop + index * ChoiceHeight, Width - 2 * Margin, ChoiceHeight));
    connect(button, &QPushButton::clicked, this, [this, hotKey] { Choose(hotKey); });
    return button;
}

HotKeyMenu* HotKeyMenu::openOver(const QWidget* xiala)
{
    if (!xiala)
        return nullptr;
    const auto menus = xiala->window()->findChildren<HotKeyMenu*>(Qt::FindDirectChildrenOnly);
    for (HotKeyMenu* menu : menus) {
        const WindowFader* fader = WindowFader::of(menu);
        // A menu that has faded out is only waiting to be deleted.
        if (menu->isVisible() && !(fader && fader->fadedOut()))
            return menu;
    }
    return nullptr;
}

void HotKeyMenu::markCurrent()
{
    // Anything but Ctrl+Enter sends on a plain Enter, so that is what the mark shows.
    const bool ctrl = m_client.LoginHotKey == 1;
    ctrlenter->setChecked(ctrl);
    enter->setChecked(!ctrl);
    const QRect current = TwipsGeometry(ctrl ? ctrlenter : enter);
    SetTwipsGeometry(gou, QRect(current.left() + MarkLeft, current.top(), MarkWidth, current.height()));
    gou->raise();
}

void HotKeyMenu::Choose(int hotKey)
{
    m_client.LoginHotKey = hotKey;
    markCurrent();
    RollUp();
}

void HotKeyMenu::RollUp()
{
    if (m_rollingUp)
        return;
    m_rollingUp = true;
    // Unrolling and rolling up would fight over the height.
    showtimer.stop();
    hidetimer.start();
}

QRect HotKeyMenu::barTwips() const
{
    return TwipsGeometry(gaoliang);
}

void HotKeyMenu::setHeightTwips(int height)
{
    m_twips.setHeight(height);
    QRect px = TwipsToPixels(m_twips);
    // A window needs at least one row of pixels.
    px.setHeight(std::max(1, px.height()));
    setGeometry(px);
}

void HotKeyMenu::ShowtimerTick()
{
    if (m_rollingUp) {
        showtimer.stop();
        return;
    }
    int height = m_twips.height();
    height += (FullHeight - height) / 5;
    if (height >= SnapHeight) {
        height = FullHeight;
        showtimer.stop();
    }
    setHeightTwips(height);
}

void HotKeyMenu::ShubiaoTick()
{
    MoveBarTowards(QCursor::pos().y());
}

void HotKeyMenu::MoveBarTowards(int pointerScreenY)
{
    QRect bar = TwipsGeometry(gaoliang);
    const int target = PixelsToTwips(pointerScreenY) - m_twips.top() - bar.height() / 2;
    bar.moveTop(bar.top() + (target - bar.top()) / 10);
    SetTwipsGeometry(gaoliang, bar);
}

void HotKeyMenu::HidetimerTick()
{
    int height = m_twips.height();
    height -= height / 5;
    setHeightTwips(height);
    if (height <= ClosedHeight) {
        hidetimer.stop();
        shubiao.stop();
        close(); // refused until the fade-out has run
    }
}

void HotKeyMenu::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), Qt::white);
    p.setPen(QColor(0xc9, 0xd4, 0xe2));
    p.setBrush(Qt::NoBrush);
    // Follows the rounded outline the window is cut to.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), CornerSize / 2.0, CornerSize / 2.0);
}

void HotKeyMenu::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        RollUp();
        return;
    case Qt::Key_Up:
    case Qt::Key_Down:
        (event->key() == Qt::Key_Up ? ctrlenter : enter)->setFocus(Qt::TabFocusReason);
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

bool HotKeyMenu::event(QEvent* event)
{
    // Like any drop-down, it goes away when the user turns to another window.
    if (event->type() == QEvent::WindowDeactivate)
        RollUp();
    return QWidget::event(event);
}

HotKeyMenu* ShowHotKeyMenu(Client& client, QWidget* xiala)
{
    if (HotKeyMenu* open = HotKeyMenu::openOver(xiala)) {
        open->RollUp();
        return open;
    }
    auto* menu = new HotKeyMenu(client, xiala);
    menu->show();
    return menu;
}

} // namespace vela
