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
    huadong.setObjectName(u"huadong"_s);
    huadong1.setObjectName(u"huadong1"_s);
    huadong.setInterval(AnimationTickMs);
    huadong1.setInterval(AnimationTickMs);
    connect(&huadong, &QTimer::timeout, this, &Slider::HuadongTick);
    connect(&huadong1, &QTimer::timeout, this, &Slider::Huadong1Tick);
    place();
    huadong.start();
}

Slider* Slider::of(const QWidget* window)
{
    return window ? window->findChild<Slider*>(u"slider"_s, Qt::FindDirectChildrenOnly) : nullptr;
}

void Slider::SlideIn()
{
    huadong1.stop();
    huadong.start();
}

void Slider::SlideOut()
{
    huadong.stop();
    huadong1.start();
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

void Slider::HuadongTick()
{
    m_left = m_left - m_left / 10.0f;
    const bool arrived = m_left <= 15.0f;
    if (arrived) {
        m_left = 0;
        huadong.stop();
    }
    place();
    if (arrived)
        qCDebug(lcSlide) << m_window->objectName() << "arrived";
    if (arrived && onArrival)
        onArrival();
}

void Slider::Huadong1Tick()
{
    const float width = float(m_screen.screenTwips().width());
    m_left = m_left + (width - m_left) / 10.0f;
    const bool gone = m_left >= width - float(m_departureMargin);
    if (gone) {
        m_left = width;
        m_window->hide();
        huadong1.stop();
    }
    place();
    if (gone && onDeparture)
        onDeparture();
}

} // namespace vela
