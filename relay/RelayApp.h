#pragma once

#include <QString>

namespace parlo {

// Runs the companion from the install root it shares with the client; returns the exit code.
int RunRelay(const QString& installRoot);

} // namespace parlo
