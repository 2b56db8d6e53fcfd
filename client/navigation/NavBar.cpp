#include "NavBar.h"

#include "core/Client.h"
#include "points/ServiceForm.h"
#include "values/Twips.h"

#include <QDir>
#include <QMouseEvent>

using namespace Qt::StringLiterals;

namespace vela {

namespace {
constexpr int CollapsedWidth = 2300;
constexpr int BarHeight = 615;
constexpr int BarTop = 300;
} // namespace

NavBar::NavBar(Client& client)
    : QWidget(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool), m_client(client)
{
    setObjectName(u"navbar"_s);
    setAccessibleName(u"导航栏"_s);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(87, 148, 215));
    setPalette(p);

    m_windowsicon = new QLabel(this);
    m_windowsicon->setObjectName(u"windowsicon"_s);
    m_windowsicon->setAccessibleName(u"显示桌面"_s);
    m_windowsicon->setScaledContents(true);
    m_windowsicon->setPixmap(
        QPixmap(QDir(client.installRoot()).filePath(u"res/pic/png/windowsicon_normal.png"_s)));
    m_windowsicon->setGeometry(TwipsToPixels(QRect(120, 120, 390, 390)));

    QFont font(u"微软雅黑"_s);
    font.setBold(true);
    font.setPointSizeF(14.25);
    m_label1 = new QLabel(u"Vela"_s, this);
    m_label1->setObjectName(u"Label1"_s);
    m_label1->setFont(font);
    m_label1->setStyleSheet(u"color: rgb(232, 182, 79);"_s);
    m_label1->setGeometry(TwipsToPixels(QRect(840, 90, 495, 375)));
    m_label3 = new QLabel(u"导航"_s, this);
    m_label3->setObjectName(u"Label3"_s);
    m_label3->setFont(font);
    m_label3->setStyleSheet(u"color: rgb(255, 255, 255);"_s);
    m_label3->setGeometry(TwipsToPixels(QRect(1440, 90, 615, 375)));
    resize(TwipsToPixels(QSize(CollapsedWidth, BarHeight).width()), TwipsToPixels(BarHeight));
}

void NavBar::Load()
{
    if (!m_client.AcquireSingleInstance()) {
        m_client.ShowNotice(
            u"您已经启动了Vela！"_s, 2,
            u"为了保证系统的流畅运行，暂只允许启动一个Vela，如果您要切换账号，请在已打开的Vela中切换到Vela桌面，点击导航栏上的头像，在弹出的用户信息简要窗口中单击切换账号按钮。"_s,
            0);
    }
    if (!m_client.CheckServiceStatus()) {
        m_refused = true;
        return;
    }
    m_client.apis();
    setWindowOpacity(222.0 / 255.0);
    m_client.LoginHotKey = 2;
    placeCentred();
}

void NavBar::OnSignedIn() {}

void NavBar::placeCentred()
{
    const QRect screen = m_client.platform().screen->screenTwips();
    const int widthTw = PixelsToTwips(width());
    move(TwipsToPixels((screen.width() - widthTw) / 2), TwipsToPixels(BarTop));
}

void NavBar::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_client.QuitClient(this);
}

void NavBar::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_dragOffset = event->globalPosition().toPoint() - frameGeometry().topLeft();
}

void NavBar::mouseMoveEvent(QMouseEvent* event)
{
    if (event->buttons() & Qt::LeftButton)
        move(event->globalPosition().toPoint() - m_dragOffset);
}

} // namespace vela
