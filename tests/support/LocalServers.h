#pragma once

#include <QString>
#include <QStringList>
#include <sys/types.h>

// Helpers for the servers that tests and benchmarks start for themselves on this machine.
namespace vela::test {

// A port of the loopback interface that nothing listens on just now.
quint16 FreeLoopbackPort();
// Whether something accepts a connection on that loopback port.
bool AcceptsConnections(quint16 port);

// The user a server runs as: this process's own, or, for root, the unprivileged "nobody" (the
// servers refuse to run as root, and need no more).
struct RunAs
{
    bool drop = false;
    uid_t uid = 0;
    gid_t gid = 0;
    // Gives the files and folders to that user; true when nothing needed doing.
    bool handOver(const QStringList& paths) const;
};
RunAs UnprivilegedUser();

// Starts program with args as user, its output going to the log file, and ends it when the thread
// that started it ends (a test that crashes leaves no server behind). The process id, or -1.
pid_t SpawnTied(const QString& program, const QStringList& args, const QString& log, const RunAs& user);
// Runs program with args as user to its end, its output going to the log file; its exit code, or
// -1 when it could not run or was killed.
int RunToEnd(const QString& program, const QStringList& args, const QString& log, const RunAs& user);
// Asks a process started here to end, and ends it after five seconds if it has not.
void StopProcess(pid_t pid);

} // namespace vela::test
