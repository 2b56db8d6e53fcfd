/*
 * Builds and runs the navigation page: a frameless top-level widget holding a background picture,
 * a search box with two end pieces and a button, four headlines, ten site icons with names, and
 * seven categories of links. The constructor creates every child at the origin; Load later places
 * them all from the screen's size in twips and parks the page just off the right edge. Pointer and
 * key feedback arrive through eventFilter, which every interactive child feeds and which tells
 * them apart by object, by headline array position, or by object name plus an "index" property.
 * Clicks look up an address in the data store through the pending action and hand it to the
 * browser, and the headline texts arrive asynchronously and are laid out again when the store
 * answers. The search box's editing state, the links' rest colour and the button's look are shared
 * between the handlers.
 */
#include "NavigationScreen.h"

#include "core/Client.h"
#include "core/PendingAction.h"
#include "ui/DesignFont.h"
#include "ui/DesktopLayer.h"
#include "ui/Picture.h"
#include "ui/TwipsPlacement.h"
#include "values/SkinPictures.h"
#include "values/Twips.h"

#include <QDir>
#include <QFontMetrics>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWindow>
#include <algorithm>
#include <functional>

using namespace Qt::StringLiterals;

namespace vela {

namespace {

// Sizes, offsets and pitches in twips, the unit SetTwipsGeometry places widgets in; a pitch runs
// from one left (or top) edge to the next.
constexpr QSize SearchBoxSize(5295, 470);
constexpr QSize LeftCapSize(105, 585);
constexpr QSize RightCapSize(180, 555);
constexpr QSize SearchButtonSize(1155, 480);
constexpr QSize CaptionSize(1455, 255);
constexpr int HeadlineHeight = 300;
constexpr int HeadlineGap = 75;
constexpr int FirstHeadlineOffset = 1320;
constexpr int SiteIconSize = 825;
constexpr QSize SiteNameSize(1215, 300);
constexpr int SiteNameOffset = -165;
constexpr int SitePitch = 1800;
constexpr QSize SiteHighlightSize(1170, 1530);
constexpr QSize CategorySize(975, 375);
constexpr int LinkHeight = 375;
constexpr int FirstLinkOffset = 1200;
constexpr int LinkPitch = 1560;
constexpr int FirstCategoryTop = 7920;
constexpr int CategoryPitch = 480;
constexpr int SiteNameGap = 15;
constexpr int DirectoryMargin = 300; // kept free at the screen's right and bottom edges
constexpr int DirectoryGap = 150;    // at least this much between the site names and the directory
// Rows are sized for eight links even though the first row, from RowStarts, holds only three.
constexpr int LinksPerRow = 8;
// The first link of each category's row.
constexpr std::array<int, NavigationScreen::CategoryCount> RowStarts{0, 3, 11, 19, 27, 35, 43};

// Grey of the search hint; the typed text is black (EnterEditing).
const QColor HintGrey(128, 128, 128);
const QColor White(255, 255, 255);

// Nearest whole twip, halves away from zero as qRound does.
int Round(double twips)
{
    return qRound(twips);
}

// The label's own text in its own font, converted from pixels, so links and headlines are exactly
// as wide as what they show.
int TextWidthTwips(const QLabel* label)
{
    return PixelsToTwips(QFontMetrics(label->font()).horizontalAdvance(label->text()));
}

} // namespace

// Example for a 19200 by 14400 screen, widest last link 900, names ending at 7500: left is 6400 -
// 2550 = 3850, a row reaches 1200 + 7 * 1560 + 900 = 13020, and 3850 + 13020 fits inside 18900, so
// left and pitch stay; the height is 6 * 480 + 375 = 3255, lowest is 7650, and as 7920 + 3255
// fits, the top moves to 7650 + (14400 - 7650 - 3255) / 2 = 9397. On a 12000 wide screen left
// becomes 300 and the pitch (11700 - 300 - 1200 - 900) / 7 = 1328.
NavigationScreen::DirectoryPlace NavigationScreen::PlaceDirectory(int w, int h, int namesBottom,
                                                                  int widestLast)
{
    // The designed place and steps where they fit. Where they would run off the screen or over the
    // site names, the directory moves (left, up) and then narrows its steps; on a tall screen it
    // sits in the middle of the room below the names instead of high up with the room left empty.
    DirectoryPlace p{Round(w / 3.0 - 2550), FirstCategoryTop, LinkPitch, CategoryPitch};
    // Reads p.pitch by reference, so the second test sees the pitch as it stands after the first
    // move.
    auto rowWidth = [&] { return FirstLinkOffset + (LinksPerRow - 1) * p.pitch + widestLast; };
    // First only the left edge gives way, never further left than the margin.
    if (p.left + rowWidth() > w - DirectoryMargin)
        p.left = std::max(DirectoryMargin, w - DirectoryMargin - rowWidth());
    // Still too wide at the margin: the steps between links shrink instead, never below one twip.
    if (p.left + rowWidth() > w - DirectoryMargin)
        p.pitch =
            std::max(1, (w - DirectoryMargin - p.left - FirstLinkOffset - widestLast) / (LinksPerRow - 1));

    // Like rowWidth, recomputed from p.step each time it is called.
    auto height = [&] { return (CategoryCount - 1) * p.step + LinkHeight; };
    const int lowest = namesBottom + DirectoryGap;
    // The designed top is kept unless the site names reach below it.
    p.top = std::max(p.top, lowest);
    if (p.top + height() > h - DirectoryMargin)
        p.top = std::max(lowest, h - DirectoryMargin - height());
    // Where even the lowest allowed top runs off the bottom, the category steps shrink, but never
    // below one link's height, so rows never overlap.
    if (p.top + height() > h - DirectoryMargin)
        p.step = std::max(LinkHeight, (h - DirectoryMargin - p.top - LinkHeight) / (CategoryCount - 1));
    else
        p.top = std::max(p.top, lowest + (h - lowest - height()) / 2);
    return p;
}

// The link furthest right in each row decides how far the row reaches; returns the widest of those
// seven in twips.
int NavigationScreen::widestLastLink() const
{
    int widest = 0;
    for (int c = 0; c < CategoryCount; ++c) {
        // The last link of category c is the one before the next row's first, or the very last
        // link for the final row.
        const int end = c + 1 < CategoryCount ? RowStarts[size_t(c) + 1] : LinkCount;
        widest = std::max(widest, TextWidthTwips(m_miniurl[size_t(end) - 1]));
    }
    return widest;
}

namespace {

// Linear search through RowStarts: link 10 is in row 1, link 11 starts row 2, and anything past 43
// lands in the last row.
int RowOfLink(int i)
{
    int row = 0;
    while (row + 1 < int(RowStarts.size()) && i >= RowStarts[size_t(row) + 1])
        ++row;
    return row;
}

// Stand-ins for pictures the installation lacks, so the page never shows holes.
void DrawCap(QPainter& p, QRectF r, bool left)
{
    // The white field of the search box with its rounded end; the box itself lies in between.
    const qreal radius = 7;
    // The field runs one radius past the piece's inner side, and the clip below cuts that end off,
    // so only the outer end shows rounded and the inner edge meets the line edit flat; the right
    // piece's field is shifted to end at its right edge.
    QRectF field(r.x(), r.y() + 2, r.width() + radius, r.height() - 4);
    if (!left)
        field.moveLeft(r.right() - field.width());
    p.setClipRect(r);
    p.setPen(QPen(QColor(150, 190, 226), 1));
    p.setBrush(Qt::white);
    p.drawRoundedRect(field, radius, radius);
}

// Every pixel is painted by the body fill first, so nothing of the pixmap's uninitialised content
// shows; the header band then covers about the top quarter.
QPixmap DrawnBackground()
{
    // Dark header behind the search box and the white headlines, light body behind the black links.
    QPixmap pm(480, 270);
    QPainter p(&pm);
    QLinearGradient body(0, 0, 0, pm.height());
    body.setColorAt(0, QColor(246, 249, 252));
    body.setColorAt(1, QColor(226, 236, 246));
    p.fillRect(pm.rect(), body);
    QLinearGradient header(0, 0, pm.width(), pm.height() * 0.25);
    header.setColorAt(0, QColor(10, 34, 68));
    header.setColorAt(1, QColor(22, 112, 140));
    p.fillRect(QRectF(0, 0, pm.width(), pm.height() * 0.245), header);
    return pm;
}

} // namespace

// Children are built bottom to top, since a later sibling lies above an earlier one: the
// background first, then the highlight, then the icons it sits behind.
NavigationScreen::NavigationScreen(Client& client)
    : QWidget(nullptr, Qt::FramelessWindowHint), m_client(client)
{
    setObjectName(u"daohang"_s);
    setAccessibleName(u"导航"_s);
    m_action = PendingAction::of(this);
    setWindowTitle(u"导航"_s);

    buildBackground();
    buildSearch();
    buildHeadlines();
    buildSites();
    buildLinks();
    // Gives every name, category and link the rest colour held so far; the skin may change it
    // later through SetLinkColour.
    SetLinkColour(m_restColour);
    // The box starts with the grey hint, read-only, and not editing, so Search does nothing until
    // the user starts typing.
    ShowPlaceholder();
}

void NavigationScreen::buildBackground()
{
    m_bgimg = new FittedPicture(this);
    m_bgimg->setObjectName(u"bgimg"_s);
    m_bgimg->setMouseTracking(true);
    m_bgimg->installEventFilter(this);
    // A picture that cannot be loaded is replaced by the drawn two-band background.
    if (!SetBackgroundPicture(
            InstallFile(m_client.installRoot(), skin::InstalledPictureFile(skin::NavigationPicture))))
        m_bgimg->setPicture(DrawnBackground());

    // The highlight lies behind the site icons; the pointer belongs to what is above it.
    m_urlbg = new QLabel(this);
    m_urlbg->setObjectName(u"urlbg"_s);
    m_urlbg->setScaledContents(true);
    m_urlbg->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_urlbg->setPixmap(InstalledPictureOr(m_client.installRoot(), u"urlbg.png"_s, SiteHighlightSize,
                                          [](QPainter& p, QRectF r) {
                                              p.setPen(QPen(QColor(0, 178, 238, 120), 1));
                                              p.setBrush(QColor(0, 178, 238, 34));
                                              p.drawRoundedRect(r, 10, 10);
                                          }));
    // Only sized here; HoverSite moves it under the site the pointer is on.
    SetTwipsGeometry(m_urlbg, QRect(QPoint(0, 0), SiteHighlightSize));
    m_urlbg->hide();
}

void NavigationScreen::buildSearch()
{
    auto cap = [this](const QString& name, QSize size, bool left) {
        auto* l = new QLabel(this);
        l->setObjectName(name);
        l->setScaledContents(true);
        l->setAttribute(Qt::WA_TransparentForMouseEvents);
        l->setPixmap(InstalledPictureOr(m_client.installRoot(), name + u".png"_s, size,
                                        [left](QPainter& p, QRectF r) { DrawCap(p, r, left); }));
        SetTwipsGeometry(l, QRect(QPoint(0, 0), size));
        return l;
    };
    m_searchtextboxleft = cap(u"searchtextboxleft"_s, LeftCapSize, true);
    m_searchtextboxright = cap(u"searchtextboxright"_s, RightCapSize, false);

    m_searchtextbox = new QLineEdit(this);
    m_searchtextbox->setObjectName(u"searchtextbox"_s);
    m_searchtextbox->setAccessibleName(u"搜索词"_s);
    m_searchtextbox->setFont(DesignFont(12));
    m_searchtextbox->setFrame(false);
    // White between the two end pieces, with their border running along the top and bottom.
    m_searchtextbox->setStyleSheet(u"QLineEdit { background: white; border: none; "
                                   "border-top: 1px solid rgb(150, 190, 226); "
                                   "border-bottom: 1px solid rgb(150, 190, 226); padding: 0px 2px; }"_s);
    m_searchtextbox->setMouseTracking(true);
    m_searchtextbox->installEventFilter(this);
    // Placed at the origin; Load gives the real place.
    SetTwipsGeometry(m_searchtextbox, QRect(QPoint(0, 0), SearchBoxSize));

    // The three looks are stored in the order of ButtonLook, since ShowSearchButton indexes
    // m_buttonPictures by the look's value.
    const char16_t* looks[] = {u"_normal.png", u"_mousemove.png", u"_mousedown.png"};
    const QColor drawnLooks[] = {QColor(28, 150, 214), QColor(60, 186, 238), QColor(18, 110, 170)};
    for (size_t i = 0; i < m_buttonPictures.size(); ++i) {
        const QColor fill = drawnLooks[i];
        m_buttonPictures[i] =
            InstalledPictureOr(m_client.installRoot(), u"searchbutton"_s + QString::fromUtf16(looks[i]),
                               SearchButtonSize, [fill](QPainter& p, QRectF r) {
                                   p.setPen(Qt::NoPen);
                                   p.setBrush(fill);
                                   p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
                                   p.setPen(Qt::white);
                                   p.setFont(DesignFont(11, true));
                                   p.drawText(r, Qt::AlignCenter, u"搜索"_s);
                               });
    }
    m_searchbutton = new QLabel(this);
    m_searchbutton->setObjectName(u"searchbutton"_s);
    m_searchbutton->setAccessibleName(u"搜索"_s);
    m_searchbutton->setScaledContents(true);
    m_searchbutton->setCursor(Qt::PointingHandCursor);
    // Set directly rather than through ShowSearchButton, which skips a look equal to the one it
    // last recorded.
    m_searchbutton->setPixmap(m_buttonPictures[0]);
    m_searchbutton->installEventFilter(this);
    SetTwipsGeometry(m_searchbutton, QRect(QPoint(0, 0), SearchButtonSize));
}

void NavigationScreen::buildHeadlines()
{
    // The caption ignores the mouse, so it never reaches eventFilter's label dispatch.
    m_newsCaption = makeLabel(u"newsCaption"_s, u"这些新鲜事："_s, 10.5);
    setTextColour(m_newsCaption, White);
    m_newsCaption->setAttribute(Qt::WA_TransparentForMouseEvents);
    SetTwipsGeometry(m_newsCaption, QRect(QPoint(0, 0), CaptionSize));
    for (int k = 0; k < HeadlineCount; ++k) {
        // The numbered text lasts only until layOutHeadlines, which sets each headline from the
        // fetched texts, empty until they arrive.
        QLabel* l =
            makeLabel(u"headline"_s + QString::number(k + 1), u"新鲜事"_s + QString::number(k + 1), 10.5);
        l->setCursor(Qt::PointingHandCursor);
        l->installEventFilter(this);
        m_headlines[size_t(k)] = l;
    }
}

void NavigationScreen::buildSites()
{
    for (int i = 0; i < SiteCount; ++i) {
        const QString name = SiteNames().at(i);
        auto* icon = new QLabel(this);
        icon->setObjectName(u"urlicon"_s);
        // Icon and name share the object name for every site and carry the same index, which is
        // how eventFilter maps either of them to its site.
        icon->setProperty("index", i);
        icon->setAccessibleName(name);
        icon->setScaledContents(true);
        icon->setCursor(Qt::PointingHandCursor);
        icon->setPixmap(InstalledPictureOr(m_client.installRoot(), u"urlicon%1.png"_s.arg(i),
                                           {SiteIconSize, SiteIconSize}, [name, i](QPainter& p, QRectF r) {
                                               p.setPen(Qt::NoPen);
                                               p.setBrush(QColor::fromHsv((i * 36 + 190) % 360, 150, 210));
                                               p.drawRoundedRect(r.adjusted(2, 2, -2, -2), 9, 9);
                                               p.setPen(Qt::white);
                                               p.setFont(DesignFont(16, true));
                                               p.drawText(r, Qt::AlignCenter, name.left(1));
                                           }));
        icon->installEventFilter(this);
        SetTwipsGeometry(icon, QRect(0, 0, SiteIconSize, SiteIconSize));
        m_urlicon[size_t(i)] = icon;

        QLabel* label = makeLabel(u"urlname"_s, name, 10.5);
        label->setProperty("index", i);
        label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        label->setCursor(Qt::PointingHandCursor);
        label->installEventFilter(this);
        SetTwipsGeometry(label, QRect(QPoint(0, 0), SiteNameSize));
        m_urlname[size_t(i)] = label;
    }
}

void NavigationScreen::buildLinks()
{
    for (int c = 0; c < CategoryCount; ++c) {
        // Categories ignore the mouse, so they get no hover or click.
        QLabel* l = makeLabel(u"category"_s, CategoryNames().at(c), 12, true);
        l->setProperty("index", c);
        l->setAttribute(Qt::WA_TransparentForMouseEvents);
        SetTwipsGeometry(l, QRect(QPoint(0, CategoryTop(c)), CategorySize));
        m_categories[size_t(c)] = l;
    }
    for (int i = 0; i < LinkCount; ++i) {
        QLabel* l = makeLabel(u"miniurl"_s, LinkNames().at(i), 10.5);
        l->setProperty("index", i);
        l->setCursor(Qt::PointingHandCursor);
        l->installEventFilter(this);
        // Each link already has its width and row; Load keeps the size and only moves it.
        SetTwipsGeometry(l, QRect(0, CategoryTop(RowOfLink(i)), TextWidthTwips(l), LinkHeight));
        m_miniurl[size_t(i)] = l;
    }
}

QLabel* NavigationScreen::makeLabel(const QString& name, const QString& text, double points, bool bold)
{
    auto* l = new QLabel(this);
    l->setObjectName(name);
    // Texts from the data store are shown as they are, never as markup.
    l->setTextFormat(Qt::PlainText);
    l->setText(text);
    l->setFont(DesignFont(points, bold));
    l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return l;
}

QRect NavigationScreen::screenTwips() const
{
    return m_client.platform().screen->screenTwips();
}

QLabel* NavigationScreen::headline(int k) const
{
    // Headlines are numbered from 1, unlike the other accessors, which count from 0; anything
    // outside the range gives nullptr, which every caller checks.
    return k >= 1 && k <= HeadlineCount ? m_headlines[size_t(k - 1)] : nullptr;
}
QLabel* NavigationScreen::urlicon(int i) const
{
    return i >= 0 && i < SiteCount ? m_urlicon[size_t(i)] : nullptr;
}
QLabel* NavigationScreen::urlname(int i) const
{
    return i >= 0 && i < SiteCount ? m_urlname[size_t(i)] : nullptr;
}
QLabel* NavigationScreen::category(int i) const
{
    return i >= 0 && i < CategoryCount ? m_categories[size_t(i)] : nullptr;
}
QLabel* NavigationScreen::miniurl(int i) const
{
    return i >= 0 && i < LinkCount ? m_miniurl[size_t(i)] : nullptr;
}

const QStringList& NavigationScreen::SiteNames()
{
    // These captions double as the keys openStored looks up, so a caption and its row in the data
    // store must match exactly; the builders read at least SiteCount of them.
    static const QStringList names = {u"Vela官网"_s, u"百度"_s,     u"网易"_s,     u"腾讯网"_s, u"淘宝网"_s,
                                      u"京东商城"_s, u"新浪微博"_s, u"腾讯搜搜"_s, u"土豆网"_s, u"新浪"_s};
    return names;
}

const QStringList& NavigationScreen::CategoryNames()
{
    static const QStringList names = {u"官方"_s, u"社区"_s, u"资讯"_s, u"购物"_s,
                                      u"生活"_s, u"视频"_s, u"小说"_s};
    return names;
}

const QStringList& NavigationScreen::LinkNames()
{
    // Fifty-one link captions, grouped into rows by RowStarts; like the site names, each caption
    // is the key of its address in the data store.
    static const QStringList names = {u"Vela首页"_s,   u"Vela社区"_s,   u"Vela微博"_s,       u"QQ空间"_s,
                                      u"人人网"_s,     u"开心网"_s,     u"天涯社区"_s,       u"猫扑大杂烩"_s,
                                      u"西祠胡同"_s,   u"网易博客"_s,   u"百度贴吧"_s,       u"MSN中国"_s,
                                      u"新华网"_s,     u"搜狐新闻"_s,   u"人民网"_s,         u"中国新闻网"_s,
                                      u"联合早报"_s,   u"环球时报"_s,   u"凤凰网"_s,         u"亚马逊"_s,
                                      u"淘宝商城"_s,   u"拍拍网"_s,     u"凡客诚品"_s,       u"美团"_s,
                                      u"F团"_s,        u"好乐买"_s,     u"一号店"_s,         u"百度经验"_s,
                                      u"百姓网"_s,     u"赶集网"_s,     u"大众点评网"_s,     u"手递手"_s,
                                      u"百度身边"_s,   u"58同城"_s,     u"携程网"_s,         u"优酷网"_s,
                                      u"迅雷看看"_s,   u"PPS"_s,        u"爱奇艺"_s,         u"搜狐高清"_s,
                                      u"56网"_s,       u"酷6网"_s,      u"中国网络电视台"_s, u"红袖添香"_s,
                                      u"起点中文网"_s, u"纵横中文网"_s, u"快眼看书"_s,       u"久久小说网"_s,
                                      u"书香电子书"_s, u"言情小说吧"_s, u"TXT小说阅读网"_s};
    return names;
}

int NavigationScreen::CategoryTop(int c)
{
    // Only the starting top; Load replaces it with the directory's own top and step.
    return FirstCategoryTop + CategoryPitch * c;
}

void NavigationScreen::Load()
{
    // The bar opens this page, so it is there already; the page never starts one of its own.
    emit barShowRequested();
    EnterDesktopLayer(this, *m_client.platform().shell);

    const QRect screen = screenTwips();
    const int w = screen.width();
    const int h = screen.height();

    const int boxLeft = Round(w / 2.0 - SearchBoxSize.width() / 2.0);
    // For a 14400 high screen the box top is round(1422.39) = 1422.
    const int boxTop = Round(h * 0.098777);
    SetTwipsGeometry(m_searchtextbox, QRect(QPoint(boxLeft, boxTop), SearchBoxSize));
    SetTwipsGeometry(m_searchbutton,
                     QRect(QPoint(Round(w / 2.0 - SearchButtonSize.width() / 2.0), Round(h * 0.17888888)),
                           SearchButtonSize));
    // The left piece starts 85 before the box and 40 above it; the right one starts 55 inside the
    // box's 5295 width, so both overlap the box.
    SetTwipsGeometry(m_searchtextboxleft, QRect(QPoint(boxLeft - 85, boxTop - 40), LeftCapSize));
    const QRect rightCap(QPoint(boxLeft + 5240, boxTop - 40), RightCapSize);
    SetTwipsGeometry(m_searchtextboxright, rightCap);

    // The headlines may reach as far as the right piece's outer end, boxLeft + 5420.
    placeHeadlines(boxLeft, Round(h * 0.137777777), rightCap.x() + rightCap.width());

    // Two rows of five sites; for a 19200 wide screen the first starts at 6048 and the fourth of a
    // row at 6048 + 3 * 1800 = 11448.
    const int firstSiteLeft = Round(w * 0.315);
    int firstRowNamesBottom = 0;
    for (int i = 0; i < SiteCount; ++i) {
        const bool firstRow = i < 5;
        const int left = firstSiteLeft + SitePitch * (firstRow ? i : i - 5);
        // The second row keeps clear of the first row's names (600 pixels high).
        const int iconTop = firstRow ? Round(h * 0.275555555)
                                     : std::max(Round(h * 0.397777777), firstRowNamesBottom + SiteNameGap);
        // The designed place, unless the name would lie over its icon's foot (768 pixels high).
        const int nameTop =
            std::max(Round(h * (firstRow ? 0.341111111 : 0.464444444)), iconTop + SiteIconSize + SiteNameGap);
        SetTwipsGeometry(m_urlicon[size_t(i)], QRect(left, iconTop, SiteIconSize, SiteIconSize));
        SetTwipsGeometry(m_urlname[size_t(i)], QRect(QPoint(left + SiteNameOffset, nameTop), SiteNameSize));
        // Every site of the first row has the same name top, and all five are placed before the
        // second row starts at i = 5, so the second row sees the final value.
        if (firstRow)
            firstRowNamesBottom = nameTop + SiteNameSize.height();
    }

    // QRect's bottom is inclusive, hence the + 1 for the first free twip below the second row's
    // names.
    const int namesBottom = TwipsGeometry(m_urlname[SiteCount - 1]).bottom() + 1;
    const DirectoryPlace place = PlaceDirectory(w, h, namesBottom, widestLastLink());
    for (int c = 0; c < CategoryCount; ++c)
        SetTwipsGeometry(m_categories[size_t(c)],
                         QRect(QPoint(place.left, place.top + place.step * c), CategorySize));
    for (int i = 0; i < LinkCount; ++i) {
        QLabel* link = m_miniurl[size_t(i)];
        QRect r = TwipsGeometry(link);
        const bool rowStart = std::find(RowStarts.begin(), RowStarts.end(), i) != RowStarts.end();
        // Each link is placed one pitch from its left neighbour, which this loop has already
        // moved; the order of the loop is therefore needed.
        r.moveLeft(rowStart ? place.left + FirstLinkOffset
                            : TwipsGeometry(m_miniurl[size_t(i) - 1]).x() + place.pitch);
        r.moveTop(place.top + place.step * RowOfLink(i));
        SetTwipsGeometry(link, r);
    }

    SetTwipsGeometry(m_bgimg, QRect(0, 0, w, h));
    // Just off the right edge: the screen switching slides it in.
    SetTwipsGeometry(this, QRect(screen.x() + w, screen.y(), w, h));
}

void NavigationScreen::placeHeadlines(int boxLeft, int headlineTop, int fitEnd)
{
    // Kept so the store's answer, arriving later, can lay the headlines out again in the same
    // place.
    m_headlinePlace = {boxLeft, headlineTop, fitEnd};
    // Lays out at once with whatever texts are held so far, empty on the first Load.
    layOutHeadlines(m_headlineTexts);
    // One round trip for the four headlines, which come in once the store has answered. A
    // missing row, or a data store out of reach, leaves that headline empty; a click on it then
    // says so.
    m_client.store().Ask(
        this,
        [](DataStore& store) {
            // The headlines are read by the ids "1" to "4", the same keys layOutHeadlines reads
            // them back with.
            return store.LookupMany(u"news", u"id", {u"1"_s, u"2"_s, u"3"_s, u"4"_s}, u"newname");
        },
        [this](const DataStore::Answer<QHash<QString, QString>>& answer) {
            // On failure the texts held so far stay and nothing is laid out again.
            if (!answer.ok())
                return;
            m_headlineTexts = *answer.value;
            layOutHeadlines(m_headlineTexts);
        });
}

void NavigationScreen::layOutHeadlines(const QHash<QString, QString>& texts)
{
    const auto [boxLeft, headlineTop, fitEnd] = m_headlinePlace;
    SetTwipsGeometry(m_newsCaption, QRect(QPoint(boxLeft, headlineTop), CaptionSize));
    int left = boxLeft + FirstHeadlineOffset;
    for (int k = 0; k < HeadlineCount; ++k) {
        QLabel* l = m_headlines[size_t(k)];
        // A missing key gives an empty text, which makes a zero-wide headline.
        l->setText(texts.value(QString::number(k + 1)));
        setTextColour(l, LinkBlue());
        setUnderline(l, false);
        const QRect r(left, headlineTop, TextWidthTwips(l), HeadlineHeight);
        SetTwipsGeometry(l, r);
        // Shown again each time, so hiding from an earlier layout is undone before the test below.
        l->show();
        left = r.x() + r.width() + HeadlineGap;
    }

    // Headlines running past the search box's right end give way, the last ones first; the first
    // two always stay.
    auto middle = [this](int k) {
        return TwipsGeometry(headline(k)).x() + TwipsGeometry(headline(k)).width() / 2.0;
    };
    // Tested by each headline's middle: when the second's middle already reaches the end, the
    // third and fourth go; otherwise only the fourth goes when the third's or fourth's middle
    // passes, so the third can stay past the end.
    if (middle(2) >= fitEnd) {
        headline(3)->hide();
        headline(4)->hide();
    } else if (middle(3) >= fitEnd || middle(4) >= fitEnd) {
        headline(4)->hide();
    }
}

QString NavigationScreen::SearchHint()
{
    return u"搜一搜，更精彩"_s;
}

void NavigationScreen::EnterEditing()
{
    // Editing starts with an empty, writable, black-text box; Search only works in this state.
    m_editing = true;
    m_searchtextbox->setReadOnly(false);
    m_searchtextbox->clear();
    m_searchtextbox->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    QPalette pal = m_searchtextbox->palette();
    pal.setColor(QPalette::Text, Qt::black);
    m_searchtextbox->setPalette(pal);
}

void NavigationScreen::ShowPlaceholder()
{
    // Anything typed is thrown away; the background click and the constructor come here.
    m_editing = false;
    m_searchtextbox->setText(SearchHint());
    m_searchtextbox->setAlignment(Qt::AlignCenter);
    QPalette pal = m_searchtextbox->palette();
    pal.setColor(QPalette::Text, HintGrey);
    m_searchtextbox->setPalette(pal);
    // Read-only shows no cursor in the hint; the first click or key still starts editing.
    m_searchtextbox->setReadOnly(true);
    m_searchtextbox->clearFocus();
}

QUrl NavigationScreen::SearchAddress(const QString& words)
{
    // Every character outside the unreserved set is escaped: "&" would end the word, "+" would
    // become a space, and Chinese goes as UTF-8.
    return QUrl::fromEncoded("https://www.baidu.com/s?wd=" + QUrl::toPercentEncoding(words),
                             QUrl::StrictMode);
}

void NavigationScreen::Search()
{
    // The hint is never searched for.
    if (!m_editing)
        return;
    if (!m_client.platform().browser->open(SearchAddress(m_searchtextbox->text())))
        m_client.ShowToast(u"打不开网页搜索"_s);
}

QUrl NavigationScreen::BrowserAddress(const QString& stored)
{
    const QString text = stored.trimmed();
    // An empty or blank stored text gives an invalid QUrl, which openStored reports as unopenable.
    if (text.isEmpty())
        return {};
    // One address, never a command line. Only a bare "www.…" is taken without its scheme, as the
    // system's own opener does; any other text that is not an http or https address is refused.
    const bool bareHost = text.startsWith(u"www."_s, Qt::CaseInsensitive) && !text.contains(u"://"_s);
    const QUrl url(bareHost ? u"http://"_s + text : text, QUrl::TolerantMode);
    // Whatever isOpenable refuses becomes an empty QUrl rather than being passed on.
    return BrowserOpener::isOpenable(url) ? url : QUrl();
}

void NavigationScreen::openStored(QStringView table, QStringView keyField, const QString& key,
                                  QStringView field)
{
    m_action->ask(
        m_client.store(),
        [table = table.toString(), keyField = keyField.toString(), key, field = field.toString()](
            DataStore& store) { return store.LookupField(table, keyField, key, field); },
        [this, key](const DataStore::Answer<QString>& answer) {
            if (!answer.ok()) {
                const DataStoreError& e = *answer.error;
                // No row for the key means the caption has no stored address; other store errors
                // show their own text.
                if (e.number() == DataStoreError::NoCurrentRow)
                    m_client.ShowToast(u"没有找到“%1”的网址"_s.arg(key));
                else
                    m_client.ShowToast(e.toText());
                return;
            }
            const QUrl url = BrowserAddress(*answer.value);
            // A refused address and a browser that fails to open it get the same message.
            if (!url.isValid() || !m_client.platform().browser->open(url))
                m_client.ShowToast(u"打不开“%1”的网址"_s.arg(key));
        });
}

void NavigationScreen::OpenLink(int i)
{
    if (QLabel* l = miniurl(i))
        openStored(u"daohang", u"urlname", l->text(), u"url");
}

void NavigationScreen::OpenSite(int i)
{
    if (QLabel* l = urlname(i))
        openStored(u"daohang", u"urlname", l->text(), u"url");
}

void NavigationScreen::OpenHeadline(int k)
{
    QLabel* l = headline(k);
    // An empty headline, from a missing row or an unanswered store, is not looked up.
    if (l && !l->text().isEmpty())
        openStored(u"news", u"newname", l->text(), u"newurl");
}

void NavigationScreen::ShowSearchButton(ButtonLook look)
{
    // Pointer moves call this often; an unchanged look keeps the current pixmap.
    if (look == m_buttonLook)
        return;
    m_buttonLook = look;
    m_searchbutton->setPixmap(m_buttonPictures[size_t(look)]);
}

void NavigationScreen::HoverLink(int i)
{
    // The blue stays until the pointer leaves the link or moves over the background.
    if (QLabel* l = miniurl(i))
        setTextColour(l, LinkBlue());
}

void NavigationScreen::HoverHeadline(int k)
{
    if (QLabel* l = headline(k)) {
        setTextColour(l, LinkBlue());
        setUnderline(l, true);
    }
}

void NavigationScreen::HoverSite(int i)
{
    const QLabel* icon = urlicon(i);
    if (!icon)
        return;
    const QRect r = TwipsGeometry(icon);
    // A single highlight follows the pointer, so at most one site is lit; it starts at the icon's
    // top and reaches down behind the name.
    SetTwipsGeometry(m_urlbg, QRect(QPoint(r.x() + SiteNameOffset, r.y()), SiteHighlightSize));
    m_urlbg->show();
}

void NavigationScreen::unhoverAll()
{
    // Headlines lose only their underline; their colour is LinkBlue at rest too.
    for (QLabel* l : m_headlines)
        setUnderline(l, false);
    m_urlbg->hide();
    for (QLabel* l : m_urlname)
        setTextColour(l, m_restColour);
    for (QLabel* l : m_miniurl)
        setTextColour(l, m_restColour);
}

void NavigationScreen::BackgroundMouseMove()
{
    ShowSearchButton(ButtonLook::Normal);
    unhoverAll();
}

void NavigationScreen::BackgroundClick()
{
    ShowPlaceholder();
}

bool NavigationScreen::SetBackgroundPicture(const QString& path)
{
    // Sized first, so the picture is decoded at the screen's size and nothing larger is kept.
    const QRect screen = screenTwips();
    // The background always covers the whole screen, at its origin.
    SetTwipsGeometry(m_bgimg, QRect(0, 0, screen.width(), screen.height()));
    return m_bgimg->setPictureFile(path);
}

void NavigationScreen::SetLinkColour(const QColor& colour)
{
    // The skin's colour is the links' colour at rest, so the pointer's reset returns to it.
    m_restColour = colour;
    // Categories take the skin's colour too, though no hover ever changes them.
    for (QLabel* l : m_urlname)
        setTextColour(l, colour);
    for (QLabel* l : m_categories)
        setTextColour(l, colour);
    for (QLabel* l : m_miniurl)
        setTextColour(l, colour);
}

void NavigationScreen::setTextColour(QLabel* label, const QColor& colour)
{
    QPalette pal = label->palette();
    // Skipping an unchanged colour spares a palette change on every mouse move over the same
    // label.
    if (pal.color(QPalette::WindowText) == colour)
        return;
    pal.setColor(QPalette::WindowText, colour);
    label->setPalette(pal);
}

void NavigationScreen::setUnderline(QLabel* label, bool on)
{
    // Same for the underline: the font is only replaced when it changes.
    if (label->font().underline() == on)
        return;
    QFont f = label->font();
    f.setUnderline(on);
    label->setFont(f);
}

// Every branch returns false, so each watched widget still handles the event itself; the line
// edit, for one, still receives the key that starts editing.
bool NavigationScreen::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    auto leftRelease = [event, watched]() {
        if (event->type() != QEvent::MouseButtonRelease)
            return false;
        const auto* me = static_cast<QMouseEvent*>(event);
        const auto* w = static_cast<QWidget*>(watched);
        // A left release counts as a click only inside the widget that got the press, so pressing
        // and dragging out cancels it.
        return me->button() == Qt::LeftButton && w->rect().contains(me->position().toPoint());
    };

