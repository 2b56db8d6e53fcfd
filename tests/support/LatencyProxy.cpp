/*
 * The engine of LatencyProxy runs on the proxy's own thread and accepts each loopback client. For
 * each client it opens a socket to the upstream and wires two Lanes between them, one per
 * direction. Each chunk that is read is queued with a deadline set from the delay at that moment.
 * A single-shot timer per lane writes the due chunks in order. Round trips and opened connections
 * go into the owner's atomics, which other threads read. When either end disconnects or fails,
 * both ends close together and the pair is deleted later.
 */
#include "LatencyProxy.h"

#include <QDeadlineTimer>
#include <QHostAddress>
#include <QPointer>
#include <QQueue>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

namespace vela::test {

namespace {

// One direction of one connection: chunks wait until their time, in order.
struct Lane
{
    struct Chunk
    {
        QDeadlineTimer due;
        QByteArray bytes;
    };
    // Chunks are kept first in, first out; the timer is armed only for the head.
    QQueue<Chunk> queue;
    QTimer timer;
};

} // namespace

class LatencyProxy::Engine final : public QObject
{
public:
    Engine(LatencyProxy& owner, QHostAddress upstream, quint16 upstreamPort, int maxConnections)
        : m_owner(owner), m_upstream(std::move(upstream)), m_upstreamPort(upstreamPort),
          m_maxConnections(maxConnections)
    {
    }

    quint16 listen(quint16 port)
    {
        m_server = new QTcpServer(this);
        if (!m_server->listen(QHostAddress::LocalHost, port))
            return 0;
        connect(m_server, &QTcpServer::newConnection, this, &Engine::accept);
        return m_server->serverPort();
    }

private:
    struct Pair
    {
        QPointer<QTcpSocket> client;
        QPointer<QTcpSocket> server;
        Lane up;   // client -> server
        Lane down; // server -> client
        // Starts true so that the client's first chunk counts as one round trip.
        bool serverSpokeLast = true;
    };

    void accept()
    {
        while (QTcpSocket* client = m_server->nextPendingConnection()) {
            // m_open counts live pairs and drops in close(); clients over the limit are aborted at
            // once.
            if (m_open >= m_maxConnections) {
                client->abort();
                client->deleteLater();
                continue;
            }
            ++m_open;
            ++m_owner.m_connections;
            auto* pair = new Pair;
            pair->client = client;
            pair->server = new QTcpSocket(this);
            // Both sockets become children of the engine, so they live on its thread and go with
            // it.
            client->setParent(this);
            wire(pair, pair->client, pair->server, pair->up, true);
            wire(pair, pair->server, pair->client, pair->down, false);
            // The upstream connection starts after the wiring. Client bytes that fall due before
            // it connects are held by pendingUntilConnected().
            pair->server->connectToHost(m_upstream, m_upstreamPort);
        }
    }

    void wire(Pair* pair, QTcpSocket* from, QTcpSocket* to, Lane& lane, bool fromClient)
    {
        from->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        lane.timer.setSingleShot(true);
        // The lane is captured by reference; it lives inside the heap-allocated Pair, which
        // close() frees only on a later event-loop turn.
        connect(from, &QTcpSocket::readyRead, this, [this, pair, from, &lane, fromClient] {
            const QByteArray bytes = from->readAll();
            if (bytes.isEmpty())
                return;
            // Example: client, server, client, client makes two round trips. A second client chunk
            // without an answer between does not count.
            if (fromClient && pair->serverSpokeLast)
                ++m_owner.m_roundTrips;
            pair->serverSpokeLast = !fromClient;
            // The delay is read for each chunk, so setDelay() affects only chunks read afterwards.
            lane.queue.enqueue({QDeadlineTimer(m_owner.m_delayMs.load(), Qt::PreciseTimer), bytes});
            // The timer is started only when idle. A later chunk waits behind the head even if a
            // shorter delay would make it due sooner, so order is kept.
            if (!lane.timer.isActive())
                lane.timer.start(int(lane.queue.head().due.remainingTime()));
        });
        connect(&lane.timer, &QTimer::timeout, this, [pair, to, &lane] {
            while (!lane.queue.isEmpty() && lane.queue.head().due.hasExpired()) {
                const QByteArray bytes = lane.queue.dequeue().bytes;
                // If the target is not yet connected, the bytes wait for its connected signal.
                // Each chunk gets its own one-shot connection, and these fire in the order they
                // were made.
                if (to && to->state() == QAbstractSocket::ConnectedState)
                    to->write(bytes);
                else if (to)
                    pendingUntilConnected(to, bytes);
            }
            // The timer is re-armed for the new head, clamped at zero when that chunk is already
            // overdue.
            if (!lane.queue.isEmpty())
                lane.timer.start(int(qMax<qint64>(0, lane.queue.head().due.remainingTime())));
        });
        connect(from, &QTcpSocket::disconnected, this, [this, pair] { close(pair); });
        connect(from, &QTcpSocket::errorOccurred, this, [this, pair] { close(pair); });
    }

