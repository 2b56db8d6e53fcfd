/*
 * Entry point of vela-admin. It locates the install root from the executable's directory, drops
 * the program name from the arguments and passes them, with the root, its settings files and the
 * terminal password reader, to Run, whose result becomes the exit code. A root that cannot be
 * located exits with 1.
 */
#include "Admin.h"
#include "files/UserRoot.h"

#include <QCoreApplication>
#include <QTextStream>
#include <iostream>
#include <string>
#include <termios.h>
#include <unistd.h>

namespace {

// One line of standard input; typed at a terminal, it is not shown.
std::optional<QString> ReadSecret(const QString& prompt)
{
    QTextStream err(stderr);
    termios shown{};
    // Echo is turned off only when stdin is a terminal whose attributes could be read; piped input
    // gets no prompt.
    const bool terminal = ::isatty(STDIN_FILENO) == 1 && ::tcgetattr(STDIN_FILENO, &shown) == 0;
    if (terminal) {
        err << prompt << Qt::flush;
        termios hidden = shown;
        // TCSAFLUSH also discards input typed before the prompt.
        hidden.c_lflag &= ~tcflag_t(ECHO);
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &hidden);
    }
    std::string line;
    const bool read = bool(std::getline(std::cin, line));
    // The saved settings are restored even when reading failed.
    if (terminal) {
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &shown);
        err << Qt::endl;
    }
    if (!read)
        return std::nullopt;
    // Strips the CR left by CRLF input.
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return QString::fromLocal8Bit(line.data(), qsizetype(line.size()));
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    QStringList args = QCoreApplication::arguments();
    args.removeFirst();
    QString error;
    vela::InstallLocation location;
    if (!vela::LocateInstallRoot(QCoreApplication::applicationDirPath(), &location, &error)) {
        err << error << Qt::endl;
        return 1;
    }
    return vela::admin::Run(args, location.root, out, err, location.settingsFiles, ReadSecret);
}
