#include "Picture.h"

#include "values/Twips.h"

#include <QDir>
#include <QImage>
#include <QImageReader>
#include <QPainter>

using namespace Qt::StringLiterals;

namespace vela {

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
    QPixmap pm(TwipsToPixels(twips.width()), TwipsToPixels(twips.height()));
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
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
    return path.isEmpty() ? QPixmap() : QPixmap::fromImage(QImage(path));
}

QPixmap PictureFromFileAt(const QString& path, QSize pixels)
{
    if (path.isEmpty() || pixels.isEmpty())
        return {};
    QImageReader reader(path);
    reader.setScaledSize(pixels);
    return QPixmap::fromImage(reader.read());
}

QPixmap PictureFileOr(const QString& path, const std::function<QPixmap()>& standIn)
{
    const QPixmap pm = PictureFromFile(path);
    return pm.isNull() ? standIn() : pm;
}

} // namespace vela
