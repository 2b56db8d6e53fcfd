/*
 * Shows a frameless full-screen splash with a welcome picture centred on it; after the fourth tick
 * of a one-second timer it stops the timer, closes the window and emits finished.
 */
#include "SplashWindow.h"

#include "core/Client.h"
#include "ui/Picture.h"
#include "values/Twips.h"

#include <QDir>
#include <QPixmap>

using namespace Qt::StringLiterals;

namespace vela {

SplashWindow::SplashWindow(Client& client) : QWidget(nullptr, Qt::FramelessWindowHint), m_client(client)
{
    setObjectName(u"welcome"_s);
    setAttribute(Qt::WA_DeleteOnClose);
    setStyleSheet(u"#welcome { background: #10243c; }"_s);
    const QRect screen = client.platform().screen->screenTwips();
    setGeometry(TwipsToPixels(screen));

    m_picture = new QLabel(this);
    m_picture->setObjectName(u"welcomepic"_s);
    // Read past Qt's picture cache, which would keep the full-size picture for half a minute after
    // the splash has gone.
    const QPixmap pic = PictureFromFile(QDir(client.installRoot()).filePath(u"res/pic/jpg/welcome.jpg"_s));
    m_picture->setPixmap(pic);
    const QSize picSize = pic.isNull() ? QSize(0, 0) : pic.size();
    // Centring is worked in twips, the unit of the screen rectangle: a 19200-twip-wide screen and
    // a 6000-twip picture give a left edge of 9600 − 3000 = 6600. A null picture gives a zero-size
    // label at the centre.
    const int widthTw = PixelsToTwips(picSize.width());
    const int heightTw = PixelsToTwips(picSize.height());
    m_picture->setGeometry(TwipsToPixels(
        QRect(screen.width() / 2 - widthTw / 2, screen.height() / 2 - heightTw / 2, widthTw, heightTw)));

    m_timer.setInterval(1000);
    connect(&m_timer, &QTimer::timeout, this, &SplashWindow::onTick);
    m_timer.start();
}

void SplashWindow::onTick()
{
    ++m_ticks;
    if (m_ticks < 4)
        return;
    m_timer.stop();
    // WA_DeleteOnClose only defers the deletion, so finished is still emitted from a live object.
    close();
    emit finished();
}

} // namespace vela