    static void pendingUntilConnected(QTcpSocket* to, const QByteArray& bytes)
    {
        QObject::connect(
            to, &QTcpSocket::connected, to, [to, bytes] { to->write(bytes); }, Qt::SingleShotConnection);
    }

    void close(Pair* pair)
    {
        // close() can run more than once for a pair, for example from disconnected and
        // errorOccurred. After the first run both pointers are null, so later calls return here.
        if (!pair->client && !pair->server)
            return;
        // Both ends go together; what is still queued is dropped.
        for (QPointer<QTcpSocket>* s : {&pair->client, &pair->server}) {
            if (QTcpSocket* socket = s->data()) {
                // The engine's handlers are removed first, so aborting the socket does not call
                // close() again.
                socket->disconnect(this);
                socket->abort();
                socket->deleteLater();
            }
            *s = nullptr;
        }
        pair->up.timer.stop();
        pair->down.timer.stop();
        --m_open;
        // The pair is deleted on a later turn, because the lambda that called close() may still be
        // running with references into the pair.
        QTimer::singleShot(0, this, [pair] { delete pair; });
    }

    LatencyProxy& m_owner;
    QHostAddress m_upstream;
    quint16 m_upstreamPort;
    int m_maxConnections;
    int m_open = 0;
    QTcpServer* m_server = nullptr;
};

LatencyProxy::LatencyProxy(const QString& upstreamHost, quint16 upstreamPort, int delayMsEachWay,
                           quint16 listenPort, int maxConnections)
    : m_delayMs(delayMsEachWay)
{
    QHostAddress upstream(upstreamHost == QStringLiteral("localhost") ? QStringLiteral("127.0.0.1")
                                                                      : upstreamHost);
    // On refusal no thread is started, m_port stays 0 and isListening() is false.
    if (upstream.isNull() || !upstream.isLoopback()) {
        m_error = QStringLiteral("the proxy forwards only to the loopback interface");
        return;
    }
    m_thread = std::make_unique<QThread>();
    m_thread->setObjectName(QStringLiteral("latency-proxy"));
    // The engine has no parent, so it can be moved to the thread.
    m_engine = new Engine(*this, upstream, upstreamPort, maxConnections);
    m_engine->moveToThread(m_thread.get());
    m_thread->start();
    // The call blocks until listen() has run on the proxy thread, so m_port is set before the
    // constructor returns.
    QMetaObject::invokeMethod(
        m_engine, [this, listenPort] { m_port = m_engine->listen(listenPort); },
        Qt::BlockingQueuedConnection);
    if (!m_port)
        m_error = QStringLiteral("the proxy could not listen on 127.0.0.1:%1").arg(listenPort);
}

LatencyProxy::~LatencyProxy()
{
    // No thread was started when the upstream was refused, so there is nothing to stop.
    if (!m_thread)
        return;
    // The engine and its sockets are deleted on their own thread, and the caller waits for that
    // before the thread is stopped.
    QMetaObject::invokeMethod(
        m_engine, [this] { delete m_engine; }, Qt::BlockingQueuedConnection);
    m_thread->quit();
    m_thread->wait();
}

} // namespace vela::test
