#pragma once

#include <QString>

namespace vela {

// Runs the client from its install root; returns the process exit code.
int RunClient(const QString& installRoot);

// The fonts every window of ours names, mapped to the CJK font the installation provides.
void InstallFontSubstitutions();

} // namespace vela
