#pragma once

#include <QString>
#include <QTemporaryDir>
#include <sys/types.h>

namespace vela::test {

// Debian's pgbouncer program, or empty text where the package is not installed.
QString PgBouncerProgram();

// A PgBouncer in transaction mode in front of one PostgreSQL server: it listens on a free port of
// the loopback interface only, keeps its files in a temporary folder, and ends with this object
// (or with the thread that started it, should the process die first). Clients sign in with SCRAM
// as the one user given, whose password the pooler also uses towards the server. Started as root,
// the pooler runs as the unprivileged user "nobody" (it refuses to run as root).
class PgBouncer
{
public:
    struct Config
    {
        QString serverHost;
        int serverPort = 0;
        QString user;
        QString password;
        // Server connections per database and user.
        int poolSize = 1;
        int maxClients = 200;
    };

    explicit PgBouncer(const Config& config);
    ~PgBouncer();
    PgBouncer(const PgBouncer&) = delete;
    PgBouncer& operator=(const PgBouncer&) = delete;

    // Whether it accepts connections; otherwise error() says why.
    bool isRunning() const { return m_pid > 0 && m_error.isEmpty(); }
    const QString& error() const { return m_error; }
    quint16 port() const { return m_port; }
    pid_t pid() const { return m_pid; }

private:
    bool start(const Config& config);
    void stop();
    QString logText() const;

    QTemporaryDir m_dir;
    QString m_error;
    quint16 m_port = 0;
    pid_t m_pid = -1;
};

} // namespace vela::test
