#pragma once

#include <QDate>
#include <QString>
#include <QUrl>
#include <optional>

namespace vela {

// Today's date by a web server's clock: a HEAD request, its "Date" header read in GMT.
// Waits up to timeoutMs with a local event loop that lets timers run but takes no user input.
std::optional<QDate> FetchServerDate(const QUrl& server, int timeoutMs = 8000, QString* error = nullptr);

// The date of a "Date" header such as "Tue, 15 Nov 2011 08:12:31 GMT".
std::optional<QDate> ParseHttpDate(const QString& header);

} // namespace vela
