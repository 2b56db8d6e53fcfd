#pragma once

#include <QImage>
#include <QString>

namespace Skins {

// The picture fields of a skin row and the picture each one needs.
enum class Kind
{
    Thumbnail,
    Preview,
    Background
};

Kind kindOfField(const QString& field);

// Draws the picture for one field of the skin with this ordinal (0, 1, 2 …).
// Backgrounds are screen-sized; the seven of one skin share a palette.
QImage draw(int skinOrdinal, const QString& field);

} // namespace Skins
