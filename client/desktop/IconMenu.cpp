#include "IconMenu.h"

#include "core/Client.h"
#include "platform/Platform.h"
#include "ui/DesignFont.h"
#include "ui/DesktopLayer.h"
#include "ui/Picture.h"
#include "ui/TwipsPlacement.h"
#include "ui/WindowFader.h"
#include "ui/WindowShape.h"
#include "values/Twips.h"

#include <QCursor>
#include <QFrame>
#include <QKeyEvent>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace vela {

Q_LOGGING_CATEGORY(lcMenu, "vela.menu", QtInfoMsg)

namespace {
constexpr int CreatedAlpha = 222;
const QColor HighlightColour(87, 148, 215);
} // namespace

IconMenu::IconMenu(Client& client)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), m_client(client)
{
    setObjectName(u"menu"_s);
    KeepOnEveryWorkspace(this);
    setAccessibleName(u"图标菜单"_s);
    setAttribute(Qt::WA_DeleteOnClose);
    setFont(DesignFont(9));

    auto* background = new QLabel(this);
    background->setObjectName(u"aicAlphaImage1"_s);
    background->setScaledContents(true);
    background->setPixmap(InstalledPicture(client.installRoot(), u"menubg.png"_s));
    background->setStyleSheet(u"background: white;"_s);
    SetTwipsGeometry(background, QRect(0, 0, Width, FullHeight));

    Label4 = new QLabel(this);
    Label4->setObjectName(u"Label4"_s);
    Label4->setAttribute(Qt::WA_TransparentForMouseEvents);
    Label4->setStyleSheet(u"background: %1;"_s.arg(HighlightColour.name()));
    SetTwipsGeometry(Label4, QRect(0, 0, 1815, 375));

    Label1 = makeLabel(u"Label1"_s, u"选择一个操作："_s, QRect(0, 20, 1695, 255));
    Label1->setStyleSheet(u"color: #666666; background: transparent;"_s);
    auto* line = new QFrame(this);
    line->setObjectName(u"Line1"_s);
    line->setFrameShape(QFrame::HLine);
    line->setStyleSheet(u"color: #c9d4e2;"_s);
    SetTwipsGeometry(line, QRect(60, 300, Width - 120, 15));
    Label2 = makeLabel(u"Label2"_s, u" 打开"_s, QRect(0, 360, 1815, 255));
    Label3 = makeLabel(u"Label3"_s, u" 删除"_s, QRect(0, 720, 1695, 255));
    for (QLabel* command : {Label2, Label3}) {
        command->setCursor(Qt::PointingHandCursor);
        command->installEventFilter(this);
    }

    m_twips = QRect(0, 0, Width, DesignedHeight);
    setHeightTwips(DesignedHeight);
    SetWindowAlpha(this, CreatedAlpha);
    // Opacity 0 now, fading in to 215 once shown; a close request becomes a fade-out.
    WindowFader::attach(this);
    KeepRoundedCorners(this, CornerSize, CornerSize);

    showtimer.setObjectName(u"showtimer"_s);
    hidetimer.setObjectName(u"hidetimer"_s);
    shubiao.setObjectName(u"shubiao"_s);
    for (QTimer* t : {&showtimer, &hidetimer, &shubiao}) {
        t->setParent(this);
        t->setInterval(AnimationTickMs);
    }
    connect(&showtimer, &QTimer::timeout, this, &IconMenu::ShowtimerTick);
    connect(&hidetimer, &QTimer::timeout, this, &IconMenu::HidetimerTick);
    connect(&shubiao, &QTimer::timeout, this, &IconMenu::ShubiaoTick);
    showtimer.start();
    shubiao.start();
}

QLabel* IconMenu::makeLabel(const QString& name, const QString& text, const QRect& twips)
{
    auto* label = new QLabel(text, this);
    label->setObjectName(name);
    label->setAccessibleName(text.trimmed());
    label->setStyleSheet(u"color: #222222; background: transparent;"_s);
    SetTwipsGeometry(label, twips);
    return label;
}

void IconMenu::MoveToPointer(QPoint pointerPixels)
{
    m_twips.moveTopLeft(QPoint(PixelsToTwips(pointerPixels.x()), PixelsToTwips(pointerPixels.y())));
    setHeightTwips(m_twips.height());
}

void IconMenu::setHeightTwips(int height)
{
    m_twips.setHeight(height);
    QRect px = TwipsToPixels(m_twips);
    px.setHeight(std::max(1, px.height()));
    setGeometry(px);
}

void IconMenu::RollUp()
{
    if (m_rollingUp)
        return;
    m_rollingUp = true;
    showtimer.stop();
    hidetimer.start();
}

void IconMenu::Open()
{
    emit openRequested();
    RollUp();
}

void IconMenu::Delete()
{
    const int n = m_client.CurrentScreen;
    if (m_client.SelectedIcon < 1)
        m_client.ShowToast(u"默认应用不可删除！"_s);
    else if (n >= 1 && n <= 5)
        emit deleteRequested(n, m_client.SelectedIcon);
    else
        m_client.ShowToast(u"无法获取必要的信息！请重新切换桌面！"_s);
    RollUp();
}

void IconMenu::ShowtimerTick()
{
    hidetimer.stop();
    int height = m_twips.height();
    height += (FullHeight - height) / 10;
    if (height >= SnapHeight) {
        height = FullHeight;
        showtimer.stop();
        qCDebug(lcMenu) << "menu unrolled";
    }
    setHeightTwips(height);
}

void IconMenu::HidetimerTick()
{
    showtimer.stop();
    int height = m_twips.height();
    height -= height / 10;
    setHeightTwips(height);
    if (height <= ClosedHeight) {
        hidetimer.stop();
        shubiao.stop();
        close(); // refused until the fade-out has run
    }
}

void IconMenu::ShubiaoTick()
{
    MoveBarTowards(QCursor::pos().y());
}

void IconMenu::MoveBarTowards(int pointerScreenY)
{
    QRect bar = TwipsGeometry(Label4);
    bar.moveTop(bar.top() +
                (PixelsToTwips(pointerScreenY) - m_twips.top() - bar.height() / 2 - bar.top()) / 10);
    SetTwipsGeometry(Label4, bar);
}

bool IconMenu::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && !m_rollingUp) {
        if (watched == Label2)
            Open();
        else if (watched == Label3)
            Delete();
    }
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
