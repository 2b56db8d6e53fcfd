#include "ServerDate.h"

#include <QEventLoop>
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

std::optional<QDate> FetchServerDate(const QUrl& server, int timeoutMs, QString* error)
{
    QNetworkAccessManager manager;
    QNetworkRequest request(server);
    request.setTransferTimeout(timeoutMs);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    QNetworkReply* reply = manager.head(request);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    std::optional<QDate> date;
    if (!reply->isFinished()) {
        reply->abort();
        if (error)
            *error = u"时间服务器没有应答"_s;
    } else if (reply->error() != QNetworkReply::NoError) {
        if (error)
            *error = reply->errorString();
    } else {
        date = ParseHttpDate(QString::fromLatin1(reply->rawHeader("Date")));
        if (!date && error)
            *error = u"时间服务器的应答没有有效的日期"_s;
    }
    reply->deleteLater();
    return date;
}

} // namespace vela
