#include "ServerDate.h"

#include <QLocale>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace vela {

std::optional<QDate> ParseHttpDate(const QString& header)
{
    // The text after the first comma, without "GMT".
    QString text = header.section(u',', 1);
    text.remove(u"GMT"_s);
    text = text.simplified();
    const QDateTime when = QLocale::c().toDateTime(text, u"d MMM yyyy HH:mm:ss"_s);
    if (!when.isValid())
        return std::nullopt;
    return when.date();
}

void FetchServerDate(const QUrl& server, QObject* context, ServerDateReply done, int timeoutMs)
{
    // The manager lives with the context: an asker that goes takes its request with it.
    auto* manager = new QNetworkAccessManager(context);
    QNetworkRequest request(server);
    request.setTransferTimeout(timeoutMs);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    QNetworkReply* reply = manager->head(request);
    // The transfer timeout notices silence only; a server that trickles is cut off here.
    QTimer::singleShot(timeoutMs, reply, [reply] { reply->abort(); });
    QObject::connect(reply, &QNetworkReply::finished, manager, [manager, reply, done = std::move(done)] {
        std::optional<QDate> date;
        QString error;
        if (reply->error() == QNetworkReply::OperationCanceledError ||
            reply->error() == QNetworkReply::TimeoutError) {
            error = u"时间服务器没有应答"_s;
        } else if (reply->error() != QNetworkReply::NoError) {
            error = reply->errorString();
        } else {
            date = ParseHttpDate(QString::fromLatin1(reply->rawHeader("Date")));
            if (!date)
                error = u"时间服务器的应答没有有效的日期"_s;
        }
        manager->deleteLater();
        if (done)
            done(date, error);
    });
}

} // namespace vela
