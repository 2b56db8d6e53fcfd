#include "IconGrid.h"

#include "values/Numbers.h"

#include <cmath>

namespace vela {

QPoint IconGrid::iconTopLeft(int i) const
{
    const int perRow = GridColumns + 1;
    if (i <= 0 || perRow <= 1)
        return {FirstIconLeft, FirstIconTop};
    return {FirstIconLeft + (i % perRow) * (IconSize + GridColumnGap),
            FirstIconTop + (i / perRow) * GridRowPitch};
}

IconGrid ComputeIconGrid(QRect screenTwips, int taskbarHeightTwips)
{
    // Worked in 32 bits: a display over 2184 pixels is more than 16-bit twips wide, while every
    // grid value itself stays small.
    const double width = screenTwips.width();
    const double height = screenTwips.height();
    IconGrid g;
    g.FirstIconLeft = 1500;
    g.FirstIconTop = 1500;
    g.GridRowPitch = int(RoundHalfEven(height / 7.5));
    g.GridColumns = std::max(0, int(std::trunc((width - 3000 - IconCellWidth) / IconCellWidth / 2.5)));
    g.GridRows = std::max(0, int(std::trunc((height - 800 - taskbarHeightTwips) / IconCellWidth / 2.5)));
    if (!g.usable()) {
        // No gap to divide out and no place beyond the first icon.
        g.GridColumns = g.GridRows = 0;
        return g;
    }
    g.GridMaxIndex = g.GridRows * (g.GridColumns + 1) - 1;
    g.GridColumnGap =
        int(RoundHalfEven((width - 3000 - (g.GridColumns + 1) * double(IconCellWidth)) / g.GridColumns));
    return g;
}

} // namespace vela
