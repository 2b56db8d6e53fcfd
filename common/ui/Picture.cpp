/*
 * Supplies pictures to the windows: a PNG from the installation's picture folder, a picture drawn
 * in code when that file is missing, or a file read fresh from disk, whole or decoded straight to
 * a size. ReadableOn then checks a text colour against the average grey of the picture region it
 * will sit on, and swaps it for near-black or white when the two are too close.
 */
#include "Picture.h"

#include "values/Twips.h"

#include <QDir>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <cstdlib>

using namespace Qt::StringLiterals;

namespace vela {

namespace {
// How far apart in grey the text and what is under it must be to read.
constexpr int MinimumContrast = 96;
} // namespace

QString InstallFile(const QString& installRoot, const QString& relative)
{
    return QDir(installRoot).filePath(relative);
}

QPixmap InstalledPicture(const QString& installRoot, const QString& pngName)
{
    return QPixmap(InstallFile(installRoot, u"res/pic/png/"_s + pngName));
}

QPixmap DrawnPicture(QSize twips, const PictureDrawing& paint)
{
    // The size arrives in twips and the pixmap is made in pixels, so the drawing is always at
    // screen resolution.
    QPixmap pm(TwipsToPixels(twips.width()), TwipsToPixels(twips.height()));
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // For a 20×10 pixel pixmap, paint gets (0.5, 0.5, 19, 9): a one-pixel pen centred on that edge
    // covers exactly the outer pixel row.
    paint(p, QRectF(0.5, 0.5, pm.width() - 1.0, pm.height() - 1.0));
    return pm;
}

QPixmap InstalledPictureOr(const QString& installRoot, const QString& pngName, QSize twips,
                           const PictureDrawing& paint)
{
    const QPixmap installed = InstalledPicture(installRoot, pngName);
    return installed.isNull() ? DrawnPicture(twips, paint) : installed;
}

QPixmap PictureFromFile(const QString& path)
{
    // Goes through QImage rather than QPixmap(path), so the picture is read from the file each
    // time.
    return path.isEmpty() ? QPixmap() : QPixmap::fromImage(QImage(path));
}

QPixmap PictureFromFileAt(const QString& path, QSize pixels)
{
    // An empty path or size gives a null picture without opening any file.
    if (path.isEmpty() || pixels.isEmpty())
        return {};
    QImageReader reader(path);
    // The decoder produces the target size itself, ignoring the file's aspect ratio.
    reader.setScaledSize(pixels);
    return QPixmap::fromImage(reader.read());
}

QPixmap PictureFileOr(const QString& path, const std::function<QPixmap()>& standIn)
{
    const QPixmap pm = PictureFromFile(path);
    return pm.isNull() ? standIn() : pm;
}

QColor ReadableOn(const QPixmap& picture, const QRectF& part, const QColor& wanted)
{
    if (picture.isNull())
        return wanted;
    // Fractions become pixels: part (0.5, 0, 0.5, 0.25) on an 800×600 picture gives (400, 0, 400,
    // 150). toAlignedRect rounds outward to whole pixels, and the intersection clips to the
    // picture.
    const QRect area = QRectF(part.x() * picture.width(), part.y() * picture.height(),
                              part.width() * picture.width(), part.height() * picture.height())
                           .toAlignedRect()
                           .intersected(picture.rect());
    // A part lying wholly outside the picture leaves nothing to measure, so the wanted colour
    // stands.
    if (area.isEmpty())
        return wanted;
    // Smooth scaling to one pixel averages the whole area into a single colour.
    const QColor under = picture.copy(area)
                             .scaled(1, 1, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                             .toImage()
                             .pixelColor(0, 0);
    const int background = qGray(under.rgb());
    // Example: wanted grey 200 on background 150 differs by 50, under 96, so it is replaced; since
    // 150 > 127 the text becomes near-black.
    if (std::abs(qGray(wanted.rgb()) - background) >= MinimumContrast)
        return wanted;
    return background > 127 ? QColor(24, 24, 24) : QColor(255, 255, 255);
}

} // namespace vela
