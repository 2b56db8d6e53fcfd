#pragma once

#include <QImage>
#include <QString>

namespace Logos {

// The logo of one of our sample apps, chosen by the app's folder name; an
// unknown folder gets a tile with the first character of the app's name.
QImage draw(const QString& slug, const QString& appName, int size = 96);

} // namespace Logos
