#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

namespace vela {

// How one kind of small window fades. Opacities run from 0 to 255.
struct FadeProfile
{
    double inStep = 9;          // added per tick while fading in
    int inLimit = 255;          // fade-in ends when the opacity reaches this or more…
    int inEnd = 255;            // …and the opacity is then set to this
    bool outAfterIn = false;    // the fade-out begins by itself once the fade-in ends
    double outStep = 9;         // taken per tick while fading out
    bool halfEvenSteps = false; // steps are rounded to nearest, ties to even

    // The windows that fade, by their object names.
    static FadeProfile toast();        // msg
    static FadeProfile userPopup();    // userpop
    static FadeProfile hotKeyMenu();   // loginmenu
    static FadeProfile iconMenu();     // menu
    static FadeProfile messagePopup(); // rightfoot
    // The profile for a window's object name; a plain +9/−9 fade for names not in the table.
    static FadeProfile forWindow(const QString& objectName);
};

// Fades a small window in when it is shown and turns every request to close it into a
// fade-out; only when the fade-out reaches 0 does the window really close. Lives as a child of
// the window. The `m_fadeTimer` timer ticks at the animation tick; fadeStep() is one tick.
class WindowFader final : public QObject
{
    Q_OBJECT
public:
    WindowFader(QWidget* window, const FadeProfile& profile);

    // The fader of a window, if it has one.
    static WindowFader* of(const QWidget* window);
    // Gives a window the fade of its object name, once; a window that has one keeps it.
    static WindowFader* attach(QWidget* window);

    int opacity() const { return m_opacity; }
    bool fadingIn() const { return m_fadingIn; }
    bool fadedOut() const { return m_fadedOut; }
    const FadeProfile& profile() const { return m_profile; }
    QTimer& timer() { return m_fadeTimer; }

    // Starts the fade-out from wherever the opacity is now (what a close request does).
    void beginFadeOut();
    // One tick of `m_fadeTimer`.
    void fadeStep();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void restart();
    int stepped(double delta) const;

    QWidget* m_window;
    FadeProfile m_profile;
    QTimer m_fadeTimer;
    int m_opacity = 0;
    bool m_fadingIn = true;
    bool m_fadedOut = false;
    bool m_shownSinceStart = false;
};

} // namespace vela
