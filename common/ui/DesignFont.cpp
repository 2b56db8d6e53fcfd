#include "DesignFont.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace vela {

QFont DesignFont(double pointSize, bool bold)
{
    QFont font(QString::fromUtf16(DesignFontFamily));
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    return font;
}

void UseDesignFontSubstitutes()
{
    const QString family = QString::fromUtf16(DesignFontFamily);
    const QStringList installed = {u"WenQuanYi Micro Hei"_s, u"Noto Sans CJK SC"_s, u"Noto Sans SC"_s};
    for (const QString& face : installed) {
        if (!QFont::substitutes(family).contains(face))
            QFont::insertSubstitution(family, face);
    }
}

} // namespace vela