    if (watched == m_bgimg) {
        // Any move over the background resets the button and every hover.
        if (type == QEvent::MouseMove)
            BackgroundMouseMove();
        else if (type == QEvent::MouseButtonPress)
            BackgroundClick();
        return false;
    }
    if (watched == m_searchtextbox) {
        if (type == QEvent::MouseMove || type == QEvent::Enter)
            ShowSearchButton(ButtonLook::Normal);
        // The first click, or the first key typed, takes the hint away; later clicks only move
        // the cursor and keep what was typed.
        if (!m_editing) {
            // Keys that type nothing, such as Shift alone, leave the hint in place; input-method
            // events start editing for composed input.
            const bool typing = type == QEvent::KeyPress && !static_cast<QKeyEvent*>(event)->text().isEmpty();
            // Editing starts before the line edit sees this same event, so the first typed key
            // lands in the now empty, writable box.
            if (type == QEvent::MouseButtonPress || type == QEvent::InputMethod || typing)
                EnterEditing();
        }
        return false;
    }
    if (watched == m_searchbutton) {
        switch (type) {
        case QEvent::Enter:
            // Re-entering with the left button still held shows the pressed look again.
            ShowSearchButton(m_buttonPressed ? ButtonLook::MouseDown : ButtonLook::MouseMove);
            break;
        case QEvent::Leave:
            ShowSearchButton(ButtonLook::Normal);
            break;
        case QEvent::MouseButtonPress:
            if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
                m_buttonPressed = true;
                ShowSearchButton(ButtonLook::MouseDown);
            }
            break;
        case QEvent::MouseButtonRelease:
            if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
                m_buttonPressed = false;
                const bool click = leftRelease();
                // After a real click the pointer is still over the button, so it returns to the
                // pointer-over look.
                ShowSearchButton(click ? ButtonLook::MouseMove : ButtonLook::Normal);
                if (click)
                    Search();
            }
            break;
        default:
            break;
        }
        return false;
    }

    auto* label = qobject_cast<QLabel*>(watched);
    if (!label)
        return false;
    // Headlines carry no index and read as 0 here; they are found by their place in m_headlines
    // instead.
    const int index = label->property("index").toInt();
    // A move counts as entering, so a label lit again after the background's reset lights up once
    // the pointer moves on it.
    const bool enter = type == QEvent::Enter || type == QEvent::MouseMove;
    const bool leave = type == QEvent::Leave;
    const bool click = leftRelease();
    if (const auto k = std::find(m_headlines.begin(), m_headlines.end(), label); k != m_headlines.end()) {
        const int number = int(k - m_headlines.begin()) + 1;
        if (enter)
            HoverHeadline(number);
        else if (leave)
            setUnderline(label, false);
        else if (click)
            OpenHeadline(number);
    } else if (label->objectName() == u"miniurl"_s) {
        if (enter)
            HoverLink(index);
        else if (leave)
            setTextColour(label, m_restColour);
        else if (click)
            OpenLink(index);
    } else if (label->objectName() == u"urlicon"_s || label->objectName() == u"urlname"_s) {
        if (enter)
            HoverSite(index);
        else if (leave)
            m_urlbg->hide();
        else if (click)
            OpenSite(index);
    }
    return false;
}

} // namespace vela
