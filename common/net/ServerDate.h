#pragma once

#include <QDate>
#include <QString>
#include <QUrl>
#include <functional>
#include <optional>

class QObject;

namespace vela {

// Today's date by a web server's clock: a HEAD request, its "Date" header read in GMT. Never
// waits: done gets the date, or nullopt and what went wrong, within timeoutMs, unless context is
// gone by then.
using ServerDateReply = std::function<void(std::optional<QDate> date, const QString& error)>;
void FetchServerDate(const QUrl& server, QObject* context, ServerDateReply done, int timeoutMs = 8000);

// The date of a "Date" header such as "Tue, 15 Nov 2011 08:12:31 GMT".
std::optional<QDate> ParseHttpDate(const QString& header);

} // namespace vela
