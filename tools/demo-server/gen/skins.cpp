/*
 * Turns a skin row's picture field into an image: Skins::draw classifies the field, then draws a
 * small thumbnail, a preview or a full screen background. All three start from
 * Painting::background with the skin's palette, picked by ordinal. Thumbnails and previews scale
 * the variant-0 background down and paint a name band or icon tiles over it. For a background, the
 * variant is the field's position in the screen picture list.
 */
#include "skins.h"

#include "painting.h"
#include "values/SkinPictures.h"

#include <QPainter>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace {

const QSize screenSize(1920, 1080);
const QSize thumbnailSize(152, 80); // the skin centre's thumbnail box
const QSize previewSize(390, 241);  // the skin centre's preview box

// An unknown field falls back to variant 0, the same scene as the first screen.
int variantOf(const QString& field)
{
    const auto& order = vela::skin::ScreenPictures;
    for (size_t i = 0; i < order.size(); ++i)
        if (field == QString::fromUtf16(order[i]))
            return int(i);
    return 0;
}

const Painting::Palette& paletteOf(int ordinal)
{
    const auto& all = Painting::palettes();
    // Ordinals wrap round the ten palettes: skin 12 gets palette 2.
    return all.at(ordinal % all.size());
}

// The preview shows the first screen with a few icon tiles, so the user sees
// how names and icons sit on the picture.
QImage preview(int ordinal)
{
    const Painting::Palette& palette = paletteOf(ordinal);
    // Drawn at full screen size and then scaled down, so the preview matches the real first
    // screen; the conversion gives QPainter an alpha format to blend into.
    QImage image = Painting::background(palette, screenSize, 0)
                       .scaled(previewSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                       .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor tiles[] = {QColor(0x5b, 0x8d, 0xef), QColor(0xff, 0xc8, 0x57), QColor(0x4c, 0xd1, 0x8a),
                            QColor(0xf7, 0x8c, 0xa8), QColor(0x9b, 0x7b, 0xe8), QColor(0x54, 0xc6, 0xeb)};
    for (int i = 0; i < 6; ++i) {
        // Six tiles in two columns and three rows; under each, a short bar in the text colour
        // marks where the app name goes.
        const QRectF tile(22 + (i % 2) * 46, 20 + (i / 2) * 52, 30, 30);
        Painting::roundedTile(painter, tile, tiles[i].lighter(115), tiles[i]);
        painter.setBrush(palette.text);
        painter.setPen(Qt::NoPen);
        painter.drawRoundedRect(QRectF(tile.left() + 3, tile.bottom() + 6, 24, 4), 2, 2);
    }
    painter.setPen(palette.text);
    painter.setFont(Painting::uiFont(22, QFont::Bold));
    painter.drawText(QRectF(0, 0, previewSize.width() - 20, previewSize.height() - 14),
                     Qt::AlignRight | Qt::AlignBottom, palette.name);
    painter.end();
    return image;
}

QImage thumbnail(int ordinal)
{
    const Painting::Palette& palette = paletteOf(ordinal);
    QImage image = Painting::background(palette, screenSize, 0)
                       .scaled(thumbnailSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                       .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // A band under the name: light under dark texts, dark under light ones.
    const bool lightText = palette.text.lightness() > 128;
    // The band fills the bottom 24 of the 80 pixel rows; a text lightness above 128 counts as
    // light.
    painter.fillRect(QRectF(0, 56, 152, 24), lightText ? QColor(0, 0, 0, 120) : QColor(255, 255, 255, 150));
    painter.setPen(palette.text);
    painter.setFont(Painting::uiFont(14, QFont::Bold));
    painter.drawText(QRectF(0, 56, 152, 24), Qt::AlignCenter, palette.name);
    painter.end();
    return image;
}

} // namespace

// Only these two field names are special; every other field is treated as a screen background.
Skins::Kind Skins::kindOfField(const QString& field)
{
    if (field == u"minipic"_s)
        return Kind::Thumbnail;
    if (field == u"yulanpic"_s)
        return Kind::Preview;
    return Kind::Background;
}

QImage Skins::draw(int skinOrdinal, const QString& field)
{
    switch (kindOfField(field)) {
    case Kind::Thumbnail:
        return thumbnail(skinOrdinal);
    case Kind::Preview:
        return preview(skinOrdinal);
    case Kind::Background:
        break;
    }
    // Backgrounds are drawn at the full 1920 × 1080, with the variant taken from the field's place
    // in the screen list.
    return Painting::background(paletteOf(skinOrdinal), screenSize, variantOf(field));
}
