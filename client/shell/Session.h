#pragma once

#include <QString>

namespace vela {

class Client;

// Today's date text ("YYYY-MM-DD") from the date server, or empty with a toast.
QString TodayFromDateServer(Client& client);

} // namespace vela
