#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QTimer>

class QWidget;

namespace vela {

// The sizes of a window that rolls down, in twips, and the speed of its rolling.
struct RollDownShape
{
    // What ends the window once it is rolled up.
    enum class Ending
    {
        CloseWhenRolledUp,     // it starts fading out then, and closes when faded out
        FadeOutWhileRollingUp, // it fades out as it rolls up, and hides when rolled up
    };

    int width = 0;
    int startHeight = 0; // the height it is made with
    int fullHeight = 0;  // unrolled
    int snapHeight = 0;  // unrolling that reaches this snaps to the full height
    int endHeight = 0;   // rolling up ends at or below this
    int fraction = 5; // a tick unrolls this fraction of what is left, or rolls up this fraction of the height
    Ending ending = Ending::CloseWhenRolledUp;
};

// The life of a small pop-up that rolls down: made at its start height, it unrolls downwards
// while it fades in, and rolls up again before it fades out and is deleted. A highlight bar in it
// may follow the pointer, and it may roll up by itself when the pointer never came or has left.
// It lives as a child of the window, which must have its object name already: the fade is the
// name's. The window's rectangle is kept in twips. Every timer but the two delays ticks at the
// animation tick, and each tick is a member tests can call.
class RollDown final : public QObject
{
    Q_OBJECT
public:
    // The window is cut to rounded corners of this size in pixels.
    static constexpr int CornerSize = 15;

    RollDown(QWidget* window, const RollDownShape& shape, QPoint topLeftTwips = {});

    static RollDown* of(const QWidget* window);

    // The window's rectangle in screen twips.
    QRect geometryTwips() const { return m_twips; }
    void moveTo(QPoint topLeftTwips);

    // Rolls the window up, and the shape's ending follows. Calling it again does nothing more.
    void RollUp();
    bool rollingUp() const { return m_rollingUp; }

    // From now on the bar follows the pointer, a tenth of the way each tick, until it is rolled up.
    void followPointerWith(QWidget* bar);
    // The bar's step for a pointer at this vertical screen position in pixels.
    void MoveBarTowards(int pointerScreenY);

    // Rolling up by itself: when the pointer has not come within untouchedMs (counted from now),
    // or leftMs after it left. Whether the pointer is on the window is looked at while
    // pointerTimer runs. Calling it again changes the delays; a count under way starts again.
    void closeWhenLeft(int untouchedMs, int leftMs);
    // What pointerTimer does for a window that rolls up by itself, with the pointer at a screen
    // position in pixels.
    void TrackPointer(QPoint globalPixels);

    // One tick of each timer.
    void onUnrollTick();
    void onRollUpTick();
    void onPointerTick();

    QTimer unrollTimer;
    QTimer rollUpTimer;
    QTimer pointerTimer;   // the bar follows the pointer, or the window looks for it leaving
    QTimer untouchedDelay; // the pointer never came: rolls up
    QTimer leftDelay;      // the pointer has left: rolls up

signals:
    // Unrolled to the full height.
    void unrolled();

private:
    void setHeight(int twips);

    QWidget* m_window;
    RollDownShape m_shape;
    QRect m_twips;
    QPointer<QWidget> m_bar;
    bool m_rollingUp = false;
    bool m_closesWhenLeft = false;
};

} // namespace vela
