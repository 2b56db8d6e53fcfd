#include "Toast.h"

#include "DesignFont.h"
#include "DesktopLayer.h"
#include "WindowFader.h"
#include "WindowShape.h"
#include "platform/Platform.h"
#include "values/Numbers.h"
#include "values/Twips.h"

using namespace Qt::StringLiterals;

namespace vela {

namespace {
constexpr int CreatedWidth = 1830;
constexpr int CreatedHeight = 630;
constexpr int LabelLeft = 240;
constexpr int LabelTop = 120;
constexpr int MarginHeight = 240; // label height + this = window height
constexpr int MarginWidth = 405;  // label width + this = window width
constexpr int RisePerTick = 25;
constexpr int CornerSize = 15;
} // namespace

Toast::Toast(const ScreenMetrics& screen)
    : QWidget(nullptr,
              Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool | Qt::WindowDoesNotAcceptFocus),
      m_screen(screen)
{
    setObjectName(u"msg"_s);
    EnterTopLayer(this);
    setAttribute(Qt::WA_DeleteOnClose);
    // A toast must not take the keyboard from what the user is typing into.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(0x40, 0x40, 0x40));
    setPalette(p);

    msg = new QLabel(u"未知错误！"_s, this);
    msg->setObjectName(u"msg"_s);
    // Toasts carry outside text such as error descriptions: never read as markup.
    msg->setTextFormat(Qt::PlainText);
    msg->setFont(DesignFont(14.25, true));
    msg->setWordWrap(false);
    QPalette lp = msg->palette();
    lp.setColor(QPalette::WindowText, Qt::white);
    msg->setPalette(lp);
    msg->setGeometry(TwipsToPixels(QRect(LabelLeft, LabelTop, 1425, 390)));

    m_fader = new WindowFader(this, FadeProfile::toast());

    const QRect screenTw = m_screen.screenTwips();
    m_twips = QRect(0, 0, CreatedWidth, CreatedHeight);
    m_twips.moveTop(screenTw.y() + int(RoundHalfEven(screenTw.height() * 2.0 / 3.0)) - CreatedHeight);
    m_twips.moveLeft(screenTw.x() + int(RoundHalfEven((screenTw.width() - CreatedWidth) / 2.0)));
    placeTwips();
    KeepRoundedCorners(this, CornerSize, CornerSize);

    centreTimer.setObjectName(u"centreTimer"_s);
    riseTimer.setObjectName(u"riseTimer"_s);
    for (QTimer* t : {&centreTimer, &riseTimer}) {
        t->setParent(this);
        t->setInterval(AnimationTickMs);
        t->start();
    }
    connect(&centreTimer, &QTimer::timeout, this, &Toast::keepCentred);
    connect(&riseTimer, &QTimer::timeout, this, &Toast::slideStep);
}

void Toast::setMessage(const QString& text)
{
    msg->setText(text);
    msg->adjustSize();
    const QSize labelTw = PixelsToTwips(msg->size());
    m_twips.setHeight(labelTw.height() + MarginHeight);
    m_twips.setWidth(labelTw.width() + MarginWidth);
    msg->move(TwipsToPixels(QPoint(LabelLeft, LabelTop)));
    placeTwips();
    show();
}

void Toast::tick()
{
    if (centreTimer.isActive())
        keepCentred();
    if (riseTimer.isActive())
        slideStep();
    if (m_fader->timer().isActive())
        m_fader->fadeStep();
}

void Toast::keepCentred()
{
    const QRect screenTw = m_screen.screenTwips();
    m_twips.moveLeft(screenTw.x() + int(RoundHalfEven(screenTw.width() / 2.0 - m_twips.width() / 2.0)));
    placeTwips();
}

void Toast::slideStep()
{
    m_twips.moveTop(m_twips.top() - RisePerTick);
    const QRect screenTw = m_screen.screenTwips();
    if (screenTw.y() + screenTw.height() / 3.0 + m_twips.height() >= m_twips.top())
        riseTimer.stop();
    placeTwips();
}

void Toast::placeTwips()
{
    setGeometry(TwipsToPixels(m_twips));
}

Toaster::Toaster(const ScreenMetrics& screen) : m_screen(screen) {}

Toaster::~Toaster()
{
    delete m_toast.data();
}

void Toaster::ShowToast(const QString& text)
{
    // A toast that is up is asked to close: it refuses and fades out, carrying the new text.
    // One that has already faded out is on its way to deletion: start a new one.
    if (m_toast && m_toast->fader().fadedOut())
        m_toast.clear();
    if (m_toast)
        m_toast->close();
    if (!m_toast)
        m_toast = new Toast(m_screen);
    m_toast->setMessage(text);
}

} // namespace vela
