/*
 * Implements the HTTP side of DemoServer. handleRequest picks a Reply for each request, writes it
 * with a Date header and then closes the connection. GET and HEAD go through answer. It serves the
 * store page for "/appstore" or "/appstore/" and otherwise a file that SiteRoots resolves, while
 * any other method gets 405. The store page reloads the catalogue file on each request and asks
 * blurbFor for each app's description, read from the app's own page when its URL lies under the
 * site address. listenGated puts a RequestGate in front, so connections reach the server only
 * after their headers were judged.
 */
#include "demoserver.h"

#include "catalogue.h"
#include "requestgate.h"
#include "storepage.h"

#include <QFile>
#include <QHttpServerRequest>
#include <QLocale>
#include <QRegularExpression>
#include <QTcpSocket>

using namespace Qt::StringLiterals;

// Per-request debug lines and catalogue warnings go to this category; RequestGate logs its
// refusals here too.
Q_LOGGING_CATEGORY(lcDemoServer, "vela.demo.server")

namespace {

// The body always gets a trailing newline, e.g. "404 not found" becomes the 14 bytes "404 not
// found\n".
DemoServer::Reply plain(DemoServer::Status status, const QByteArray& text)
{
    return {status, "text/plain; charset=utf-8", text + '\n'};
}

// Only for the request log; methods not listed here log as "OTHER".
QString methodName(QHttpServerRequest::Method method)
{
    switch (method) {
    case QHttpServerRequest::Method::Get:
        return u"GET"_s;
    case QHttpServerRequest::Method::Head:
        return u"HEAD"_s;
    case QHttpServerRequest::Method::Post:
        return u"POST"_s;
    case QHttpServerRequest::Method::Put:
        return u"PUT"_s;
    case QHttpServerRequest::Method::Delete:
        return u"DELETE"_s;
    case QHttpServerRequest::Method::Options:
        return u"OPTIONS"_s;
    default:
        return u"OTHER"_s;
    }
}

} // namespace

DemoServer::DemoServer(const QStringList& siteRoots, const QString& catalogueFile, QObject* parent)
    : QAbstractHttpServer(parent), m_roots(siteRoots), m_catalogueFile(catalogueFile)
{
}

// The gate is parented to the server and, once listening, bound so the server takes its
// connections from the gate. With port 0 the returned value is the port the system picked; on
// failure the gate is deleted and 0 returned.
quint16 DemoServer::listenGated(const QHostAddress& address, quint16 port)
{
    auto* gate = new RequestGate(this);
    if (!gate->listen(address, port)) {
        delete gate;
        return 0;
    }
    bind(gate);
    return gate->serverPort();
}

QByteArray DemoServer::httpDate(const QDateTime& when)
{
    // RFC 7231 IMF-fixdate; the C locale keeps the day and month names English.
    return QLocale::c().toString(when.toUTC(), u"ddd, dd MMM yyyy hh:mm:ss 'GMT'"_s).toLatin1();
}

DemoServer::Reply DemoServer::answer(const QString& path, const QString& siteAddress) const
{
    // Only these two exact paths are the store page; "/appstore/x" goes to the file lookup like
    // any other path.
    if (path == u"/appstore"_s || path == u"/appstore/"_s)
        return storePage(siteAddress);

    const SiteRoots::Lookup lookup = m_roots.resolve(path);
    // Refused covers paths that climb or lead out of a root through a link; they get 403 rather
    // than 404.
    switch (lookup.outcome) {
    case SiteRoots::Outcome::Refused:
        return plain(Status::Forbidden, "403 forbidden");
    case SiteRoots::Outcome::NotFound:
        return plain(Status::NotFound, "404 not found");
    case SiteRoots::Outcome::Found:
        break;
    }
    QFile file(lookup.file);
    // A file that resolves but cannot be opened is also answered with 403.
    if (!file.open(QIODevice::ReadOnly))
        return plain(Status::Forbidden, "403 forbidden");
    // The type comes from the file's suffix, and the whole file is read into the body.
    return {Status::Ok, SiteRoots::contentType(lookup.file), file.readAll()};
}

