#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QList>
#include <QString>

class QPainter;

// Shared drawing helpers for the demo pictures: soft gradients and shapes that
// look calm behind icons and text.
namespace Painting {

struct Palette
{
    QString name;
    QColor top;
    QColor bottom;
    QColor accent;
    QColor glow;
    QColor text; // the skin's text colour, readable on its background
};

const QList<Palette>& palettes();

// A full background: gradient, soft light blobs and one layered horizon.
// The variant only moves things around, so seven pictures of one skin match.
QImage background(const Palette& palette, QSize size, int variant);

// Rounded square with a diagonal gradient, the base of every app logo.
void roundedTile(QPainter& painter, const QRectF& rect, const QColor& from, const QColor& to);

QFont uiFont(qreal pixelSize, QFont::Weight weight = QFont::Normal);

bool saveImage(const QImage& image, const QString& fileName, int quality = -1);

} // namespace Painting
