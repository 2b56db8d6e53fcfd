#pragma once

#include <QPixmap>
#include <QSize>
#include <QString>
#include <functional>

class QPainter;
class QRectF;

namespace vela {

// A file of the installation: installRoot + "/" + relative.
QString InstallFile(const QString& installRoot, const QString& relative);

// A picture of the installation: installRoot + "/res/pic/png/" + name. Null when missing.
QPixmap InstalledPicture(const QString& installRoot, const QString& pngName);

// A picture drawn at a size in twips on a transparent ground; paint gets the area inside a
// half-pixel margin, so one-pixel outlines stay sharp.
using PictureDrawing = std::function<void(QPainter&, QRectF)>;
QPixmap DrawnPicture(QSize twips, const PictureDrawing& paint);

// The installed picture, or a drawn stand-in where the file is missing or unreadable, so a window
// never shows holes.
QPixmap InstalledPictureOr(const QString& installRoot, const QString& pngName, QSize twips,
                           const PictureDrawing& paint);
QPixmap PictureFileOr(const QString& path, const std::function<QPixmap()>& standIn);

} // namespace vela
