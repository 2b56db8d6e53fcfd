/*
 * Lists every picture the tool produces and renders each one to a file. Each Asset carries a
 * relative path, a pixel size, a role text, a transparency flag and a paint callback;
 * buildManifest fills the list in a fixed order, and manifest hands out one cached copy. render
 * gives each asset a fresh image and painter and runs its callback, while writeAsset creates the
 * target folder, renders, flattens opaque PNGs and writes with JPEG or PNG settings chosen by the
 * path's extension, reporting failure through an error string. Entries built in loops pass their
 * loop index to the drawing code, so their counts match the lookup tables there.
 */
#include "Manifest.h"

#include "Drawings.h"
#include "values/SkinPictures.h"

#include <QDir>
#include <QFileInfo>
#include <QImageWriter>

using namespace Qt::StringLiterals;

namespace genassets {

namespace {

// Folders, relative to the output root given to writeAsset, for the PNG and JPEG pictures.
const QString png = u"res/pic/png/"_s;
const QString jpg = u"res/pic/jpg/"_s;

using Paint = std::function<void(QPainter&, QSize)>;

Asset pic(const QString& path, int w, int h, const QString& role, Paint paint)
{
    // transparent is set exactly when the path ends in ".png", so every JPEG entry starts out
    // opaque.
    return Asset{path, QSize(w, h), role, path.endsWith(u".png"_s), std::move(paint)};
}

// Full-window backgrounds are opaque rectangles even though they are PNGs: the windows cut
// their own rounded outline.
Asset opaque(const QString& path, int w, int h, const QString& role, Paint paint)
{
    // pic has already set transparent from the extension; clearing it here makes writeAsset drop
    // the alpha channel.
    Asset a = pic(path, w, h, role, std::move(paint));
    a.transparent = false;
    return a;
}

std::vector<Asset> buildManifest()
{
    std::vector<Asset> list;
    // add moves each finished asset into the list, so the order of the calls below is the order of
    // the list.
    auto add = [&list](Asset a) { list.push_back(std::move(a)); };

    // Splash and the first skin: screen-size pictures. The skin centre overwrites the seven skin
    // files when a skin is applied; these are the ones a fresh install starts with.
    add(pic(jpg + u"welcome.jpg"_s, 1920, 1080, u"splash picture (welcomepic), centred on the screen"_s,
            paintSplash));
    // Each lambda captures n by value, so every screen's picture keeps its own number after the
    // loop ends.
    for (int n = 1; n <= 5; ++n) {
        add(pic(vela::skin::ScreenBackgroundFile(n), 1920, 1080,
                n == 1 ? u"desktop screen 1 background; app window background"_s
                       : u"desktop screen %1 background"_s.arg(n),
                [n](QPainter& p, QSize s) { paintDesktop(p, s, n); }));
    }
    add(pic(vela::skin::InstalledPictureFile(vela::skin::NavigationPicture), 1920, 1080,
            u"navigation screen background"_s, paintNavigationScreen));
    add(pic(vela::skin::InstalledPictureFile(vela::skin::DiscoveryPicture), 1920, 1080,
            u"discovery screen background"_s, paintDiscoveryScreen));

    // Navigation bar.
    const struct
    {
        const char* suffix;
        Look look;
        const char* role;
    } windowsLooks[] = {
        {"normal", Look::Normal, "bar Windows button at rest"},
        {"mousemove", Look::Hover, "bar Windows button under the pointer"},
        {"mousedown", Look::Pressed, "bar Windows button marking the plain desktop view"},
    };
    // The tables hold ASCII text, wrapped as Latin-1 views so they can be joined into the QString
    // path and role.
    for (const auto& l : windowsLooks) {
        // look is copied out first so the lambda captures a value rather than a reference into the
        // loop variable.
        const Look look = l.look;
        add(pic(png + u"windowsicon_"_s + QLatin1StringView(l.suffix) + u".png"_s, 26, 26,
                QLatin1StringView(l.role), [look](QPainter& p, QSize s) { paintWindowsButton(p, s, look); }));
    }
    add(pic(png + u"line.png"_s, 20, 34, u"bar separator"_s, paintSeparator));
    add(pic(png + u"zhuomian_normal.png"_s, 25, 25, u"bar screen button at rest (digit drawn by the bar)"_s,
            [](QPainter& p, QSize s) { paintScreenButton(p, s, Look::Normal); }));
    add(pic(png + u"zhuomian_mousemove.png"_s, 25, 25, u"bar screen button highlighted"_s,
            [](QPainter& p, QSize s) { paintScreenButton(p, s, Look::Hover); }));
    add(pic(png + u"huanfulogo.png"_s, 23, 23, u"bar skin-centre button (T-shirt)"_s, paintSkinButton));
    add(pic(png + u"marketlogo.png"_s, 23, 23, u"bar points-centre button (coins)"_s, paintCoinsButton));
    add(pic(png + u"userlogolight.png"_s, 36, 38, u"halo around the avatar on the bar and the user pop-up"_s,
            paintAvatarHalo));
    add(pic(jpg + u"userlogo_normal.jpg"_s, 60, 60, u"avatar after login (shown 30 x 30 on the bar)"_s,
            paintAvatar));

    // Check boxes of the login panel and the user pop-up.
    add(pic(png + u"checkbox_normal.png"_s, 14, 14, u"check box off"_s,
            [](QPainter& p, QSize s) { paintCheckBox(p, s, false, false); }));
    add(pic(png + u"checkbox_mousemove.png"_s, 14, 14, u"check box off, pointer over it"_s,
            [](QPainter& p, QSize s) { paintCheckBox(p, s, false, true); }));
    add(pic(png + u"checkbox_tick_normal.png"_s, 14, 14, u"check box on"_s,
            [](QPainter& p, QSize s) { paintCheckBox(p, s, true, false); }));
    add(pic(png + u"checkbox_tick_mousemove.png"_s, 14, 14, u"check box on, pointer over it"_s,
            [](QPainter& p, QSize s) { paintCheckBox(p, s, true, true); }));

    // Login panel of screen 1. The banner sits at (4, 37) on the panel and has the size of the one
    // the web server hands out, so a downloaded banner fits the same place.
    add(pic(png + u"loginbg.png"_s, 468, 300, u"login panel background (loginbgimg)"_s, paintLoginPanel));
    add(pic(png + u"loginbanner.png"_s, 460, 100,
            u"login banner shipped with the install; replaced by the downloaded one"_s, paintLoginBanner));

    // Desktop screens.
    for (int f = 0; f <= 8; ++f) {
        add(pic(png + u"loading_%1.png"_s.arg(f), 56, 56, u"loading animation frame %1 of 0-8"_s.arg(f),
                [f](QPainter& p, QSize s) { paintLoadingFrame(p, s, f); }));
    }
    add(pic(png + u"appicon_more.png"_s, 48, 48, u"first icon \"+更多\" (opens the app store)"_s,
            paintMoreIcon));
    add(pic(png + u"appiconbg.png"_s, 64, 64, u"hover highlight behind a desktop icon (appiconbg)"_s,
            paintIconHighlight));
    add(pic(png + u"applogo_default.png"_s, 48, 48, u"app icon when the app's logo file is missing"_s,
            paintDefaultAppLogo));
    // opaque keeps the PNG extension but makes writeAsset store the picture without alpha.
    add(opaque(png + u"menubg.png"_s, 121, 80, u"icon menu background"_s, paintIconMenuBackground));

    // Close buttons: app window, skin centre, points centre, tip bar, pop-up, share dialog.
    const struct
    {
        const char* suffix;
        Look look;
        const char* role;
    } closeLooks[] = {
        {"normal", Look::Normal, "close button at rest"},
        {"mousemove", Look::Hover, "close button under the pointer"},
        {"mousedown", Look::Pressed, "close button pressed"},
    };
    for (const auto& l : closeLooks) {
        const Look look = l.look;
        add(pic(png + u"close_"_s + QLatin1StringView(l.suffix) + u".png"_s, 43, 28,
                QLatin1StringView(l.role), [look](QPainter& p, QSize s) { paintCloseButton(p, s, look); }));
    }

    // App window.
    add(pic(png + u"caution_small.png"_s, 16, 16, u"app window warning sign beside the safety notice"_s,
            paintCautionIcon));
    add(pic(png + u"rightdowncorner.png"_s, 12, 12, u"app window resize grip"_s, paintResizeGrip));

    // Notice dialog.
    add(opaque(png + u"askbg.png"_s, 392, 276, u"notice dialog background"_s, paintNoticeBackground));
    add(pic(png + u"topicon.png"_s, 40, 40, u"notice icon kind 1 (information)"_s, paintInfoIcon));
    add(pic(png + u"erroricon.png"_s, 40, 40, u"notice icon kind 2 (error)"_s, paintErrorIcon));
    // The same caution drawing is also used at 16 px for caution_small.png; paintCautionIcon
    // scales from the width.
    add(pic(png + u"caution.png"_s, 40, 40, u"notice icon kind 3 (caution)"_s, paintCautionIcon));

    // User pop-up, skin centre, points centre.
    add(pic(png + u"xiugai.png"_s, 16, 16, u"user pop-up pencil beside the nickname"_s, paintPencil));
    add(opaque(png + u"huanfubg.png"_s, 721, 441, u"skin centre background"_s, paintSkinCentreBackground));
    add(opaque(png + u"goldcenterbg.png"_s, 748, 464, u"points centre background"_s,
               paintPointsCentreBackground));
    add(pic(png + u"exchangebg.png"_s, 420, 260, u"points centre exchange panel background (bgimg1)"_s,
            paintExchangePanel));
    add(pic(png + u"jifenrules.png"_s, 440, 280, u"points centre rules picture (jifenimage)"_s,
            paintPointsRules));

    // Tip bar and message pop-up.
    add(pic(png + u"topis_deco.png"_s, 24, 24, u"tip bar decoration at the left"_s, paintTipDecoration));
    add(opaque(png + u"rightfootbg.png"_s, 266, 210, u"message pop-up background"_s,
               paintMessagePopupBackground));
    add(pic(png + u"rightfoot_deco.png"_s, 22, 22, u"message pop-up decoration beside the sender"_s,
            paintMessageDecoration));

    // Share dialog.
    add(opaque(png + u"sharebg.png"_s, 234, 248, u"share dialog background"_s, paintShareBackground));
    // The position of each name is passed as service, so this order has to match the order of
    // paintShareButton's table.
    const char* services[] = {"xinlang", "qqweibo", "qqkongjian", "renren", "kaixin"};
    for (int i = 0; i < 5; ++i) {
        add(pic(png + u"share_"_s + QLatin1StringView(services[i]) + u".png"_s, 36, 36,
                u"share dialog service button "_s + QLatin1StringView(services[i]),
                [i](QPainter& p, QSize s) { paintShareButton(p, s, i); }));
    }

    // Navigation screen.
    add(pic(png + u"searchtextboxleft.png"_s, 7, 39, u"left end of the search box"_s, paintSearchCapLeft));
    add(pic(png + u"searchtextboxright.png"_s, 12, 37, u"right end of the search box"_s,
            paintSearchCapRight));
    const struct
    {
        const char* suffix;
        Look look;
        const char* role;
    } searchLooks[] = {
        {"normal", Look::Normal, "search button at rest"},
        {"mousemove", Look::Hover, "search button under the pointer"},
        {"mousedown", Look::Pressed, "search button pressed"},
    };
    for (const auto& l : searchLooks) {
        const Look look = l.look;
        add(pic(png + u"searchbutton_"_s + QLatin1StringView(l.suffix) + u".png"_s, 77, 32,
                QLatin1StringView(l.role), [look](QPainter& p, QSize s) { paintSearchButton(p, s, look); }));
    }
    // Ten site tiles, 0 to 9, match paintSiteTile's ten table entries.
    for (int i = 0; i <= 9; ++i) {
        add(pic(png + u"urlicon%1.png"_s.arg(i), 55, 55, u"navigation screen well-known site %1"_s.arg(i),
                [i](QPainter& p, QSize s) { paintSiteTile(p, s, i); }));
    }
    add(pic(png + u"urlbg.png"_s, 78, 102, u"highlight behind a well-known site (urlbg)"_s,
            paintSiteHighlight));

    // Discovery screen.
    add(pic(png + u"boxbanner1.png"_s, 280, 83, u"discovery box banner"_s, paintTopicBanner));
    add(pic(png + u"boxbg1.png"_s, 300, 485, u"discovery box backing"_s, paintTopicBox));
    add(pic(png + u"normal.png"_s, 47, 47, u"discovery sample app icon"_s, paintSampleAppIcon));

    return list;
}

} // namespace

const std::vector<Asset>& manifest()
{
    // The list is built on the first call only; as a function-local static it is initialised once
    // even with concurrent callers and it lives until the program exits.
    static const std::vector<Asset> list = buildManifest();
    return list;
}

QImage render(const Asset& asset)
{
    // The extension decides: ".jpg" paths get RGB32 filled black, since JPEG has no alpha, and
    // everything else gets premultiplied ARGB filled transparent, so any area a paint function
    // leaves untouched stays clear.
    const bool isJpeg = asset.path.endsWith(u".jpg"_s);
    QImage image(asset.size, isJpeg ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
    image.fill(isJpeg ? QColor(Qt::black) : QColor(Qt::transparent));
    {
        QPainter p(&image);
        p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform |
                         QPainter::TextAntialiasing);
        // The callback receives the asset's own size, which is how the drawing code learns its
        // canvas.
        asset.paint(p, asset.size);
    }
    return image;
}

bool writeAsset(const Asset& asset, const QString& outputRoot, QString* error)
{
    // asset.path is joined to outputRoot, and mkpath creates any missing parent folders; error is
    // written without a null check, so callers must pass a valid pointer.
    const QString target = QDir(outputRoot).filePath(asset.path);
    if (!QDir().mkpath(QFileInfo(target).absolutePath())) {
        *error = u"cannot create the folder of "_s + target;
        return false;
    }
    QImage image = render(asset);
    const bool isJpeg = asset.path.endsWith(u".jpg"_s);
    // Opaque PNGs are converted to RGB32, so the written file carries no alpha channel.
    if (!isJpeg && !asset.transparent)
        image = image.convertToFormat(QImage::Format_RGB32);
    QImageWriter writer(target, isJpeg ? "jpeg" : "png");
    if (isJpeg) {
        // JPEGs use quality 90 with optimised writing, and PNGs use compression level 9.
        writer.setQuality(90);
        writer.setOptimizedWrite(true);
    } else {
        writer.setCompression(9);
    }
    if (!writer.write(image)) {
        *error = target + u": "_s + writer.errorString();
        return false;
    }
    return true;
}

} // namespace genassets
