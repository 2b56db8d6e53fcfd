#pragma once

#include <QFont>

namespace vela {

// The face every window of the programs is designed in. Programs map it to an installed face
// with UseDesignFontSubstitutes() before their first window.
inline constexpr char16_t DesignFontFamily[] = u"微软雅黑";

QFont DesignFont(double pointSize, bool bold = false);

// Maps the design face onto the CJK faces a Linux desktop usually has.
void UseDesignFontSubstitutes();

} // namespace vela
