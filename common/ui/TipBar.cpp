/*
 * A frameless top-level strip across the top of the screen that starts fully above the screen and
 * eases down on a timer. The close button, or any outside close, starts a second timer that eases
 * it back up. At the top it writes the current tip's names to the state files, marks itself gone
 * and closes, which deletes it. Hovering the text recolours it, and a left click on it opens the
 * tip's link in the browser.
 */
#include "TipBar.h"

#include "DesignFont.h"
#include "DesktopLayer.h"
#include "Picture.h"
#include "PictureButton.h"
#include "files/StateFiles.h"
#include "platform/Platform.h"
#include "values/Twips.h"

#include <QCloseEvent>
#include <QMouseEvent>
#include <QUrl>
#include <cmath>

using namespace Qt::StringLiterals;

namespace vela {

namespace {
constexpr int BarHeight = 555;
constexpr int TextLeft = 720;
constexpr int TextTop = 120;
// Each slide-in tick moves the bar 1/12 of its remaining distance: from −555 the first tick
// reaches −508.75.
constexpr double SlideInFraction = 12;
constexpr double SlideOutFraction = 8;
// Within this many twips of the end, a slide snaps to it, so the easing stops after a finite
// number of ticks.
constexpr double SnapDistance = 10;
const QColor HoverColour(0, 178, 238);
} // namespace

TipBar::TipBar(const ScreenMetrics& screen, BrowserOpener& browser, QString installRoot, MessageState& state)
    : QWidget(nullptr,
              Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool | Qt::WindowDoesNotAcceptFocus),
      m_screen(screen), m_browser(browser), m_installRoot(std::move(installRoot)), m_state(state)
{
    setObjectName(u"topis"_s);
    EnterTopLayer(this);
    setAccessibleName(u"提示栏"_s);
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_ShowWithoutActivating);
    // Tracking delivers moves with no button held, so mouseMoveEvent can reset the hover looks.
    setMouseTracking(true);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(255, 255, 128));
    setPalette(p);

    const int widthTw = m_screen.screenTwips().width();

    m_decoration = new QLabel(this);
    m_decoration->setObjectName(u"decoration"_s);
    const QPixmap deco = InstalledPicture(m_installRoot, u"topis_deco.png"_s);
    m_decoration->setPixmap(deco);
    // The decoration is a 360-twip square centred vertically: (555 − 360) / 2 = 97 in integer
    // arithmetic.
    m_decoration->setGeometry(TwipsToPixels(QRect(240, (BarHeight - 360) / 2, 360, 360)));
    m_decoration->setScaledContents(true);

    m_textLabel = new QLabel(this);
    m_textLabel->setObjectName(u"textLabel"_s);
    m_textLabel->setTextFormat(Qt::PlainText);
    m_textLabel->setFont(DesignFont(12, true));
    m_textLabel->setCursor(Qt::PointingHandCursor);
    m_textLabel->setWordWrap(false);
    // The bar watches the label's enter, leave and release events in eventFilter.
    m_textLabel->installEventFilter(this);
    // The label is as wide as the screen from TextLeft, so it runs past the bar's right edge;
    // raise() below keeps the close button drawn above it.
    m_textLabel->setGeometry(TwipsToPixels(QRect(TextLeft, TextTop, widthTw, BarHeight - 2 * TextTop)));
    setTextColour(Qt::black);

    m_closeButton = new PictureButton(m_installRoot, u"close"_s, this);
    m_closeButton->setObjectName(u"closeButton"_s);
    m_closeButton->setAccessibleName(u"关闭"_s);
    connect(m_closeButton, &PictureButton::clicked, this, &TipBar::slideOut);
    const int closeWidthTw = PixelsToTwips(m_closeButton->width());
    const int closeHeightTw = PixelsToTwips(m_closeButton->height());
    // The close button sits flush right and centred in height; a button taller than the bar is
    // clamped to the top edge.
    m_closeButton->move(
        TwipsToPixels(QPoint(widthTw - closeWidthTw, std::max(0, (BarHeight - closeHeightTw) / 2))));
    m_closeButton->raise();

    // The bar is placed entirely above the screen before the first slide-in tick.
    m_top = -BarHeight;
    place();

    // Both slides tick at the animation tick: their speeds are per tick.
    slideInTimer.setObjectName(u"slideInTimer"_s);
    slideOutTimer.setObjectName(u"slideOutTimer"_s);
    for (QTimer* t : {&slideInTimer, &slideOutTimer}) {
        t->setParent(this);
        t->setInterval(AnimationTickMs);
    }
    connect(&slideInTimer, &QTimer::timeout, this, &TipBar::slideInStep);
    connect(&slideOutTimer, &QTimer::timeout, this, &TipBar::slideOutStep);
    // Only the slide-in starts here; the slide-out waits for slideOut().
    slideInTimer.start();
}

