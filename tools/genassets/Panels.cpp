/*
 * Painters for the panels, banners and window backgrounds, each taking a painter and the canvas
 * size of its asset. Most dialog backgrounds start from the shared dialog() helper and then add a
 * footer, card or glow at fixed coordinates that match where the client puts its widgets.
 * Stand-alone cards draw a rounded outline inset by half a pixel, then clip to the same rounded
 * path so header bands follow the corners. The banners set a rounded clip without saving it, so
 * everything painted after it in the same function stays inside the rounded shape.
 */
#include "Drawings.h"
#include "Paint.h"

#include <QLinearGradient>
#include <QRadialGradient>

using namespace Qt::StringLiterals;

namespace genassets {

namespace {

// Float rectangle at the origin covering the whole canvas.
QRectF canvas(QSize s)
{
    return QRectF(QPointF(0, 0), QSizeF(s));
}

// The light dialog look shared by the client's windows: a pale header band under the title,
// a white body fading to a cool grey, and a hairline frame.
void dialog(QPainter& p, QSize s, qreal headerHeight, const QColor& headerTint)
{
    // Order matters: body first, then the header band over it, the 3 px strip, the header's bottom
    // hairline at headerHeight − 1 (y 51 for a 52 px header), and the frame last so nothing covers
    // it.
    const QRectF r = canvas(s);
    QLinearGradient body(r.topLeft(), r.bottomLeft());
    body.setColorAt(0, Qt::white);
    body.setColorAt(1, QColor(238, 244, 249));
    p.fillRect(r, body);

    const QRectF header(0, 0, r.width(), headerHeight);
    QLinearGradient band(header.topLeft(), header.bottomLeft());
    // The header is white lightly tinted; with barBlue the top stop comes out near (228, 238,
    // 249).
    band.setColorAt(0, mix(Qt::white, headerTint, 0.16));
    band.setColorAt(1, mix(Qt::white, headerTint, 0.07));
    p.fillRect(header, band);
    // Accent strip along the very top, where the rounded outline begins.
    QLinearGradient strip(header.topLeft(), header.topRight());
    strip.setColorAt(0, colours::teal);
    strip.setColorAt(1, headerTint);
    p.fillRect(QRectF(0, 0, r.width(), 3), strip);
    p.fillRect(QRectF(0, headerHeight - 1, r.width(), 1), colours::hairline);

    p.setPen(QPen(colours::hairline, 1));
    p.setBrush(Qt::NoBrush);
    // The half-pixel inset puts the 1 px pen exactly on the outermost pixel row; without it half
    // the line would fall outside the canvas and blur.
    p.drawRect(r.adjusted(0.5, 0.5, -0.5, -0.5));
}

// One alpha serves both fill and border, so a value like 150 gives a uniformly translucent card
// over what is behind it.
void card(QPainter& p, const QRectF& r, qreal radius, int alpha)
{
    p.setPen(QPen(QColor(196, 210, 226, alpha), 1));
    p.setBrush(QColor(255, 255, 255, alpha));
    p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
}

} // namespace

void paintLoginPanel(QPainter& p, QSize s)
{
    // Frosted white card over the desktop photo; the banner covers the band from y 37 to 137,
    // the client's fields, check boxes and buttons sit below it, so the card stays plain.
    const QRectF r = canvas(s).adjusted(0.5, 0.5, -0.5, -0.5);
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, QColor(255, 255, 255, 246));
    g.setColorAt(1, QColor(238, 245, 251, 240));
    // An opaque white edge around the translucent gradient fill.
    p.setPen(QPen(QColor(255, 255, 255, 255), 1));
    p.setBrush(g);
    p.drawRoundedRect(r, 14, 14);

    // Clipping to the card's own rounded path keeps the 4 px strip from painting square corners
    // outside the rounded outline.
    QPainterPath clip = roundedRect(r, 14);
    p.save();
    p.setClipPath(clip);
    QLinearGradient strip(0, 0, s.width(), 0);
    strip.setColorAt(0, colours::teal);
    strip.setColorAt(1, colours::barBlue);
    p.fillRect(QRectF(0, 0, s.width(), 4), strip);
    p.restore();
}

