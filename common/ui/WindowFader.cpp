/*
 * Defines per-window fade profiles and a fader object living as a child of its window. The fader
 * filters that window's Show and Close events: a show restarts the fade-in, and a close is refused
 * and becomes a fade-out. One timer drives fadeStep, which moves the opacity a step per tick and
 * applies it to the window. Only when the fade-out reaches 0 is the window closed for real, with
 * m_fadedOut set so the filter lets that close through.
 */
#include "WindowFader.h"

#include "WindowShape.h"
#include "platform/Platform.h"
#include "values/Numbers.h"

#include <QCloseEvent>

using namespace Qt::StringLiterals;

namespace vela {

FadeProfile FadeProfile::toast()
{
    // With ties to even, 4.5 steps from an even opacity give 4 per tick, so the fade-in passes 205
    // at 208 and drops to 195. Fading out, 195 − 2.5 rounds to 192, then mostly 2 per tick.
    return {.inStep = 4.5,
            .inLimit = 205,
            .inEnd = 195,
            .outAfterIn = true,
            .outStep = 2.5,
            .halfEvenSteps = true};
}
FadeProfile FadeProfile::userPopup()
{
    return {
        .inStep = 9, .inLimit = 255, .inEnd = 255, .outAfterIn = false, .outStep = 9, .halfEvenSteps = false};
}
FadeProfile FadeProfile::hotKeyMenu()
{
    return {
        .inStep = 9, .inLimit = 185, .inEnd = 185, .outAfterIn = false, .outStep = 9, .halfEvenSteps = false};
}
FadeProfile FadeProfile::iconMenu()
{
    return {
        .inStep = 9, .inLimit = 215, .inEnd = 215, .outAfterIn = false, .outStep = 9, .halfEvenSteps = false};
}
FadeProfile FadeProfile::messagePopup()
{
    return {
        .inStep = 6, .inLimit = 255, .inEnd = 255, .outAfterIn = false, .outStep = 7, .halfEvenSteps = false};
}

FadeProfile FadeProfile::forWindow(const QString& objectName)
{
    if (objectName == u"msg"_s)
        return toast();
    if (objectName == u"userpop"_s)
        return userPopup();
    if (objectName == u"loginmenu"_s)
        return hotKeyMenu();
    if (objectName == u"menu"_s)
        return iconMenu();
    if (objectName == u"rightfoot"_s)
        return messagePopup();
    // An unknown name gets the defaults of FadeProfile.
    return {};
}

WindowFader::WindowFader(QWidget* window, const FadeProfile& profile)
    : QObject(window), m_window(window), m_profile(profile)
{
    setObjectName(u"fader"_s);
    m_fadeTimer.setObjectName(u"fadeTimer"_s);
    m_fadeTimer.setParent(this);
    m_fadeTimer.setInterval(AnimationTickMs);
    connect(&m_fadeTimer, &QTimer::timeout, this, &WindowFader::fadeStep);
    window->installEventFilter(this);
    // The window is made transparent at once so it never shows at full opacity before the first
    // tick.
    SetWindowAlpha(window, 0);
    // An already visible window has had its Show event, so the fade starts here instead.
    if (window->isVisible())
        restart();
}

WindowFader* WindowFader::of(const QWidget* window)
{
    // Only direct children named "fader" count.
    return window ? window->findChild<WindowFader*>(u"fader"_s, Qt::FindDirectChildrenOnly) : nullptr;
}

WindowFader* WindowFader::attach(QWidget* window)
{
    if (!window)
        return nullptr;
    if (WindowFader* fader = of(window))
        return fader;
    return new WindowFader(window, FadeProfile::forWindow(window->objectName()));
}

void WindowFader::restart()
{
    m_opacity = 0;
    m_fadingIn = true;
    m_fadedOut = false;
    m_shownSinceStart = true;
    SetWindowAlpha(m_window, 0);
    m_fadeTimer.start();
}

void WindowFader::beginFadeOut()
{
    // After fading out, a further close request starts nothing.
    if (m_fadedOut)
        return;
    // Called during a fade-in, this reverses it from the current opacity.
    m_fadingIn = false;
    m_fadeTimer.start();
}

int WindowFader::stepped(double delta) const
{
    const double next = m_opacity + delta;
    // Without half-even rounding, int() truncates toward zero.
    return m_profile.halfEvenSteps ? int(RoundHalfEven(next)) : int(next);
}

void WindowFader::fadeStep()
{
    // A tick left over after the fade-out only stops the timer.
    if (m_fadedOut) {
        m_fadeTimer.stop();
        return;
    }
    if (m_fadingIn) {
        m_opacity = stepped(m_profile.inStep);
        if (m_opacity >= m_profile.inLimit) {
            // inEnd may be below inLimit, so the opacity can step back when the fade-in ends.
            m_opacity = m_profile.inEnd;
            if (m_profile.outAfterIn) {
                m_fadingIn = false;
                // The timer keeps running and the next tick starts the fade-out.
                m_fadeTimer.start();
            } else {
                m_fadeTimer.stop();
            }
        }
    } else {
        m_opacity = stepped(-m_profile.outStep);
        if (m_opacity <= 0) {
            m_opacity = 0;
            // Set before close() so the filter passes this Close event through.
            m_fadedOut = true;
            m_fadeTimer.stop();
            m_window->close();
            return;
        }
    }
    SetWindowAlpha(m_window, m_opacity);
}

bool WindowFader::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_window)
        return false;
    switch (event->type()) {
    case QEvent::Show:
        // A window shown again after it faded out and closed fades in anew.
        if (!m_shownSinceStart || m_fadedOut)
            restart();
        break;
    case QEvent::Close:
        if (!m_fadedOut) {
            // The refused close is consumed here and the window stays open until the fade reaches
            // 0.
            event->ignore();
            beginFadeOut();
            return true;
        }
        break;
    default:
        break;
    }
    return false;
}

} // namespace vela
