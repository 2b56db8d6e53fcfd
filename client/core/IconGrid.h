#pragma once

#include <QRect>

namespace vela {

// The icon grid of the desktop screens, in twips, worked out from the screen and the taskbar.
struct IconGrid
{
    int FirstIconLeft = 0;
    int FirstIconTop = 0;
    int GridColumns = 0;
    int GridRows = 0;
    int GridMaxIndex = 0;
    int GridColumnGap = 0;
    int GridRowPitch = 0;

    // False on a display too small for even one row and one gap; no icon beyond the first is
    // laid out then.
    bool usable() const { return GridColumns > 0 && GridRows > 0; }
    // Top-left corner of icon i (0 is "+更多"); a row holds GridColumns + 1 icons.
    QPoint iconTopLeft(int i) const;
};

// Designed sizes of an icon and of its name label.
inline constexpr int IconSize = 720;
inline constexpr int IconCellWidth = 795;
inline constexpr int NameLabelWidth = 1095;
inline constexpr int NameLabelHeight = 375;
// The name label sits this far left of and below its icon's top-left corner.
inline constexpr int NameLabelDx = -150;
inline constexpr int NameLabelDy = 885;

// The grid for a screen of that size (twips) with a taskbar of that height (twips).
IconGrid ComputeIconGrid(QRect screenTwips, int taskbarHeightTwips);

} // namespace vela
