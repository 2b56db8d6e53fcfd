#pragma once

#include <QString>

namespace vela {

// Runs the client from its install root; returns the process exit code.
int RunClient(const QString& installRoot);

} // namespace vela