void paintLoginBanner(QPainter& p, QSize s)
{
    const QRectF r = canvas(s);
    QPainterPath shape = roundedRect(r, 10);
    // The clip is left in place, so the glows, waves, logo and text below all stay inside the 10
    // px corners.
    p.setClipPath(shape);
    QLinearGradient g(r.topLeft(), r.bottomRight());
    g.setColorAt(0, QColor(16, 52, 98));
    g.setColorAt(0.55, QColor(26, 104, 160));
    g.setColorAt(1, QColor(34, 170, 176));
    p.fillRect(r, g);
    // Glows are placed relative to the size; for a 100 px tall banner the first sits at y 10 with
    // radius 130 and spills past the top edge.
    drawGlow(p, QPointF(r.width() * 0.82, r.height() * 0.1), r.height() * 1.3, QColor(120, 230, 220, 110));
    drawGlow(p, QPointF(r.width() * 0.22, r.height() * 1.05), r.height() * 0.9, QColor(90, 170, 255, 90));
    // Two soft waves along the bottom.
    for (int i = 0; i < 2; ++i) {
        QPainterPath wave;
        // For a 100 px tall banner the bases are at y 74 and 84; the second wave dips less
        // (control point 14 px above base instead of 22) and is more opaque (alpha 36 against 22).
        const qreal base = r.height() * (0.74 + 0.1 * i);
        wave.moveTo(0, base);
        wave.cubicTo(r.width() * 0.3, base - 22 + 8 * i, r.width() * 0.6, base + 18, r.width(), base - 10);
        wave.lineTo(r.width(), r.height());
        wave.lineTo(0, r.height());
        wave.closeSubpath();
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 22 + 14 * i));
        p.drawPath(wave);
    }
    // Logo and text are laid out around the vertical middle: the logo spans mid − 28 to mid + 28,
    // the title box mid − 34 to mid + 10, the subtitle mid + 8 to mid + 34.
    const qreal mid = r.height() / 2;
    paintLogoMark(p, QRectF(24, mid - 28, 56, 56));
    p.setFont(uiFont(34, true));
    p.setPen(Qt::white);
    p.drawText(QRectF(96, mid - 34, 300, 44), Qt::AlignLeft | Qt::AlignVCenter, u"Vela"_s);
    p.setFont(uiFont(15));
    p.setPen(QColor(255, 255, 255, 215));
    p.drawText(QRectF(98, mid + 8, 340, 26), Qt::AlignLeft | Qt::AlignVCenter,
               u"你的云桌面，在任何电脑上随叫随到"_s);
}

void paintNoticeBackground(QPainter& p, QSize s)
{
    dialog(p, s, 52, colours::barBlue);
    // The button row: a slightly cooler footer.
    p.fillRect(QRectF(1, 222, s.width() - 2, s.height() - 223), QColor(240, 245, 250));
    p.fillRect(QRectF(1, 222, s.width() - 2, 1), colours::hairline);
}

void paintSkinCentreBackground(QPainter& p, QSize s)
{
    dialog(p, s, 36, colours::barBlue);
    // The thumbnail box copies what lies behind it, so a soft card there frames the thumbnails.
    card(p, QRectF(24, 40, 681, 377), 10, 150);
    // Faint teal glow centred 60 px in from the right edge at the header's lower edge.
    drawGlow(p, QPointF(s.width() - 60, 40), 120, QColor(32, 178, 170, 24));
}

void paintPointsCentreBackground(QPainter& p, QSize s)
{
    // A gold header tint for this window instead of the bar blue.
    dialog(p, s, 36, QColor(214, 170, 70));
    drawGlow(p, QPointF(s.width() - 90, 70), 150, QColor(240, 200, 90, 40));
    // The two green links out (y 392 and 424) need a dark ground to be legible.
    const QRectF footer(1, 380, s.width() - 2, s.height() - 381);
    QLinearGradient g(footer.topLeft(), footer.bottomLeft());
    g.setColorAt(0, QColor(18, 44, 74));
    g.setColorAt(1, QColor(12, 30, 52));
    p.fillRect(footer, g);
}

void paintExchangePanel(QPainter& p, QSize s)
{
    // A white card with a gold border whose 40 px header band and 1 px rule at y 40 are clipped to
    // the card's 12 px corners.
    const QRectF r = canvas(s).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(QColor(216, 190, 120), 1));
    p.setBrush(Qt::white);
    p.drawRoundedRect(r, 12, 12);
    p.save();
    p.setClipPath(roundedRect(r, 12));
    QLinearGradient band(0, 0, 0, 40);
    band.setColorAt(0, QColor(252, 240, 206));
    band.setColorAt(1, QColor(248, 232, 190));
    p.fillRect(QRectF(0, 0, s.width(), 40), band);
    p.fillRect(QRectF(0, 40, s.width(), 1), QColor(226, 204, 146));
    p.restore();
}

