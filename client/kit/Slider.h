#pragma once

#include <QObject>
#include <QTimer>
#include <functional>

class QWidget;

namespace vela {

class ScreenMetrics;

// The sliding of a full-screen window: it comes in from the right edge and leaves to it.
// Each tick moves a tenth of the remaining distance; the window is created off screen to the
// right with its slide-in already running.
class Slider final : public QObject
{
    Q_OBJECT
public:
    // departureMargin: how close to the right edge a leaving window counts as gone.
    Slider(QWidget* window, const ScreenMetrics& screen, int departureMargin = 15);

    static Slider* of(const QWidget* window);

    void SlideIn();
    void SlideOut();
    void onSlideInTick();  // slide-in
    void onSlideOutTick(); // slide-out

    float left() const { return m_left; }
    void setLeft(float twips);

    QTimer slideInTimer;
    QTimer slideOutTimer;
    std::function<void()> onArrival;
    std::function<void()> onDeparture;

private:
    void place();

    QWidget* m_window;
    const ScreenMetrics& m_screen;
    int m_departureMargin;
    float m_left;
};

} // namespace vela
