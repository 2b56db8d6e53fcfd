/*
 * Draws the 460×100 login banner into a transparent premultiplied image. The layers are a rounded
 * blue gradient card, five fading white glows, a white tile holding a 2×2 grid of blue squares,
 * and a bold title over a smaller line of text, both in the UI font.
 */
#include "banners.h"

#include "painting.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

using namespace Qt::StringLiterals;

QImage Banners::loginBanner()
{
    const QSize size(460, 100);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);

    QPainterPath shape;
    shape.addRoundedRect(QRectF(0, 0, size.width(), size.height()), 12, 12);
    // The clip keeps the glows near the right edge inside the rounded corners.
    painter.setClipPath(shape);
    QLinearGradient base(0, 0, size.width(), size.height());
    base.setColorAt(0, QColor(0x3a, 0x7b, 0xd5));
    base.setColorAt(1, QColor(0x00, 0xb2, 0xee));
    painter.fillPath(shape, base);

    // Two soft rings on the right echo the five round screens of the desktop.
    for (int i = 0; i < 5; ++i) {
        // Centres alternate down and up. i=0 gives (330,62), i=1 gives (356,40) and i=4 gives
        // (434,62).
        const QPointF centre(330 + i * 26, 50 + (i % 2 ? -10 : 12));
        QRadialGradient bubble(centre, 30);
        bubble.setColorAt(0, QColor(255, 255, 255, 90));
        bubble.setColorAt(1, QColor(255, 255, 255, 0));
        painter.setPen(Qt::NoPen);
        painter.setBrush(bubble);
        painter.drawEllipse(centre, 30, 30);
    }
    painter.setBrush(QColor(255, 255, 255, 235));
    painter.drawRoundedRect(QRectF(24, 26, 48, 48), 12, 12);
    painter.setBrush(QColor(0x3a, 0x7b, 0xd5));
    // The squares sit at (32,34), (50,34), (32,52) and (50,52): 14 px each with 4 px gaps, leaving
    // 8 px margins inside the 48 px tile at (24,26).
    for (int i = 0; i < 4; ++i)
        painter.drawRoundedRect(QRectF(32 + (i % 2) * 18, 34 + (i / 2) * 18, 14, 14), 3, 3);

    painter.setPen(Qt::white);
    painter.setFont(Painting::uiFont(28, QFont::Bold));
    painter.drawText(QRectF(88, 14, 360, 40), Qt::AlignLeft | Qt::AlignVCenter, u"Vela 云桌面"_s);
    painter.setPen(QColor(255, 255, 255, 220));
    painter.setFont(Painting::uiFont(15));
    painter.drawText(QRectF(90, 54, 360, 30), Qt::AlignLeft | Qt::AlignVCenter,
                     u"你的应用和桌面，换台电脑也都在"_s);
    // Ends painting so the image is complete before it is returned.
    painter.end();
    return image;
}
