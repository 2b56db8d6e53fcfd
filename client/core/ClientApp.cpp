/*
 * Loads the install settings; when they fail to load, it shows the error in a critical message box
 * and returns 1. Otherwise it fills in default state files, shows a centred 480 × 240 welcome
 * label and returns the event loop's exit code.
 */
#include "ClientApp.h"

#include "datastore/DataStore.h"
#include "files/InstallSettings.h"
#include "files/StateFiles.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>

using namespace Qt::StringLiterals;

namespace vela {

int RunClient(const QString& installRoot)
{
    QString error;
    const auto settings = InstallSettings::load(installRoot, &error);
    if (!settings) {
        QMessageBox::critical(nullptr, u"Vela"_s, error);
        return 1;
    }
    StateFiles(installRoot).ensureDefaults();
    QLabel window(u"Vela"_s);
    window.setObjectName(u"welcome"_s);
    window.setAlignment(Qt::AlignCenter);
    window.resize(480, 240);
    window.show();
    return QApplication::exec();
}

} // namespace vela
