/*
 * Runs the relay companion from the executable's own directory, and closing its last window does
 * not quit the application.
 */
#include "RelayApp.h"
#include "platform/Platform.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    vela::PreferX11InWaylandSession();
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    return parlo::RunRelay(QCoreApplication::applicationDirPath());
}
