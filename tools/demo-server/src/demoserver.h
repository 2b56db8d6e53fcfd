#pragma once

#include "siteroots.h"

#include <QAbstractHttpServer>
#include <QByteArray>
#include <QDateTime>
#include <QHostAddress>
#include <QHttpServerResponder>
#include <QLoggingCategory>
#include <QString>

Q_DECLARE_LOGGING_CATEGORY(lcDemoServer)

// The demo maker's web server. Static files come from the site roots, the app
// store page is built from the catalogue on every request, and every answer
// carries a Date header because the client reads today's date from a HEAD.
class DemoServer final : public QAbstractHttpServer
{
    Q_OBJECT

public:
    using Status = QHttpServerResponder::StatusCode;
    struct Reply
    {
        Status status = Status::Ok;
        QByteArray contentType;
        QByteArray body;
    };

    DemoServer(const QStringList& siteRoots, const QString& catalogueFile, QObject* parent = nullptr);

    // Listens through a RequestGate, so no request body the site has no use for is ever read.
    // Returns the port, or 0 when it cannot listen.
    quint16 listenGated(const QHostAddress& address, quint16 port);

    // The answer to a GET of path (decoded); siteAddress fills "{site}".
    Reply answer(const QString& path, const QString& siteAddress) const;

    static QByteArray httpDate(const QDateTime& when);

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

private:
    Reply storePage(const QString& siteAddress) const;
    QString blurbFor(const QString& appUrl, const QString& siteAddress) const;

    SiteRoots m_roots;
    QString m_catalogueFile;
};
