#pragma once

#include <QString>

namespace vela {

// Whether text from outside (an app's name, a skin's name, an account number) may become one
// file or folder name: not empty, no folder separators or drive colons, no "..", no control
// characters. Anything else could write outside the folder it is meant for.
bool IsSafeFileName(const QString& name);

} // namespace vela
