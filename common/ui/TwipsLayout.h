#pragma once

#include <QPoint>
#include <QRect>
#include <QStringView>
#include <span>

class QWidget;

namespace vela {

// One row of a window's layout: a control, by its object name, and its rectangle in twips inside
// its parent. A window keeps its rows in one table, so its layout reads at a glance.
struct TwipsPlace
{
    QStringView name;
    QRect twips;
};

using TwipsLayout = std::span<const TwipsPlace>;

// The rectangle the layout gives the named control; an empty rectangle for a name it lacks.
QRect PlaceIn(TwipsLayout layout, QStringView name);

// Puts every control of the layout, found among the window's descendants by its object name, at
// its rectangle moved by `offset`. A row without a control is a fault in the window's code: it is
// logged as critical. Returns the controls in the layout's order.
QList<QWidget*> PlaceControls(const QWidget* window, TwipsLayout layout, QPoint offset = {});

} // namespace vela
