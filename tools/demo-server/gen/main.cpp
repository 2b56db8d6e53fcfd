// vela-demo-assets: draws every picture the demo site serves but does not keep
// in the repository — app logos and skins named by the catalogue, the login
// banner and the frames of the login leaf.
#include "banners.h"
#include "catalogue.h"
#include "leaf.h"
#include "logos.h"
#include "painting.h"
#include "skins.h"
#include "values/SkinPictures.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QJsonObject>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

// Catalogue addresses on the demo server start with this placeholder; any other address is left
// alone.
const QString sitePrefix = u"{site}/"_s;

// Only addresses on our own server become files, and never outside the folder.
QString localPath(const QString& address)
{
    if (!address.startsWith(sitePrefix))
        return {};
    // For example {site}/api/x/logo.png becomes api/x/logo.png, a path relative to the output
    // folder.
    const QString path = address.mid(sitePrefix.size());
    // Any '..' in the path, even inside a file name, and any backslash cause the address to be
    // skipped rather than written.
    if (path.isEmpty() || path.contains(u"..") || path.contains(u'\\'))
        return {};
    return path;
}

} // namespace

int main(int argc, char* argv[])
{
    // A GUI application object is needed because QPainter's text drawing relies on the font
    // system.
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption catalogueOption(u"catalogue"_s, u"Catalogue JSON."_s, u"FILE"_s);
    const QCommandLineOption outOption(u"out"_s, u"Folder to draw into."_s, u"DIR"_s);
    const QCommandLineOption framesOption(u"leaf-frames"_s, u"Folder for the leaf frames."_s, u"DIR"_s);
    parser.addOptions({catalogueOption, outOption, framesOption});
    parser.process(app);
    // All three options are required; showHelp prints usage and exits with code 2.
    if (!parser.isSet(catalogueOption) || !parser.isSet(outOption) || !parser.isSet(framesOption))
        parser.showHelp(2);

    QString error;
    const auto catalogue = Catalogue::load(parser.value(catalogueOption), &error);
    if (!catalogue) {
        std::fprintf(stderr, "vela-demo-assets: %s\n", qPrintable(error));
        return 1;
    }
    const QDir out(parser.value(outOption));
    // Failures are gathered with &= so every picture is still attempted, and the exit code becomes
    // 1 if any write failed.
    bool ok = true;

    const QList<QJsonObject> apps = catalogue->rows(u"app"_s);
    for (const QJsonObject& row : apps) {
        const QString path = localPath(row.value(u"applogo"_s).toString());
        if (path.isEmpty())
            continue;
        // The logo's design comes from its file name: api/x/calculator.png gives the slug
        // calculator.
        const QString slug = QFileInfo(path).completeBaseName();
        ok &= Painting::saveImage(Logos::draw(slug, row.value(u"appname"_s).toString()), out.filePath(path));
    }

    QStringList pictureFields;
    for (const char16_t* f : vela::skin::SmallPictures)
        pictureFields << QString::fromUtf16(f);
    for (const char16_t* f : vela::skin::ScreenPictures)
        pictureFields << QString::fromUtf16(f);
    const QList<QJsonObject> skins = catalogue->rows(u"skin"_s);
    // A skin's ordinal is its position in the skin table, and that position picks its palette.
    for (int ordinal = 0; ordinal < skins.size(); ++ordinal) {
        for (const QString& field : pictureFields) {
            const QString path = localPath(skins.at(ordinal).value(field).toString());
            if (path.isEmpty())
                continue;
            // JPEG targets are saved at quality 88; other formats keep the writer's default.
            const bool jpeg = path.endsWith(u".jpg"_s, Qt::CaseInsensitive);
            ok &= Painting::saveImage(Skins::draw(ordinal, field), out.filePath(path), jpeg ? 88 : -1);
        }
    }

    ok &= Painting::saveImage(Banners::loginBanner(), out.filePath(u"api/nubo/loginbanner.png"_s));

    const QDir frames(parser.value(framesOption));
    for (int i = 0; i < Leaf::frameCount; ++i) {
        ok &=
            Painting::saveImage(Leaf::frame(i), frames.filePath(u"leaf-%1.png"_s.arg(i, 2, 10, QChar(u'0'))));
    }
    // The GIF is assembled from the frames by the build; make its folder ready.
    out.mkpath(u"api/tamo"_s);
    return ok ? 0 : 1;
}
