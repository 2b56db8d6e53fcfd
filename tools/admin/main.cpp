#include "Admin.h"
#include "files/UserRoot.h"

#include <QCoreApplication>
#include <QTextStream>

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
    return vela::admin::Run(args, location.root, out, err, location.settingsFiles);
}
