#include "Picture.h"

#include <QDir>

using namespace Qt::StringLiterals;

namespace vela {

QPixmap InstalledPicture(const QString& installRoot, const QString& pngName)
{
    return QPixmap(QDir(installRoot).filePath(u"res/pic/png/"_s + pngName));
}

} // namespace vela
