/*
 * Moves a full-screen window sideways by m_left twips from the primary screen's left edge, eased
 * by two timers that each cover a tenth of the remaining distance per tick. The constructor places
 * the window at the screen width, off to the right, and starts sliding in; SlideIn and SlideOut
 * stop one timer before starting the other. place turns m_left into geometry and masks the window
 * to the part still over the screen. onArrival and onDeparture run once a slide ends. The
 * ScreenMetrics is held by reference and must outlive the slider.
 */
#include "Slider.h"

#include "platform/Platform.h"
#include "values/Twips.h"

#include <QLoggingCategory>
#include <QRegion>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace vela {

Q_LOGGING_CATEGORY(lcSlide, "vela.slide", QtInfoMsg)

Slider::Slider(QWidget* window, const ScreenMetrics& screen, int departureMargin)
    : QObject(window), m_window(window), m_screen(screen), m_departureMargin(departureMargin),
      m_left(float(screen.screenTwips().width()))
{
    setObjectName(u"slider"_s);
    slideInTimer.setObjectName(u"slideInTimer"_s);
    slideOutTimer.setObjectName(u"slideOutTimer"_s);
    slideInTimer.setInterval(AnimationTickMs);
    slideOutTimer.setInterval(AnimationTickMs);
    connect(&slideInTimer, &QTimer::timeout, this, &Slider::onSlideInTick);
    connect(&slideOutTimer, &QTimer::timeout, this, &Slider::onSlideOutTick);
    place();
    slideInTimer.start();
}

Slider* Slider::of(const QWidget* window)
{
    return window ? window->findChild<Slider*>(u"slider"_s, Qt::FindDirectChildrenOnly) : nullptr;
}

void Slider::SlideIn()
{
    slideOutTimer.stop();
    slideInTimer.start();
}

void Slider::SlideOut()
{
    slideInTimer.stop();
    slideOutTimer.start();
}

void Slider::setLeft(float twips)
{
    m_left = twips;
    place();
}

void Slider::place()
{
    // The left is counted from the primary monitor's left edge, where the windows stand.
    const QRect screen = m_screen.screenTwips();
    const QRect twips(screen.x() + int(m_left), screen.y(), screen.width(), screen.height());
    m_window->setGeometry(TwipsToPixels(twips));
    // On its way the window shows only its part on that monitor: none of it lies over the next one.
    const int inside = TwipsToPixels(screen.width() - int(m_left));
    if (m_left > 0 && inside > 0)
        m_window->setMask(QRegion(0, 0, inside, m_window->height()));
    else if (!m_window->mask().isEmpty())
        m_window->clearMask();
}

void Slider::onSlideInTick()
{
    // Nine tenths remain each tick (1000, 900, 810…), which never reaches 0, so it snaps there at
    // 15 twips.
    m_left = m_left - m_left / 10.0f;
    const bool arrived = m_left <= 15.0f;
    if (arrived) {
        m_left = 0;
        slideInTimer.stop();
    }
    place();
    if (arrived)
        qCDebug(lcSlide) << m_window->objectName() << "arrived";
    if (arrived && onArrival)
        onArrival();
}

void Slider::onSlideOutTick()
{
    const float width = float(m_screen.screenTwips().width());
    m_left = m_left + (width - m_left) / 10.0f;
    const bool gone = m_left >= width - float(m_departureMargin);
    if (gone) {
        m_left = width;
        m_window->hide();
        slideOutTimer.stop();
    }
    place();
    if (gone && onDeparture)
        onDeparture();
}

} // namespace vela
