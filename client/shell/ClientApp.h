#pragma once

#include <QString>

namespace vela {

// What the web engine must be told before the application object exists.
void PrepareWebEngine();

// Runs the client from its install root; returns the process exit code.
int RunClient(const QString& installRoot);

} // namespace vela
