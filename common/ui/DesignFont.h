#pragma once

#include <QFont>

namespace vela {

// The face every window of the programs is designed in. Both programs call InstallDesignFonts()
// before their first window, so the design face maps onto an installed CJK face.
inline constexpr char16_t DesignFontFamily[] = u"微软雅黑";

QFont DesignFont(double pointSize, bool bold = false);

// Maps the design faces onto the CJK faces a Linux desktop usually has and makes the design face
// the application's font. Call once the application object exists.
void InstallDesignFonts();

} // namespace vela
