// vela-genassets: draws every picture of the install root into an output folder.
//
//   vela-genassets OUTPUT_DIR     writes OUTPUT_DIR/res/pic/...
//   vela-genassets --manifest     prints "path<TAB>width<TAB>height<TAB>alpha|opaque<TAB>role" lines

#include "Manifest.h"

#include <QDir>
#include <QGuiApplication>
#include <QTextStream>

using namespace Qt::StringLiterals;

int main(int argc, char** argv)
{
    // Pictures need fonts but no screen; the build machine may have no display at all.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    QTextStream out(stdout);
    QTextStream err(stderr);
    const QStringList args = QCoreApplication::arguments().mid(1);
    if (args.size() != 1) {
        err << "usage: vela-genassets OUTPUT_DIR | --manifest\n";
        return 2;
    }

    if (args.first() == u"--manifest"_s) {
        for (const auto& asset : genassets::manifest()) {
            out << asset.path << '\t' << asset.size.width() << '\t' << asset.size.height() << '\t'
                << (asset.transparent ? "alpha" : "opaque") << '\t' << asset.role << '\n';
        }
        return 0;
    }

    const QString root = QDir(args.first()).absolutePath();
    // The applied skin and the downloaded logos live beside these files at run time; the folder
    // for logos is laid out here so a fresh install has it.
    QDir().mkpath(root + u"/res/pic/app/applogo"_s);
    for (const auto& asset : genassets::manifest()) {
        QString error;
        if (!genassets::writeAsset(asset, root, &error)) {
            err << "vela-genassets: " << error << '\n';
            return 1;
        }
    }
    out << "vela-genassets: " << genassets::manifest().size() << " pictures in " << root << '\n';
    return 0;
}
