#pragma once

#include <QLabel>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QTimer>
#include <QWidget>

namespace vela {

class ScreenMetrics;
class WindowFader;

// The toast `msg`: a small dark window that rises from the lower third of the screen, fades in,
// fades out by itself and closes (and is deleted) when its opacity reaches 0. Geometry is kept
// in twips; the three timers tick at the animation tick and tick() runs one step of each.
class Toast final : public QWidget
{
    Q_OBJECT
public:
    explicit Toast(const ScreenMetrics& screen);

    // Puts text into the label, fits the window around it and shows it without activating it.
    void setMessage(const QString& text);

    QString text() const { return msg->text(); }
    QRect geometryTwips() const { return m_twips; }
    QLabel* label() const { return msg; }
    WindowFader& fader() const { return *m_fader; }

    // One tick of each timer: centreTimer, riseTimer and the fader's.
    void tick();
    // centreTimer: keeps the toast centred across the screen after its width changed.
    void keepCentred();
    // riseTimer: rises 25 twips a tick until it is a third of the screen high.
    void slideStep();

    QTimer centreTimer;
    QTimer riseTimer;

private:
    void placeTwips();

    const ScreenMetrics& m_screen;
    QLabel* msg;
    WindowFader* m_fader;
    QRect m_twips;
};

// Owns the one toast window of a program: a second toast while one is up replaces the text of
// that window, which keeps fading out.
class Toaster final
{
public:
    explicit Toaster(const ScreenMetrics& screen);
    ~Toaster();
    Toaster(const Toaster&) = delete;
    Toaster& operator=(const Toaster&) = delete;

    // Returns at once; the toast appears and goes by itself.
    void ShowToast(const QString& text);
    // The toast that is up, or null.
    Toast* toast() const { return m_toast; }

private:
    const ScreenMetrics& m_screen;
    QPointer<Toast> m_toast;
};

} // namespace vela
