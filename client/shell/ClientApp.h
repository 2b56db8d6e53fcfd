#pragma once

#include <QString>

namespace vela {

// What the web engine must be told before the application object exists.
void PrepareWebEngine();

// Runs the client from the folder its program lies in (the install root is found from it);
// returns the process exit code.
int RunClient(const QString& programFolder);

} // namespace vela
