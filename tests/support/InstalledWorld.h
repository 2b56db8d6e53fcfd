#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <csignal>
#include <sys/types.h>
#include <unistd.h>

namespace vela::test {

// What the tests of the installed programs share: an install root laid out by the build, the demo
// web server on a free port, and the installation pointed at it.

// Runs a program to its end; its standard output (with its errors where mergeErrors is set).
inline QString RunProgram(const QString& program, const QStringList& args, int* code = nullptr,
                          bool mergeErrors = false)
{
    QProcess p;
    if (mergeErrors)
        p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    p.waitForFinished(120000);
    if (code)
        *code = p.exitCode();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Processes whose program is the given file.
inline QList<qint64> ProcessesOf(const QString& program)
{
    QList<qint64> out;
    const QString target = QFileInfo(program).canonicalFilePath();
    for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool ok = false;
        const qint64 n = pid.toLongLong(&ok);
        if (ok &&
            QFileInfo(QStringLiteral("/proc/") + pid + QStringLiteral("/exe")).canonicalFilePath() == target)
            out << n;
    }
    return out;
}

// Ends the client started from an install root, the companion it started and the demo server.
inline void StopPrograms(QProcess& client, const QString& root, QProcess& server)
{
    if (client.state() != QProcess::NotRunning) {
        client.kill();
        client.waitForFinished();
    }
    for (qint64 pid : ProcessesOf(root + QStringLiteral("/Parlo")))
        ::kill(pid_t(pid), SIGKILL);
    server.kill();
    server.waitForFinished();
}

// Lays out an install root from the build; empty when it worked, else what cmake said.
inline QString InstallRootAt(const QString& root)
{
    int code = 0;
    const QString said = RunProgram(
        QStringLiteral("cmake"),
        {QStringLiteral("--install"), QStringLiteral(VELA_BUILD_DIR), QStringLiteral("--prefix"), root},
        &code, true);
    return code == 0 ? QString() : said;
}

// Starts the demo web server on a free port; its address, or empty when it did not come up.
inline QString StartDemoServer(QProcess& server)
{
    server.setProgram(QStringLiteral(VELA_BUILD_DIR "/tools/demo-server/vela-demo-server"));
    server.setArguments(
        {QStringLiteral("--site"), QStringLiteral(VELA_SOURCE_DIR "/demo/site"),
         QStringLiteral("--catalogue"), QStringLiteral(VELA_SOURCE_DIR "/demo/catalogue.json"),
         QStringLiteral("--generated"), QStringLiteral(VELA_BUILD_DIR "/tools/demo-server/generated"),
         QStringLiteral("--port"), QStringLiteral("0")});
    server.start();
    if (!server.waitForReadyRead(20000))
        return {};
    const QString line = QString::fromUtf8(server.readLine()).trimmed();
    const QString prefix = QStringLiteral("listening on ");
    return line.startsWith(prefix) ? line.mid(prefix.size()) : QString();
}

// Points an installation's maker's site and date server at the given address.
inline bool PointAtSite(const QString& root, const QString& site)
{
    QFile ini(root + QStringLiteral("/bin/vela.ini"));
    if (!ini.open(QIODevice::ReadOnly))
        return false;
    QString settings = QString::fromUtf8(ini.readAll());
    ini.close();
    settings.replace(QRegularExpression(QStringLiteral("(?m)^site=.*$")), QStringLiteral("site=") + site);
    settings.replace(QRegularExpression(QStringLiteral("(?m)^dateserver=.*$")),
                     QStringLiteral("dateserver=") + site);
    return ini.open(QIODevice::WriteOnly | QIODevice::Truncate) && ini.write(settings.toUtf8()) >= 0;
}

} // namespace vela::test
