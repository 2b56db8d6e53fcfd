#include "HotKeyMenu.h"

#include "core/Client.h"
#include "ui/DesignFont.h"
#include "ui/DesktopLayer.h"
#include "ui/TwipsPlacement.h"
#include "ui/WindowFader.h"
#include "values/Twips.h"

#include <QKeyEvent>
#include <QPainter>
#include <array>

using namespace Qt::StringLiterals;

namespace vela {

namespace {

// The bar starts above the menu, so it slides in with the pointer rather than sitting on a
// choice. The mark's row is its place inside the current choice.
constexpr std::array<TwipsPlace, 4> Layout{{
    {u"highlightBar", {90, -495, 2070, 495}},
    {u"ctrlEnterChoice", {90, 105, 2070, 495}},
    {u"enterChoice", {90, 600, 2070, 495}},
    {u"currentMark", {90, 0, 240, 495}},
}};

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

// Under the button, or at the screen's corner without one.
QPoint TopLeftUnder(const QWidget* button)
{
    const QRect under = button ? ScreenTwipsOf(button) : QRect();
    return {under.left(), under.top() + under.height()};
}

} // namespace

HotKeyMenu::HotKeyMenu(Client& client, QWidget* hotKeyButton)
    : QWidget(hotKeyButton ? hotKeyButton->window() : nullptr,
              Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      m_client(client)
{
    setObjectName(u"loginmenu"_s);
    KeepOnEveryWorkspace(this);
    setAccessibleName(u"登录热键"_s);
    setFont(DesignFont(9));

    highlightBar = new QLabel(this);
    highlightBar->setObjectName(u"highlightBar"_s);
    highlightBar->setAttribute(Qt::WA_TransparentForMouseEvents);
    highlightBar->setStyleSheet(u"background: #dcebfb; border-radius: 4px;"_s);
    ctrlEnterChoice = makeChoice(u"ctrlEnterChoice"_s, u"按Ctrl + Enter登录"_s, 1);
    enterChoice = makeChoice(u"enterChoice"_s, u"按 Enter 键登录"_s, 2);
    currentMark = new QLabel(u"✓"_s, this);
    currentMark->setObjectName(u"currentMark"_s);
    currentMark->setAttribute(Qt::WA_TransparentForMouseEvents);
    currentMark->setAlignment(Qt::AlignCenter);
    currentMark->setStyleSheet(u"color: #1f6fd1; background: transparent;"_s);
    PlaceControls(this, Layout);
    markCurrent();

    m_rollDown = new RollDown(this, Shape, TopLeftUnder(hotKeyButton));
    m_rollDown->followPointerWith(highlightBar);
}

TwipsLayout HotKeyMenu::layout()
{
    return Layout;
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
    connect(button, &QPushButton::clicked, this, [this, hotKey] { Choose(hotKey); });
    return button;
}

HotKeyMenu* HotKeyMenu::openOver(const QWidget* hotKeyButton)
{
    if (!hotKeyButton)
        return nullptr;
    const auto menus = hotKeyButton->window()->findChildren<HotKeyMenu*>(Qt::FindDirectChildrenOnly);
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
    ctrlEnterChoice->setChecked(ctrl);
    enterChoice->setChecked(!ctrl);
    const QRect mark = PlaceIn(Layout, u"currentMark");
    MoveTwips(currentMark, TwipsGeometry(ctrl ? ctrlEnterChoice : enterChoice).topLeft() + mark.topLeft());
    currentMark->raise();
}

void HotKeyMenu::Choose(int hotKey)
{
    m_client.LoginHotKey = hotKey;
    markCurrent();
    RollUp();
}

QRect HotKeyMenu::barTwips() const
{
    return TwipsGeometry(highlightBar);
}

void HotKeyMenu::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), Qt::white);
    p.setPen(QColor(0xc9, 0xd4, 0xe2));
    p.setBrush(Qt::NoBrush);
    // Follows the rounded outline the window is cut to.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), RollDown::CornerSize / 2.0,
                      RollDown::CornerSize / 2.0);
}

void HotKeyMenu::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        RollUp();
        return;
    case Qt::Key_Up:
    case Qt::Key_Down:
        (event->key() == Qt::Key_Up ? ctrlEnterChoice : enterChoice)->setFocus(Qt::TabFocusReason);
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

HotKeyMenu* ShowHotKeyMenu(Client& client, QWidget* hotKeyButton)
{
    if (HotKeyMenu* open = HotKeyMenu::openOver(hotKeyButton)) {
        open->RollUp();
        return open;
    }
    auto* menu = new HotKeyMenu(client, hotKeyButton);
    menu->show();
    return menu;
}

} // namespace vela
