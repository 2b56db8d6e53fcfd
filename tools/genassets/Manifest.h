#pragma once

#include <QImage>
#include <QPainter>
#include <QSize>
#include <QString>
#include <functional>
#include <vector>

namespace genassets {

// One picture of the install root: where it goes, how large it is and what it is for.
struct Asset
{
    QString path;     // relative to the output folder, e.g. "res/pic/png/close_normal.png"
    QSize size;       // in pixels
    QString role;     // who shows it, in a few words
    bool transparent; // a PNG whose shape is cut out of a transparent canvas
    std::function<void(QPainter&, QSize)> paint;
};

// The complete list; the generator writes exactly these files and nothing else.
const std::vector<Asset>& manifest();

// Paints one asset onto a canvas of its size (transparent for PNGs, opaque for JPEGs).
QImage render(const Asset& asset);

// Renders and writes one asset below outputRoot; false with a message on failure.
bool writeAsset(const Asset& asset, const QString& outputRoot, QString* error);

} // namespace genassets
