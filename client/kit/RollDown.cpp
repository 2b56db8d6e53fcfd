#include "RollDown.h"

#include "platform/Platform.h"
#include "ui/TwipsPlacement.h"
#include "ui/WindowFader.h"
#include "ui/WindowShape.h"
#include "values/Twips.h"

#include <QCursor>
#include <QWidget>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace vela {

RollDown::RollDown(QWidget* window, const RollDownShape& shape, QPoint topLeftTwips)
    : QObject(window), m_window(window), m_shape(shape),
      m_twips(topLeftTwips, QSize(shape.width, shape.startHeight))
{
    setObjectName(u"rollDown"_s);
    window->setAttribute(Qt::WA_DeleteOnClose);
    setHeight(shape.startHeight);
    // Opacity 0 now, fading in once shown; a request to close becomes a fade-out.
    WindowFader::attach(window);
    KeepRoundedCorners(window, CornerSize, CornerSize);

    unrollTimer.setObjectName(u"unrollTimer"_s);
    rollUpTimer.setObjectName(u"rollUpTimer"_s);
    pointerTimer.setObjectName(u"pointerTimer"_s);
    untouchedDelay.setObjectName(u"untouchedDelay"_s);
    leftDelay.setObjectName(u"leftDelay"_s);
    for (QTimer* timer : {&unrollTimer, &rollUpTimer, &pointerTimer, &untouchedDelay, &leftDelay}) {
        timer->setParent(this);
        timer->setInterval(AnimationTickMs);
    }
    connect(&unrollTimer, &QTimer::timeout, this, &RollDown::onUnrollTick);
    connect(&rollUpTimer, &QTimer::timeout, this, &RollDown::onRollUpTick);
    connect(&pointerTimer, &QTimer::timeout, this, &RollDown::onPointerTick);
    connect(&untouchedDelay, &QTimer::timeout, this, &RollDown::RollUp);
    connect(&leftDelay, &QTimer::timeout, this, &RollDown::RollUp);
    unrollTimer.start();
}

RollDown* RollDown::of(const QWidget* window)
{
    return window ? window->findChild<RollDown*>(u"rollDown"_s, Qt::FindDirectChildrenOnly) : nullptr;
}

void RollDown::moveTo(QPoint topLeftTwips)
{
    m_twips.moveTopLeft(topLeftTwips);
    setHeight(m_twips.height());
}

void RollDown::setHeight(int twips)
{
    m_twips.setHeight(twips);
    QRect pixels = TwipsToPixels(m_twips);
    // A window needs at least one row of pixels.
    pixels.setHeight(std::max(1, pixels.height()));
    m_window->setGeometry(pixels);
}

void RollDown::RollUp()
{
    if (m_rollingUp)
        return;
    m_rollingUp = true;
    // Unrolling and rolling up would fight over the height.
    unrollTimer.stop();
    // A window on its way out looks for the pointer no more; a menu's bar follows it to the end.
    if (m_closesWhenLeft) {
        pointerTimer.stop();
        leftDelay.stop();
        untouchedDelay.stop();
    }
    rollUpTimer.start();
    if (m_shape.ending == RollDownShape::Ending::FadeOutWhileRollingUp)
        m_window->close(); // refused until the fade-out has run, which it starts
}

void RollDown::onUnrollTick()
{
    if (m_rollingUp) {
        unrollTimer.stop();
        return;
    }
    int height = m_twips.height();
    height += (m_shape.fullHeight - height) / m_shape.fraction;
    const bool snapped = height >= m_shape.snapHeight;
    if (snapped) {
        height = m_shape.fullHeight;
        unrollTimer.stop();
    }
    setHeight(height);
    if (snapped)
        emit unrolled();
}

void RollDown::onRollUpTick()
{
    int height = m_twips.height();
    height -= height / m_shape.fraction;
    setHeight(height);
    if (height > m_shape.endHeight)
        return;
    rollUpTimer.stop();
    pointerTimer.stop();
    if (m_shape.ending == RollDownShape::Ending::CloseWhenRolledUp)
        m_window->close(); // refused until the fade-out has run, which it starts
    else
        m_window->hide();
}

void RollDown::followPointerWith(QWidget* bar)
{
    m_bar = bar;
    pointerTimer.start();
}

void RollDown::MoveBarTowards(int pointerScreenY)
{
    if (!m_bar)
        return;
    QRect bar = TwipsGeometry(m_bar);
    const int target = PixelsToTwips(pointerScreenY) - m_twips.top() - bar.height() / 2;
    bar.moveTop(bar.top() + (target - bar.top()) / 10);
    SetTwipsGeometry(m_bar, bar);
}

void RollDown::closeWhenLeft(int untouchedMs, int leftMs)
{
    const bool first = !m_closesWhenLeft;
    m_closesWhenLeft = true;
    leftDelay.setInterval(leftMs);
    untouchedDelay.setInterval(untouchedMs); // a running count starts again with the new length
    if (first)
        untouchedDelay.start();
}

void RollDown::TrackPointer(QPoint globalPixels)
{
    if (m_rollingUp)
        return;
    if (!m_window->frameGeometry().contains(globalPixels)) {
        // The delay counts from when the pointer left, not from the latest tick.
        if (!leftDelay.isActive())
            leftDelay.start();
        return;
    }
    untouchedDelay.stop();
    leftDelay.stop();
}

void RollDown::onPointerTick()
{
    const QPoint pointer = QCursor::pos();
    if (m_bar)
        MoveBarTowards(pointer.y());
    if (m_closesWhenLeft)
        TrackPointer(pointer);
}

} // namespace vela
