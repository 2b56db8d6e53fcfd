#include "AppWindow.h"

#include "AppOpening.h"
#include "core/Client.h"
#include "files/SkinPictures.h"
#include "kit/DragWindow.h"
#include "platform/Platform.h"
#include "ui/DesignFont.h"
#include "ui/Picture.h"
#include "ui/PictureButton.h"
#include "ui/TwipsPlacement.h"
#include "ui/WindowShape.h"
#include "values/Twips.h"

#include <QCursor>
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
} // namespace

AppWindow::AppWindow(Client& client, const AppBrowserFactory& browserFactory)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint), m_client(client),
      m_textColour(client.SkinTextColour)
{
    setObjectName(u"appform"_s);
    setAttribute(Qt::WA_DeleteOnClose);
    setAccessibleName(u"应用窗口"_s);
    const QString root = client.installRoot();

    // The grip resizes the window, so the picture is kept to scale from beside the one shown; the
    // window is never larger than the screen, so neither is the picture kept.
    m_bgimg = new FittedPicture(this, FittedPicture::Sizing::Resizable);
    m_bgimg->setObjectName(u"bgimg"_s);
    const QPixmap picture =
        PictureFromFileAt(InstallFile(root, skin::ScreenBackgroundFile(1)), screenPixels());
    if (!picture.isNull()) {
        m_background = picture;
    } else {
        QPixmap plain(64, 64);
        plain.fill(QColor(0x2b, 0x4a, 0x6f));
        m_background = plain;
    }
    m_bgimg->setPicture(m_background);
    m_bgimg->setMouseTracking(true);
    m_bgimg->installEventFilter(this);

    if (browserFactory)
        m_browser = browserFactory(this);
    if (m_browser.view) {
        m_browser.view->setParent(this);
        m_main = m_browser.view;
    } else {
        m_main = new QWidget(this);
        m_main->setAutoFillBackground(true);
    }
    m_main->setObjectName(u"main"_s);
    m_main->installEventFilter(this);

    m_appname = makeLabel(u"appname"_s, u"V+应用"_s);
    m_appname->setFont(DesignFont(10.5, true));
    m_appname->installEventFilter(this);
    SetTwipsGeometry(m_appname, QRect(240, 45, 6000, 300));

    m_closebutton = new PictureButton(root, u"close"_s, this);
    m_closebutton->setObjectName(u"closebutton"_s);
    m_closebutton->setAccessibleName(u"关闭"_s);
    SetTwipsGeometry(m_closebutton, QRect(0, 0, PixelsToTwips(m_closebutton->width()),
                                          PixelsToTwips(m_closebutton->height())));
    connect(m_closebutton, &PictureButton::clicked, this, &QWidget::close);

    m_shuaxin = makeLabel(u"shuaxin"_s, u"刷新"_s);
    m_share = makeLabel(u"share"_s, u"分享"_s);
    for (QLabel* command : {m_shuaxin, m_share}) {
        command->setAlignment(Qt::AlignCenter);
        command->setCursor(Qt::PointingHandCursor);
        command->setMouseTracking(true);
        command->installEventFilter(this);
        SetTwipsGeometry(command, QRect(0, 0, CommandWidth, CommandHeight));
    }
    m_shuaxin->setCursor(Qt::ArrowCursor);

    m_label1 = makeLabel(u"Label1"_s, SafetyNotice());
    m_label1->setToolTip(SafetyNotice());
    m_caution = new QLabel(this);
    m_caution->setObjectName(u"caution"_s);
    m_caution->setAlignment(Qt::AlignCenter);
    m_caution->setPixmap(InstalledPicture(root, u"caution_small.png"_s));

    m_rightdowncorner = new QLabel(this);
    m_rightdowncorner->setObjectName(u"rightdowncorner"_s);
    m_rightdowncorner->setPixmap(InstalledPicture(root, u"rightdowncorner.png"_s));
    SetTwipsGeometry(m_rightdowncorner, QRect(0, 0, GripPicture, GripPicture));
    m_label2 = new QLabel(this);
    m_label2->setObjectName(u"Label2"_s);
    m_label2->setAccessibleName(u"调整大小"_s);
    m_label2->setCursor(Qt::SizeFDiagCursor);
    m_label2->installEventFilter(this);
    SetTwipsGeometry(m_label2, QRect(0, 0, GripHandle, GripHandle));

    m_suofang.setObjectName(u"suofang"_s);
    m_suofang.setParent(this);
    m_suofang.setInterval(AnimationTickMs);
    connect(&m_suofang, &QTimer::timeout, this, [this] { ResizeTowards(QCursor::pos()); });

    // The load: the designed size, centred on the display; the rounded outline follows the size
    // and comes back at every activation.
    const QRect screen = client.platform().screen->screenTwips();
    setGeometryTwips(QRect(screen.x() + screen.width() / 2 - DesignedWidth / 2,
                           screen.y() + screen.height() / 2 - DesignedHeight / 2, DesignedWidth,
                           DesignedHeight));
    KeepRoundedCorners(this, CornerSize, CornerSize);
    takeTextColours();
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
    setGeometry(TwipsToPixels(twips));
    LayOutAppWindow();
}

