#include "shell/ClientApp.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    // Web views share one GL context; this must be said before the application exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    vela::PrepareWebEngine();
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    return vela::RunClient(QCoreApplication::applicationDirPath());
}
