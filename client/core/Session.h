#pragma once

#include <QString>

namespace vela {

class Client;

// Turns a signed-out client into a signed-in one for client.CurrentAccount. A failing step is
// reported with a toast and the steps that do not depend on it still run, so a session never
// stays half-built.
void StartSession(Client& client);

// The account's local folders and files; a failure is told with a toast.
void PrepareAccountFiles(Client& client, const QString& account);

// Today's date text ("YYYY-MM-DD") from the date server, or empty with a toast.
QString TodayFromDateServer(Client& client);

} // namespace vela