void AppWindow::LayOutAppWindow()
{
    const int W = m_twips.width();
    const int H = m_twips.height();
    RoundWindowCorners(this, CornerSize, CornerSize);
    QRect close = TwipsGeometry(m_closebutton);
    close.moveLeft(W - close.width() - 120);
    SetTwipsGeometry(m_closebutton, close);
    SetTwipsGeometry(m_main, QRect(ViewLeft, ViewTop, W - 240, H - 840));
    const int commandTop = H - CommandHeight;
    SetTwipsGeometry(m_shuaxin, QRect(W - 1305, commandTop, CommandWidth, CommandHeight));
    SetTwipsGeometry(m_share, QRect(W - 705, commandTop, CommandWidth, CommandHeight));
    SetTwipsGeometry(m_rightdowncorner,
                     QRect(W - GripPicture - 50, H - GripPicture - 50, GripPicture, GripPicture));
    SetTwipsGeometry(m_label2, QRect(W - GripHandle - 50, H - GripHandle - 50, GripHandle, GripHandle));
    const QRect notice(NoticeLeft, commandTop, std::max(0, W - 1305 - NoticeLeft), CommandHeight);
    SetTwipsGeometry(m_label1, notice);
    // A narrow app keeps as much of the notice as fits; the whole of it stays its tooltip.
    m_label1->setText(
        m_label1->fontMetrics().elidedText(SafetyNotice(), Qt::ElideRight, TwipsToPixels(notice.width())));
    SetTwipsGeometry(m_caution, QRect(180, commandTop, CautionSize, CommandHeight));
    SetTwipsGeometry(m_bgimg, QRect(0, 0, W, H));
    m_bgimg->lower();
    m_label2->raise();
}

void AppWindow::Navigate(const QUrl& url)
{
    m_address = url;
    if (m_browser.navigate)
        m_browser.navigate(url);
}

QUrl AppWindow::Address() const
{
    if (m_browser.address) {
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
    const float r = float(QRandomGenerator::global()->generateDouble());
    Navigate(RefreshedAddress(shown, QString::number(r, 'g', 7)));
}

void AppWindow::ResizeTowards(QPoint pointerPixels)
{
    QRect t = m_twips;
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
    return TwipsToPixels(m_client.platform().screen->screenTwips()).size();
}

void AppWindow::ApplySkin()
{
    const QPixmap picture =
        PictureFromFileAt(InstallFile(m_client.installRoot(), skin::ScreenBackgroundFile(1)), screenPixels());
    if (!picture.isNull()) {
        m_background = picture;
        m_bgimg->setPicture(picture);
    }
    takeTextColours();
}

void AppWindow::takeTextColours()
{
    // The skin's colour, where it reads on the picture under the title and under the bottom row;
    // black or white where it would not (the picture installed may be a skin applied in an earlier
    // run, whose colour this run does not know).
    const QPixmap& picture = m_background;
    const double h = std::max(1, geometryTwips().height());
    const double strip = std::min(1.0, TitleStrip / h);
    m_titleColour = ReadableOn(picture, QRectF(0, 0, 1, strip), m_client.SkinTextColour);
    m_textColour = ReadableOn(picture, QRectF(0, 1 - strip, 1, strip), m_client.SkinTextColour);
    m_appname->setStyleSheet(colourSheet(m_titleColour));
    for (QLabel* label : {m_label1, m_shuaxin, m_share})
        label->setStyleSheet(colourSheet(m_textColour));
}

void AppWindow::resetLooks()
{
    m_closebutton->showLook(PictureButton::Look::Normal);
    m_shuaxin->setStyleSheet(colourSheet(m_textColour));
    m_share->setStyleSheet(colourSheet(m_textColour));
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
    if (watched == m_bgimg || watched == m_appname) {
        if (type == QEvent::MouseMove || type == QEvent::Enter)
            resetLooks();
        if (press) {
            DragWindow(this);
            return true;
        }
    } else if (watched == m_main) {
        if (type == QEvent::FocusIn || type == QEvent::Enter)
            m_closebutton->showLook(PictureButton::Look::Normal);
    } else if (watched == m_shuaxin || watched == m_share) {
        auto* label = static_cast<QLabel*>(watched);
        if (type == QEvent::Enter || type == QEvent::MouseMove)
            label->setStyleSheet(colourSheet(QColor(HoverColour)));
        if (type == QEvent::MouseButtonRelease &&
            static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton &&
            label->rect().contains(static_cast<QMouseEvent*>(event)->position().toPoint())) {
            if (watched == m_shuaxin)
                Refresh();
            else
                emit shareRequested(m_appname->text());
        }
    } else if (watched == m_label2) {
        if (press)
            m_suofang.start();
        else if (type == QEvent::MouseButtonRelease)
            m_suofang.stop();
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace vela
