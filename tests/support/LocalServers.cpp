/*
 * POSIX helpers for test servers. They find a free loopback port and probe whether one accepts
 * connections. They can fork and exec a program with its output in a log, optionally running it as
 * "nobody" and tied to the starting thread by a death signal. They also wait for a run to end, or
 * stop a process with SIGTERM and then SIGKILL.
 */
#include "LocalServers.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QFile>
#include <QThread>
#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <grp.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace vela::test {

namespace {

// Builds the IPv4 loopback address in network byte order; port 0 asks bind for any free port.
sockaddr_in Loopback(quint16 port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    return address;
}

// Returns the child's pid in the parent, or -1 when fork fails. The rest runs only in the child.
pid_t Spawn(const QString& program, const QStringList& args, const QString& log, const RunAs& user, bool tied)
{
    // Everything the child needs is made before the fork: after it, only system calls.
    const QByteArray path = QFile::encodeName(program);
    // argv points into the buffers in words, which must outlive execv.
    std::vector<QByteArray> words = {path};
    for (const QString& a : args)
        words.push_back(a.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    const QByteArray logPath = QFile::encodeName(log);
    const pid_t parent = ::getpid();

    const pid_t child = ::fork();
    if (child != 0)
        return child;
    // O_CLOEXEC closes only this descriptor at exec; the dup2 copies on stdout and stderr stay
    // open. If the log cannot be opened, the child keeps its inherited outputs.
    const int out = ::open(logPath.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (out >= 0) {
        ::dup2(out, STDOUT_FILENO);
        ::dup2(out, STDERR_FILENO);
    }
    const int in = ::open("/dev/null", O_RDONLY);
    if (in >= 0)
        ::dup2(in, STDIN_FILENO);
    // Supplementary groups and the group are set before the uid, since they can no longer be
    // changed once root is dropped. Exit code 126 marks that failure.
    if (user.drop && (::setgroups(0, nullptr) != 0 || ::setgid(user.gid) != 0 || ::setuid(user.uid) != 0))
        ::_exit(126);
    // After the change of user, which would clear it.
    if (tied) {
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        // If the parent died before prctl, no signal would ever come; a changed parent pid shows
        // this, and the child quits.
        if (::getppid() != parent)
            ::_exit(0);
    }
    ::execv(argv[0], argv.data());
    ::_exit(127);
}

} // namespace

// The port is free only when the socket closes, so another process can take it before the caller
// binds; callers such as PgBouncer retry. Returns 0 on failure.
quint16 FreeLoopbackPort()
{
    const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0)
        return 0;
    sockaddr_in address = Loopback(0);
    socklen_t length = sizeof address;
    quint16 port = 0;
    if (::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    ::close(s);
    return port;
}

bool AcceptsConnections(quint16 port)
{
    const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0)
        return false;
    const sockaddr_in address = Loopback(port);
    const bool accepted = ::connect(s, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(s);
    return accepted;
}

// A non-root process, or root without a "nobody" entry, keeps drop false and runs as itself.
RunAs UnprivilegedUser()
{
    RunAs user;
    if (::geteuid() != 0)
        return user;
    if (const passwd* nobody = ::getpwnam("nobody")) {
        user.drop = true;
        user.uid = nobody->pw_uid;
        user.gid = nobody->pw_gid;
    }
    return user;
}

// Stops at the first path that cannot be given away.
bool RunAs::handOver(const QStringList& paths) const
{
    if (!drop)
        return true;
    for (const QString& p : paths)
        if (::chown(QFile::encodeName(p).constData(), uid, gid) != 0)
            return false;
    return true;
}

pid_t SpawnTied(const QString& program, const QStringList& args, const QString& log, const RunAs& user)
{
    return Spawn(program, args, log, user, true);
}

int RunToEnd(const QString& program, const QStringList& args, const QString& log, const RunAs& user)
{
    const pid_t child = Spawn(program, args, log, user, false);
    if (child <= 0)
        return -1;
    int status = 0;
    // waitpid is retried when a signal interrupts it. A child ended by a signal gives -1.
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR)
            return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void StopProcess(pid_t pid)
{
    if (pid <= 0)
        return;
    ::kill(pid, SIGTERM);
    // The process is polled every 10 ms for up to five seconds. Each path reaps the child, so no
    // zombie is left.
    const QDeadlineTimer deadline(5000);
    int status = 0;
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        if (deadline.hasExpired()) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return;
        }
        QThread::msleep(10);
    }
}

} // namespace vela::test