DemoServer::Reply DemoServer::storePage(const QString& siteAddress) const
{
    // Read on every request so an edited catalogue shows without a restart.
    QString error;
    // The reason for a failure is only logged; the client sees a short 500 text.
    const auto catalogue = Catalogue::load(m_catalogueFile, &error);
    if (!catalogue) {
        qCWarning(lcDemoServer).noquote() << error;
        return plain(Status::InternalServerError, "500 catalogue unreadable");
    }
    // The callback holds siteAddress by reference, which is fine because render calls it only
    // before storePage returns.
    const auto blurb = [this, &siteAddress](const CatalogueApp& app) {
        return blurbFor(app.url, siteAddress);
    };
    return {Status::Ok, "text/html; charset=utf-8", StorePage::render(catalogue->apps(siteAddress), blurb)};
}

QString DemoServer::blurbFor(const QString& appUrl, const QString& siteAddress) const
{
    // Our own apps describe themselves in a meta tag; the store shows that line.
    if (!appUrl.startsWith(siteAddress + u'/'))
        return {};
    const SiteRoots::Lookup lookup = m_roots.resolve(appUrl.mid(siteAddress.size()));
    if (lookup.outcome != SiteRoots::Outcome::Found)
        return {};
    QFile file(lookup.file);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Matches only name before content, both in double quotes; the static expression is built
    // once.
    static const QRegularExpression meta(u"<meta\\s+name=\"description\"\\s+content=\"([^\"]*)\""_s);
    // Only the first 4096 bytes are searched, so a description placed later in the page is not
    // found.
    const QRegularExpressionMatch match = meta.match(QString::fromUtf8(file.read(4096)));
    // The captured text is returned unescaped; StorePage::render escapes it.
    return match.hasMatch() ? match.captured(1) : QString();
}

bool DemoServer::handleRequest(const QHttpServerRequest& request, QTcpSocket* socket)
{
    const auto method = request.method();
    // Fully decoded, so "%2e%2e" arrives as ".." and SiteRoots refuses it.
    const QString path = request.url().path(QUrl::FullyDecoded);

    // "{site}" is the address the client used to reach us.
    QString siteAddress = u"http://"_s + QString::fromLatin1(request.value("Host"));
    if (request.value("Host").isEmpty() && socket)
        siteAddress = u"http://%1:%2"_s.arg(socket->localAddress().toString()).arg(socket->localPort());

    Reply reply;
    if (method == QHttpServerRequest::Method::Head) {
        // HEAD answers on any path: the client only wants the Date header.
        reply = answer(path, siteAddress);
        // Only NotFound is turned into an empty 200; a 403 or 500 is reported as it is.
        if (reply.status == Status::NotFound)
            reply = {Status::Ok, "text/plain; charset=utf-8", {}};
    } else if (method == QHttpServerRequest::Method::Get) {
        reply = answer(path, siteAddress);
    } else {
        // Every method other than GET and HEAD gets 405, whatever the path.
        reply = plain(Status::MethodNotAllowed, "405 method not allowed");
    }

    // Logs the method, the encoded URL, the status number and the body size.
    qCDebug(lcDemoServer).noquote() << methodName(method) << request.url().toString(QUrl::FullyEncoded)
                                    << int(reply.status) << reply.body.size();

    {
        // Scoped so the responder has written everything before the socket is asked to disconnect
        // below.
        auto responder = makeResponder(request, socket);
        const QByteArray date = httpDate(QDateTime::currentDateTimeUtc());
        if (method == QHttpServerRequest::Method::Head) {
            // Headers are written by hand so Content-Length gives the size a GET would return
            // while no body bytes are sent.
            responder.writeStatusLine(reply.status);
            responder.writeHeaders({{"Content-Type", reply.contentType},
                                    {"Content-Length", QByteArray::number(reply.body.size())},
                                    {"Date", date},
                                    {"Cache-Control", "no-cache"},
                                    {"Connection", "close"}});
            responder.writeBody(QByteArray());
        } else {
            // For GET, write sends the body with these headers and the chosen status.
            responder.write(reply.body,
                            {{"Content-Type", reply.contentType},
                             {"Date", date},
                             {"Cache-Control", "no-cache"},
                             {"Connection", "close"}},
                            reply.status);
        }
    }
    // One request per connection: a further request on this one would not pass the gate.
    if (socket)
        socket->disconnectFromHost();
    // Every request counts as handled, so missingHandler is not reached from here.
    return true;
}

void DemoServer::missingHandler(const QHttpServerRequest& request, QTcpSocket* socket)
{
    // handleRequest answers everything; this only runs if Qt gives up first.
    makeResponder(request, socket).write(QHttpServerResponder::StatusCode::NotFound);
}
