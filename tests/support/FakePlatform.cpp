/*
 * Records each platform request in public lists instead of carrying it out. It keeps the screen
 * and the work area in twips, built from pixel sizes with the taskbar at the bottom.
 */
#include "FakePlatform.h"

#include "values/Twips.h"

namespace vela {

FakePlatform::FakePlatform(int width, int height, int taskbar)
{
    setScreen(width, height, taskbar);
}

void FakePlatform::setScreen(int width, int height, int taskbar)
{
    m_screen = PixelsToTwips(QRect(0, 0, width, height));
    // The work area is the screen minus the taskbar: a 1024×768 screen with a 40 px taskbar gives
    // a 1024×728 area.
    m_workArea = PixelsToTwips(QRect(0, 0, width, height - taskbar));
}

void FakePlatform::setScreenOrigin(QPoint pixels)
{
    const QPoint twips(PixelsToTwips(pixels.x()), PixelsToTwips(pixels.y()));
    // The work area is moved first, while m_screen still holds the old corner, so both rectangles
    // shift by the same offset.
    m_workArea.translate(twips - m_screen.topLeft());
    m_screen.moveTopLeft(twips);
}

void FakePlatform::placeInDesktopLayer(QWindow* window)
{
    desktopLayer << window;
}

bool FakePlatform::start(const QString& path, const QStringList& arguments, const Handed& handed)
{
    started.append({path, arguments});
    handedTo.append(handed);
    return startSucceeds;
}

bool FakePlatform::open(const QUrl& url)
{
    // An address that isOpenable rejects is not recorded.
    if (!isOpenable(url))
        return false;
    opened << url;
    return true;
}

void FakePlatform::exitNow(int code)
{
    exits << code;
}

} // namespace vela
