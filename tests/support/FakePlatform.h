#pragma once

#include "platform/Platform.h"

#include <QList>
#include <QPair>

namespace vela {

// An offscreen platform for tests: a screen of any size, and records of what was asked.
class FakePlatform final : public ScreenMetrics,
                           public DesktopShell,
                           public ProgramStarter,
                           public BrowserOpener,
                           public ProcessControl
{
public:
    // Screen size in pixels and the taskbar's height in pixels (at the bottom).
    explicit FakePlatform(int width = 1024, int height = 768, int taskbar = 40);

    void setScreen(int width, int height, int taskbar);
    // Where the primary monitor's top left corner stands on the desktop, in pixels (another monitor
    // may lie left of it).
    void setScreenOrigin(QPoint pixels);

    QRect screenTwips() const override { return m_screen; }
    QRect workAreaTwips() const override { return m_workArea; }
    void placeInDesktopLayer(QWindow* window) override;
    void minimiseAll() override { ++minimiseAllCalls; }
    bool start(const QString& path, const QStringList& arguments = {}, const Handed& handed = {}) override;
    bool open(const QUrl& url) override;
    void exitNow(int code) override;

    Platform platform() { return {this, this, this, this, this}; }

    QList<QPair<QString, QStringList>> started;
    QList<Handed> handedTo; // what each started program was handed, in the same order
    QList<QUrl> opened;
    QList<QWindow*> desktopLayer;
    QList<int> exits;
    int minimiseAllCalls = 0;
    bool startSucceeds = true;

private:
    QRect m_screen;
    QRect m_workArea;
};

} // namespace vela
