/*
 * Builds the icon menu's controls, places them from the twips table below, and leaves unrolling,
 * fading and closing to RollDown, with the highlight bar following the pointer. Left clicks on the
 * two command labels reach the event filter, which runs Open or Delete. Both commands, like
 * Escape, end by rolling the menu up.
 */
#include "IconMenu.h"

#include "core/Client.h"
#include "ui/DesignFont.h"
#include "ui/DesktopLayer.h"
#include "ui/Picture.h"
#include "values/Twips.h"

#include <QFrame>
#include <QKeyEvent>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <array>

using namespace Qt::StringLiterals;

namespace vela {

Q_LOGGING_CATEGORY(lcMenu, "vela.menu", QtInfoMsg)

namespace {

const QColor HighlightColour(87, 148, 215);

// Each name is the object name given to a control in the constructor; the background's 1470 by
// 1200 matches Shape's width and full height.
constexpr std::array<TwipsPlace, 6> Layout{{
    {u"background", {0, 0, 1470, 1200}},
    {u"highlightBar", {0, 0, 1815, 375}},
    {u"promptLabel", {0, 20, 1695, 255}},
    {u"separator", {60, 300, 1350, 15}},
    {u"openCommand", {0, 360, 1815, 255}},
    {u"deleteCommand", {0, 720, 1695, 255}},
}};

} // namespace

IconMenu::IconMenu(Client& client)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), m_client(client)
{
    setObjectName(u"menu"_s);
    KeepOnEveryWorkspace(this);
    setAccessibleName(u"图标菜单"_s);
    setFont(DesignFont(9));

    auto* background = new QLabel(this);
    background->setObjectName(u"background"_s);
    background->setScaledContents(true);
    background->setPixmap(InstalledPicture(client.installRoot(), u"menubg.png"_s));
    background->setStyleSheet(u"background: white;"_s);

    // Made before the command labels, so it lies beneath them, and transparent to the mouse so
    // clicks pass through to the labels.
    highlightBar = new QLabel(this);
    highlightBar->setObjectName(u"highlightBar"_s);
    highlightBar->setAttribute(Qt::WA_TransparentForMouseEvents);
    highlightBar->setStyleSheet(u"background: %1;"_s.arg(HighlightColour.name()));

    promptLabel = makeLabel(u"promptLabel"_s, u"选择一个操作："_s);
    promptLabel->setStyleSheet(u"color: #666666; background: transparent;"_s);
    auto* separator = new QFrame(this);
    separator->setObjectName(u"separator"_s);
    separator->setFrameShape(QFrame::HLine);
    separator->setStyleSheet(u"color: #c9d4e2;"_s);
    openCommand = makeLabel(u"openCommand"_s, u" 打开"_s);
    deleteCommand = makeLabel(u"deleteCommand"_s, u" 删除"_s);
    // Clicks on these labels are handled in eventFilter rather than by the labels themselves.
    for (QLabel* command : {openCommand, deleteCommand}) {
        command->setCursor(Qt::PointingHandCursor);
        command->installEventFilter(this);
    }
    PlaceControls(this, Layout);

    m_rollDown = new RollDown(this, Shape);
    m_rollDown->followPointerWith(highlightBar);
    connect(m_rollDown, &RollDown::unrolled, this, [] { qCDebug(lcMenu) << "menu unrolled"; });
}

TwipsLayout IconMenu::layout()
{
    return Layout;
}

QLabel* IconMenu::makeLabel(const QString& name, const QString& text)
{
    auto* label = new QLabel(text, this);
    label->setObjectName(name);
    label->setAccessibleName(text.trimmed());
    label->setStyleSheet(u"color: #222222; background: transparent;"_s);
    return label;
}

void IconMenu::MoveToPointer(QPoint pointerPixels)
{
    m_rollDown->moveTo(QPoint(PixelsToTwips(pointerPixels.x()), PixelsToTwips(pointerPixels.y())));
}

void IconMenu::Open()
{
    emit openRequested();
    RollUp();
}

void IconMenu::Delete()
{
    // SelectedIcon below 1 is refused as a default app, and only screens 1 to 5 are accepted; for
    // example, icon 3 on screen 2 emits deleteRequested(2, 3). Every branch rolls the menu up.
    const int n = m_client.currentScreen();
    if (m_client.SelectedIcon < 1)
        m_client.ShowToast(u"默认应用不可删除！"_s);
    else if (n >= 1 && n <= 5)
        emit deleteRequested(n, m_client.SelectedIcon);
    else
        m_client.ShowToast(u"无法获取必要的信息！请重新切换桌面！"_s);
    RollUp();
}

bool IconMenu::eventFilter(QObject* watched, QEvent* event)
{
    // Only a left release counts, and not once rolling up has begun, so a second click during the
    // fade-out cannot run a command again.
    if (event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && !rollingUp()) {
        if (watched == openCommand)
            Open();
        else if (watched == deleteCommand)
            Delete();
    }
    // The event always continues to the base filter, whether or not it ran a command.
    return QWidget::eventFilter(watched, event);
}

void IconMenu::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        RollUp();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace vela
