#pragma once

#include <QString>

namespace parlo {

// Runs the companion from the folder its program lies in; it finds the same install root as
// the client. Returns the exit code.
int RunRelay(const QString& programFolder);

} // namespace parlo
