#pragma once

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
};

} // namespace vela
