// The latency proxy on its own, for trying the client by hand over a slow database link:
//   build/bench/bench_proxy <listen port> <upstream port> <delay ms each way>
// It listens on 127.0.0.1 only, forwards to 127.0.0.1 only and takes at most 16 connections.
#include "support/LatencyProxy.h"

#include <QCoreApplication>
#include <QTextStream>
#include <QTimer>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    const QStringList args = app.arguments();
    if (args.size() != 4) {
        err << "usage: bench_proxy <listen port> <upstream port> <delay ms each way>\n";
        return 2;
    }
    vela::test::LatencyProxy proxy(QStringLiteral("127.0.0.1"), quint16(args.at(2).toUInt()),
                                   args.at(3).toInt(), quint16(args.at(1).toUInt()));
    if (!proxy.isListening()) {
        err << proxy.error() << '\n';
        return 1;
    }
    QTextStream out(stdout);
    out << "127.0.0.1:" << proxy.port() << " -> 127.0.0.1:" << args.at(2) << ", " << args.at(3)
        << " ms each way\n";
    out.flush();
    // Every ten seconds: the round trips so far.
    QTimer report;
    QObject::connect(&report, &QTimer::timeout, &app, [&] {
        out << proxy.roundTrips() << " round trips, " << proxy.connectionsOpened() << " connections\n";
        out.flush();
    });
    report.start(10000);
    return QCoreApplication::exec();
}
