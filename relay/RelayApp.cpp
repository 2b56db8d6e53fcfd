#include "RelayApp.h"

#include "files/InstallSettings.h"
#include "files/StateFiles.h"

#include <QApplication>
#include <QTextStream>

namespace parlo {

int RunRelay(const QString& installRoot)
{
    QString error;
    if (!vela::InstallSettings::load(installRoot, &error)) {
        QTextStream(stderr) << error << Qt::endl;
        return 1;
    }
    vela::StateFiles(installRoot).ensureDefaults();
    return QApplication::exec();
}

} // namespace parlo
