#include "leaf.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

QImage Leaf::frame(int index)
{
    const int size = 128;
    const qreal t = qreal(index) / frameCount; // 0 … 1 over one loop
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);

    // Sway on a shallow arc, tilt with the sway, and turn about the long axis.
    const qreal swing = std::sin(2 * M_PI * t);
    const qreal x = 64 + 26 * swing;
    const qreal y = 60 + 10 * std::cos(4 * M_PI * t);
    const qreal turn = std::cos(2 * M_PI * t);
    painter.translate(x, y);
    painter.rotate(-35 + 30 * swing);
    painter.scale(0.25 + 0.75 * std::abs(turn), 1.0);

    QPainterPath blade;
    blade.moveTo(0, -42);
    blade.cubicTo(26, -30, 26, 18, 0, 38);
    blade.cubicTo(-26, 18, -26, -30, 0, -42);
    QLinearGradient fill(-20, -40, 20, 40);
    // The underside shows when the leaf has turned over: a little paler.
    const bool underside = turn < 0;
    fill.setColorAt(0, underside ? QColor(0xf6, 0xd3, 0x65) : QColor(0xf4, 0xb9, 0x3a));
    fill.setColorAt(0.55, underside ? QColor(0xf0, 0xa0, 0x50) : QColor(0xe8, 0x7a, 0x2a));
    fill.setColorAt(1, underside ? QColor(0xd9, 0x70, 0x3c) : QColor(0xc2, 0x4e, 0x22));
    painter.setPen(QPen(QColor(0x9a, 0x3d, 0x16), 1.6));
    painter.setBrush(fill);
    painter.drawPath(blade);

    QPen vein(QColor(0x9a, 0x3d, 0x16, 200), 1.6);
    vein.setCapStyle(Qt::RoundCap);
    painter.setPen(vein);
    painter.drawLine(QPointF(0, -36), QPointF(0, 50)); // midrib runs on into the stalk
    for (int i = 0; i < 4; ++i) {
        const qreal vy = -22 + i * 13;
        painter.drawLine(QPointF(0, vy + 8), QPointF(13 - i * 1.5, vy - 2));
        painter.drawLine(QPointF(0, vy + 8), QPointF(-13 + i * 1.5, vy - 2));
    }
    painter.end();
    return image;
}
