#include "PgBouncer.h"

#include "LocalServers.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QStandardPaths>
#include <QThread>
#include <sys/wait.h>

using namespace Qt::StringLiterals;

namespace vela::test {

namespace {

// A value between double quotes in PgBouncer's user list, where a quote is written twice.
QByteArray Quoted(const QString& value)
{
    QByteArray bytes = value.toUtf8();
    bytes.replace('"', "\"\"");
    return '"' + bytes + '"';
}

bool WriteFile(const QString& path, const QByteArray& body)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return f.write(body) == body.size();
}

} // namespace

QString PgBouncerProgram()
{
    // Debian puts it in /usr/sbin, which an ordinary user's PATH may lack.
    QString found = QStandardPaths::findExecutable(u"pgbouncer"_s);
    if (found.isEmpty())
        found = QStandardPaths::findExecutable(u"pgbouncer"_s, {u"/usr/sbin"_s, u"/usr/local/sbin"_s});
    return found;
}

PgBouncer::PgBouncer(const Config& config)
{
    if (!m_dir.isValid()) {
        m_error = u"no temporary folder for PgBouncer: "_s + m_dir.errorString();
        return;
    }
    // A port taken by somebody else between choosing and binding it is tried again.
    for (int attempt = 0; attempt < 3; ++attempt) {
        m_error.clear();
        if (start(config))
            return;
    }
}

PgBouncer::~PgBouncer()
{
    stop();
}

QString PgBouncer::logText() const
{
    QFile log(m_dir.filePath(u"pgbouncer.log"_s));
    return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()).trimmed() : QString();
}

bool PgBouncer::start(const Config& config)
{
    const QString program = PgBouncerProgram();
    if (program.isEmpty()) {
        m_error = u"pgbouncer is not installed (Debian's package pgbouncer)"_s;
        return false;
    }
    m_port = FreeLoopbackPort();
    const QString users = m_dir.filePath(u"users.txt"_s);
    const QString ini = m_dir.filePath(u"pgbouncer.ini"_s);
    // Every database of the server, by the name the client asks for. No Unix socket: the loopback
    // port is the only way in.
    const QByteArray settings =
        "[databases]\n* = host=" + config.serverHost.toUtf8() +
        " port=" + QByteArray::number(config.serverPort) +
        "\n[pgbouncer]\nlisten_addr = 127.0.0.1\nlisten_port = " + QByteArray::number(m_port) +
        "\nunix_socket_dir =\nauth_type = scram-sha-256\nauth_file = " + users.toUtf8() +
        "\npool_mode = transaction\ndefault_pool_size = " + QByteArray::number(config.poolSize) +
        "\nmax_client_conn = " + QByteArray::number(config.maxClients) +
        "\nlog_connections = 0\nlog_disconnections = 0\n";
    if (!WriteFile(ini, settings) ||
        !WriteFile(users, Quoted(config.user) + ' ' + Quoted(config.password) + '\n')) {
        m_error = u"cannot write PgBouncer's files in "_s + m_dir.path();
        return false;
    }
    const RunAs user = UnprivilegedUser();
    if (!user.handOver({m_dir.path(), ini, users})) {
        m_error = u"cannot hand PgBouncer's files to an unprivileged user"_s;
        return false;
    }
    m_pid = SpawnTied(program, {ini}, m_dir.filePath(u"pgbouncer.log"_s), user);
    if (m_pid <= 0) {
        m_error = u"cannot start "_s + program;
        return false;
    }
    // Ready once it accepts connections; a pooler that gave up says why in its log.
    const QDeadlineTimer deadline(15000);
    while (!AcceptsConnections(m_port)) {
        int status = 0;
        if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
            m_pid = -1;
            m_error = u"pgbouncer ended at its start: "_s + logText();
            return false;
        }
        if (deadline.hasExpired()) {
            m_error = u"pgbouncer did not listen within 15 s: "_s + logText();
            stop();
            return false;
        }
        QThread::msleep(20);
    }
    return true;
}

void PgBouncer::stop()
{
    if (m_pid <= 0)
        return;
    StopProcess(m_pid);
    m_pid = -1;
}

} // namespace vela::test
