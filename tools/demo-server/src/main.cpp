// vela-demo-server: the demo maker's web server for development and tests.
#include "demoserver.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHostAddress>
#include <cstdio>

using namespace Qt::StringLiterals;

// Exits with 2 for bad options or missing folders and 1 when it cannot listen; otherwise it prints
// the address and runs the event loop until killed.
int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(u"vela-demo-server"_s);

    QCommandLineParser parser;
    parser.setApplicationDescription(u"Serves the demo site, its pictures and the app store page."_s);
    parser.addHelpOption();
    // Relative defaults are taken relative to the working directory.
    const QCommandLineOption siteOption(u"site"_s, u"Folder of the static site."_s, u"DIR"_s, u"demo/site"_s);
    const QCommandLineOption catalogueOption(u"catalogue"_s, u"Catalogue JSON file."_s, u"FILE"_s,
                                             u"demo/catalogue.json"_s);
    // Has no default; only when it is given is its folder checked and added as the second root,
    // searched after the site.
    const QCommandLineOption generatedOption(u"generated"_s, u"Folder of generated pictures."_s, u"DIR"_s);
    const QCommandLineOption portOption(u"port"_s, u"Port to listen on; 0 picks a free one."_s, u"N"_s,
                                        u"0"_s);
    const QCommandLineOption bindOption(u"bind"_s, u"Address to listen on."_s, u"ADDRESS"_s, u"127.0.0.1"_s);
    parser.addOptions({siteOption, catalogueOption, generatedOption, portOption, bindOption});
    parser.process(app);

    const QString site = parser.value(siteOption);
    const QString catalogue = parser.value(catalogueOption);
    if (!QFileInfo(site).isDir()) {
        std::fprintf(stderr, "vela-demo-server: no site folder %s\n", qPrintable(site));
        return 2;
    }
    if (!QFileInfo(catalogue).isFile()) {
        std::fprintf(stderr, "vela-demo-server: no catalogue %s\n", qPrintable(catalogue));
        return 2;
    }
    QStringList roots = {site};
    if (parser.isSet(generatedOption)) {
        if (!QFileInfo(parser.value(generatedOption)).isDir()) {
            std::fprintf(stderr, "vela-demo-server: no folder %s\n",
                         qPrintable(parser.value(generatedOption)));
            return 2;
        }
        roots.append(parser.value(generatedOption));
    }

    bool portOk = false;
    // toUInt accepts values above 65535, so the range is checked before the cast below; "--port
    // 70000" exits with 2 rather than wrapping to another port.
    const uint port = parser.value(portOption).toUInt(&portOk);
    // QHostAddress parses only literal addresses, so a host name such as "localhost" gives a null
    // address and exit code 2.
    const QHostAddress address(parser.value(bindOption));
    if (!portOk || port > 65535 || address.isNull()) {
        std::fprintf(stderr, "vela-demo-server: bad --port or --bind\n");
        return 2;
    }

    DemoServer server(roots, catalogue);
    // The returned port is the one actually bound, which differs from the requested one when it is
    // 0.
    const quint16 listening = server.listenGated(address, quint16(port));
    if (listening == 0) {
        std::fprintf(stderr, "vela-demo-server: cannot listen on %s:%u\n", qPrintable(address.toString()),
                     port);
        return 1;
    }
    QString host = address.toString();
    if (address.protocol() == QAbstractSocket::IPv6Protocol)
        host = u'[' + host + u']';
    // Scripts and tests read the port from this one line.
    std::printf("listening on http://%s:%u\n", qPrintable(host), unsigned(listening));
    // Flushed at once because stdout into a pipe is fully buffered, and the reader waits for this
    // line.
    std::fflush(stdout);
    return app.exec();
}
