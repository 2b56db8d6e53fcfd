/*
 * Places the named controls of a window from a table of twips rectangles. Each row is matched to a
 * descendant by object name and placed through SetTwipsGeometry; rows without a control are logged
 * and skipped.
 */
#include "TwipsLayout.h"

#include "ui/TwipsPlacement.h"

#include <QList>
#include <QLoggingCategory>
#include <QWidget>

namespace vela {

Q_LOGGING_CATEGORY(lcLayout, "vela.layout", QtInfoMsg)

QRect PlaceIn(TwipsLayout layout, QStringView name)
{
    // The first row with the name wins.
    for (const TwipsPlace& place : layout)
        if (place.name == name)
            return place.twips;
    return {};
}

QList<QWidget*> PlaceControls(const QWidget* window, TwipsLayout layout, QPoint offset)
{
    QList<QWidget*> controls;
    for (const TwipsPlace& place : layout) {
        // findChild searches all descendants, not only direct children.
        auto* control = window->findChild<QWidget*>(place.name.toString());
        if (!control) {
            qCCritical(lcLayout).noquote() << window->objectName() << "has no control" << place.name;
            // Skipped rows are left out of the returned list, so it can be shorter than the
            // layout.
            continue;
        }
        SetTwipsGeometry(control, place.twips.translated(offset));
        controls << control;
    }
    return controls;
}

} // namespace vela
