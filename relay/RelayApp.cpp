#include "RelayApp.h"

#include "RelayWindow.h"
#include "datastore/DataStore.h"
#include "files/InstallSettings.h"
#include "files/StateFiles.h"
#include "platform/Platform.h"
#include "ui/DesignFont.h"

#include <QApplication>
#include <QTextStream>

namespace parlo {

int RunRelay(const QString& installRoot)
{
    vela::InstallDesignFonts();
    QString error;
    const std::optional<vela::InstallSettings> settings = vela::InstallSettings::load(installRoot, &error);
    if (!settings) {
        QTextStream(stderr) << error << Qt::endl;
        return 1;
    }
    vela::StateFiles(installRoot).ensureDefaults();

    vela::DataStore store(settings->database);
    RelayWindow window(
        {installRoot, &store, vela::LocalChannel(installRoot), vela::SystemPlatform().process});
    // One companion per installation: when another already answers, this one has nothing to do.
    if (!window.Publish()) {
        QTextStream(stderr) << window.publishError() << Qt::endl;
        return 0;
    }
    return QApplication::exec();
}

} // namespace parlo
