#include "platform/Platform.h"
#include "shell/ClientApp.h"

#include <QApplication>
#include <malloc.h>

namespace {

QtMessageHandler previousHandler = nullptr;

// Drawing without OpenGL is chosen, not a failure: the lines Qt and its web engine print when they
// find no GL would read as errors at every start.
void QuietWithoutGl(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtWarningMsg &&
        (message.startsWith(QLatin1String("QXcbIntegration: Cannot create platform OpenGL")) ||
         message.startsWith(QLatin1String("No suitable graphics backend found"))))
        return;
    previousHandler(type, context, message);
}

} // namespace

int main(int argc, char* argv[])
{
    // Full-screen pictures are decoded and dropped now and then; blocks of that size go back to
    // the system when freed instead of staying in the heap for good.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    // The banner and the web apps are drawn in software: the GPU path loads a GL driver into the
    // client (a software one, with its compiler, where there is no GPU) and keeps buffers per web
    // view. VELA_WEB_GPU=1 draws them with OpenGL.
    const bool gpu = qEnvironmentVariableIntValue("VELA_WEB_GPU") == 1;
    // Without OpenGL the window system's GL is not even loaded; the setting is read when the
    // application starts, and the programs started from here choose their own.
    const bool noGl = !gpu && !qEnvironmentVariableIsSet("QT_XCB_GL_INTEGRATION");
    // The web engine, loaded with the first page, needs the one GL context its views share (even
    // one that could not be made, without GL), which the application makes only if told before.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    if (noGl) {
        qputenv("QT_XCB_GL_INTEGRATION", "none");
        previousHandler = qInstallMessageHandler(QuietWithoutGl);
    }
    vela::PreferX11InWaylandSession();
    QApplication app(argc, argv);
    if (noGl)
        qunsetenv("QT_XCB_GL_INTEGRATION");
    app.setQuitOnLastWindowClosed(false);
    return vela::RunClient(QCoreApplication::applicationDirPath(), gpu);
}
