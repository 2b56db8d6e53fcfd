#pragma once

#include <QString>

namespace vela {

// Runs the client from the folder its program lies in (the install root is found from it);
// returns the process exit code. webOnGpu: web pages are drawn with OpenGL, not in software.
int RunClient(const QString& programFolder, bool webOnGpu);

} // namespace vela
