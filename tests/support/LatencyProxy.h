#pragma once

#include <QString>
#include <atomic>
#include <memory>

class QThread;

namespace vela::test {

// A TCP proxy on the loopback interface in front of a database server on the loopback interface,
// holding every chunk for a fixed delay in each direction: a slow network on one machine. It
// counts round trips on the wire: each time the client speaks again after the server has answered
// (or speaks first) is one. Bounded: it listens on 127.0.0.1 only, forwards only to 127.0.0.1 or
// ::1, and takes at most maxConnections clients at once (more are closed at once). It runs on a
// thread of its own, so a caller that waits on the database does not hold it up.
class LatencyProxy final
{
public:
    LatencyProxy(const QString& upstreamHost, quint16 upstreamPort, int delayMsEachWay,
                 quint16 listenPort = 0, int maxConnections = 16);
    ~LatencyProxy();
    LatencyProxy(const LatencyProxy&) = delete;
    LatencyProxy& operator=(const LatencyProxy&) = delete;

    // False when the upstream is not a loopback address or the port could not be taken.
    bool isListening() const { return m_port != 0; }
    quint16 port() const { return m_port; }
    QString error() const { return m_error; }

    quint64 roundTrips() const { return m_roundTrips.load(); }
    quint64 connectionsOpened() const { return m_connections.load(); }
    void setDelay(int msEachWay) { m_delayMs.store(msEachWay); }
    int delay() const { return m_delayMs.load(); }

private:
    class Engine;
    std::unique_ptr<QThread> m_thread;
    Engine* m_engine = nullptr;
    quint16 m_port = 0;
    QString m_error;
    std::atomic<quint64> m_roundTrips{0};
    std::atomic<quint64> m_connections{0};
    std::atomic<int> m_delayMs{0};
};

} // namespace vela::test
