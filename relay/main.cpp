#include "RelayApp.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    return parlo::RunRelay(QCoreApplication::applicationDirPath());
}