int TipBar::heightTwips() const
{
    return BarHeight;
}

void TipBar::setTip(const QString& text)
{
    setWindowTitle(text);
    m_textLabel->setText(text);
    m_textLabel->setAccessibleName(text);
}

void TipBar::place()
{
    const QRect screen = m_screen.screenTwips();
    // The top is rounded to whole twips; the bar always spans the screen's full width.
    setGeometry(
        TwipsToPixels(QRect(screen.x(), screen.y() + int(std::lround(m_top)), screen.width(), BarHeight)));
}

void TipBar::slideInStep()
{
    m_top -= m_top / SlideInFraction;
    // Example: from −11 a tick gives about −10.08, which is below −10, so one more tick is needed
    // before it snaps to 0.
    if (m_top >= -SnapDistance) {
        m_top = 0;
        slideInTimer.stop();
    }
    place();
}

void TipBar::slideOut()
{
    // Stops the slide-in so the two timers never move the bar at once.
    slideInTimer.stop();
    slideOutTimer.start();
}

void TipBar::slideOutStep()
{
    // BarHeight − |m_top| is the part still on screen: from 0 the first tick gives −69.375, the
    // next about −130.08.
    m_top -= (BarHeight - std::abs(m_top)) / SlideOutFraction;
    if (m_top <= SnapDistance - BarHeight) {
        m_top = -BarHeight;
        slideOutTimer.stop();
        // Ends at exactly −BarHeight, whatever the last step was.
        place();
        recordSeen();
        // Must be set before close(), or closeEvent would turn this close into another slide-out.
        m_gone = true;
        close();
        return;
    }
    place();
}

void TipBar::recordSeen()
{
    // Three state files record the tip, the global title and the account title; lastTipName is
    // updated in memory to match.
    const StateFiles files(m_installRoot);
    files.write(statefile::LastTip, m_state.currentTipName);
    files.write(statefile::LastMessageTitle, m_state.currentGlobalTitle);
    files.write(statefile::LastAccountMessageTitle, m_state.currentAccountTitle);
    m_state.lastTipName = m_state.currentTipName;
}

void TipBar::openLink()
{
    // The callers always set a link; "none" still must not become an address.
    if (HasLink(m_state.tipLink))
        m_browser.open(QUrl::fromUserInput(m_state.tipLink.trimmed()));
}

void TipBar::setTextColour(const QColor& colour)
{
    // A QLabel draws its text in the palette's WindowText colour.
    QPalette p = m_textLabel->palette();
    p.setColor(QPalette::WindowText, colour);
    m_textLabel->setPalette(p);
}

void TipBar::mouseMoveEvent(QMouseEvent* event)
{
    // A move the bar itself receives clears both hover looks.
    setTextColour(Qt::black);
    m_closeButton->showLook(PictureButton::Look::Normal);
    QWidget::mouseMoveEvent(event);
}

bool TipBar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_textLabel) {
        switch (event->type()) {
        case QEvent::Enter:
            setTextColour(HoverColour);
            break;
        case QEvent::Leave:
            setTextColour(Qt::black);
            break;
        case QEvent::MouseButtonRelease:
            // Like a button, the link opens only for a left release still inside the label.
            if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton &&
                m_textLabel->rect().contains(static_cast<QMouseEvent*>(event)->position().toPoint()))
                openLink();
            break;
        default:
            break;
        }
    }
    // The base filter is always returned, so the label still handles its own events.
    return QWidget::eventFilter(watched, event);
}

void TipBar::closeEvent(QCloseEvent* event)
{
    // Closed from outside before it went up: go the same way as the close button, so the tip
    // is still recorded as seen.
    if (!m_gone) {
        // Ignoring keeps the window; slideOutStep closes it later with m_gone set.
        event->ignore();
        slideOut();
        return;
    }
    QWidget::closeEvent(event);
}

} // namespace vela
