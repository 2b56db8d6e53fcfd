/*
 * Builds fonts in the design face and, at startup, makes that face and a second design face
 * resolve to common Linux CJK faces through Qt's font substitution table. It then sets the design
 * face as the application font.
 */
#include "DesignFont.h"

#include <QApplication>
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

void InstallDesignFonts()
{
    const QString family = QString::fromUtf16(DesignFontFamily);
    const QStringList cjk = {u"Microsoft YaHei"_s, u"WenQuanYi Micro Hei"_s, u"Noto Sans CJK SC"_s,
                             u"Noto Sans SC"_s, u"Droid Sans Fallback"_s};
    // The second design face (宋体) has no face of its own here: it reads the same.
    for (const QString& designed : {family, u"宋体"_s}) {
        // Only faces not yet listed are inserted, so a second call adds no duplicates.
        const QStringList known = QFont::substitutes(designed);
        for (const QString& face : cjk)
            if (!known.contains(face))
                QFont::insertSubstitution(designed, face);
    }
    QFont base = QApplication::font();
    base.setFamilies({family});
    QApplication::setFont(base);
}

} // namespace vela
