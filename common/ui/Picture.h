#pragma once

#include <QColor>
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
// The picture in a file as it is now; null when missing or unreadable. QPixmap's own loading
// keeps pictures by file name, size and second of change, so a skin file replaced within the same
// second would show its old picture.
QPixmap PictureFromFile(const QString& path);
QPixmap PictureFileOr(const QString& path, const std::function<QPixmap()>& standIn);
// The picture in a file decoded straight to a size, stretched: a full-screen picture never exists
// at the file's own size in memory. Null when missing or unreadable.
QPixmap PictureFromFileAt(const QString& path, QSize pixels);

// The text colour wanted, or else black or white: whichever stands out from the part of the
// picture the text lies on (part in fractions of the picture: 0 … 1 each way), judged by that
// part's average brightness. Text in a skin's colour must read on every skin's picture.
QColor ReadableOn(const QPixmap& picture, const QRectF& part, const QColor& wanted);

} // namespace vela