void paintPointsRules(QPainter& p, QSize s)
{
    const QRectF r = canvas(s).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(colours::hairline, 1));
    p.setBrush(Qt::white);
    p.drawRoundedRect(r, 12, 12);
    p.save();
    p.setClipPath(roundedRect(r, 12));
    // Unlike the exchange panel this band runs left to right and is 44 px tall, matching the title
    // row drawn below.
    QLinearGradient band(0, 0, s.width(), 0);
    band.setColorAt(0, QColor(252, 236, 190));
    band.setColorAt(1, QColor(255, 248, 226));
    p.fillRect(QRectF(0, 0, s.width(), 44), band);
    p.restore();

    // Text is drawn after restore, so it is not limited by the clip.
    p.setFont(uiFont(18, true));
    p.setPen(QColor(120, 84, 20));
    p.drawText(QRectF(22, 0, 300, 44), Qt::AlignLeft | Qt::AlignVCenter, u"积分规则"_s);

    // The rules the programs apply; the close button sits over the top-right corner.
    const struct
    {
        // UTF-16 literals, turned into QString with fromUtf16 when drawn.
        const char16_t* action;
        const char16_t* reward;
    } rules[] = {
        {u"每天第一次登录", u"积分 +5"},
        {u"从应用商场添加应用", u"积分 +2"},
        {u"把应用分享给好友", u"积分 +3"},
        {u"每在线满 1 小时", u"积分 +3"},
        {u"每在线满 3 小时", u"V币 +1，积分 +3"},
        {u"删除桌面上的应用", u"积分 -5"},
        {u"30 积分兑换", u"1 V币"},
    };
    const QFont text = uiFont(14);
    const QFont bold = uiFont(14, true);
    // Rows start at y 58 and step 29 px; the seventh row's top is 58 + 6·29 = 232, its bottom 254.
    // Each bullet is centred at y + 11, the middle of its 22 px row.
    qreal y = 58;
    for (const auto& rule : rules) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(226, 176, 64));
        p.drawEllipse(QPointF(30, y + 11), 3, 3);
        p.setFont(text);
        p.setPen(colours::ink);
        p.drawText(QRectF(42, y, 220, 22), Qt::AlignLeft | Qt::AlignVCenter, QString::fromUtf16(rule.action));
        p.setFont(bold);
        p.setPen(QColor(200, 120, 20));
        p.drawText(QRectF(250, y, 170, 22), Qt::AlignLeft | Qt::AlignVCenter,
                   QString::fromUtf16(rule.reward));
        y += 29;
    }
}

void paintIconMenuBackground(QPainter& p, QSize s)
{
    // Plain gradient and frame with no header band.
    const QRectF r = canvas(s);
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, Qt::white);
    g.setColorAt(1, QColor(236, 243, 249));
    p.fillRect(r, g);
    p.setPen(QPen(colours::hairline, 1));
    p.drawRect(r.adjusted(0.5, 0.5, -0.5, -0.5));
}

void paintMessagePopupBackground(QPainter& p, QSize s)
{
    // The dialog look alone, with a short 26 px header.
    dialog(p, s, 26, colours::accent);
}

void paintShareBackground(QPainter& p, QSize s)
{
    dialog(p, s, 40, colours::teal);
    // Centred 40 px below the bottom edge, so only the top of the 160 px glow shows, reaching
    // about 120 px up into the canvas.
    drawGlow(p, QPointF(s.width() * 0.5, s.height() + 40), 160, QColor(43, 163, 214, 26));
}

void paintTopicBox(QPainter& p, QSize s)
{
    // Dark glass: the box's title, app names and yellow text lines are light.
    const QRectF r = canvas(s).adjusted(0.5, 0.5, -0.5, -0.5);
    // Translucent from alpha 175 at the top to 150 at the bottom, so what lies behind shows
    // through darkened.
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, QColor(10, 30, 54, 175));
    g.setColorAt(1, QColor(8, 22, 40, 150));
    p.setPen(QPen(QColor(255, 255, 255, 46), 1));
    p.setBrush(g);
    p.drawRoundedRect(r, 14, 14);
    // A faint divider at y 290, inset 20 px from both sides.
    p.fillRect(QRectF(20, 290, s.width() - 40, 1), QColor(255, 255, 255, 36));
}

void paintTopicBanner(QPainter& p, QSize s)
{
    const QRectF r = canvas(s);
    // As in the login banner, the clip stays set for the rest of the function.
    p.setClipPath(roundedRect(r, 10));
    QLinearGradient g(r.topLeft(), r.bottomRight());
    g.setColorAt(0, QColor(52, 200, 196));
    g.setColorAt(0.55, QColor(38, 132, 214));
    g.setColorAt(1, QColor(86, 88, 200));
    p.fillRect(r, g);
    // A fixed seed gives the same seven glows on every run, as the byte-identical output requires.
    Rng rng(4041);
    for (int i = 0; i < 7; ++i) {
        const QPointF c(rng.range(0, r.width()), rng.range(0, r.height()));
        drawGlow(p, c, rng.range(20, 60), QColor(255, 255, 255, int(rng.range(30, 70))));
    }
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 40));
    // Two concentric circles at 86 % of the width; the smaller, more opaque one drawn second
    // brightens the centre.
    p.drawEllipse(QPointF(r.width() * 0.86, r.height() * 0.5), 26, 26);
    p.setBrush(QColor(255, 255, 255, 60));
    p.drawEllipse(QPointF(r.width() * 0.86, r.height() * 0.5), 14, 14);
}

} // namespace genassets
