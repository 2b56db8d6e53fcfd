#pragma once

#include <QPixmap>
#include <QString>

namespace vela {

// A picture of the installation: installRoot + "/res/pic/png/" + name. Null when missing.
QPixmap InstalledPicture(const QString& installRoot, const QString& pngName);

} // namespace vela
