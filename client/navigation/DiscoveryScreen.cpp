/*
 * Builds the full-screen discovery page of ten topic boxes and lets a click on any sample app show
 * its number. Load builds every box once. It then puts the window just off the right edge of the
 * screen. A box is placed either by its column in the first row or under the box four before it.
 * The page keeps one copy of its background, stretched to the window's device pixels. Each box
 * paints its own part of that copy, so every change of picture or size must be followed by
 * RepaintBoxes. The clicks come through the page's event filter on every app icon and name.
 */
#include "DiscoveryScreen.h"

#include "core/Client.h"
#include "ui/DesignFont.h"
#include "ui/DesktopLayer.h"
#include "ui/Picture.h"
#include "ui/TwipsPlacement.h"
#include "values/SkinPictures.h"
#include "values/Twips.h"

#include <QDir>
#include <QFontMetrics>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>

using namespace Qt::StringLiterals;

namespace vela {

namespace {

// All places and sizes are in twips. A column pitch of 4920 against a box width of 4575 leaves a
// gap of 345 between columns.
constexpr QPoint FirstBox(960, 960);
constexpr QSize BoxSize(4575, 7335);
constexpr int BoxColumns = 4;
constexpr int BoxColumnPitch = 4920;
constexpr int BoxRowGap = 540;
constexpr QRect BackingRect(0, 0, 4500, 7275);
constexpr QRect BannerRect(200, 480, 4200, 1245);
constexpr QRect TitleRect(0, 120, 4575, 375);
constexpr int AppIconSize = 705;
constexpr QSize AppNameSize(975, 270);
constexpr int AppPitch = 1020;
constexpr int TextLineTop = 4440;
constexpr int TextLinePitch = 360;
constexpr int TextLineHeight = 300;
constexpr int TextLineLefts[3] = {480, 960, 1200};

const QColor TextYellow(255, 255, 128);

// A topic box shows the part of the page's background that lies behind it, so it reads as a pane
// over the page rather than a hole in it.
class TopicBox final : public QWidget
{
public:
    explicit TopicBox(DiscoveryScreen* page) : QWidget(page), m_page(page)
    {
        // paintEvent covers every pixel of the box, so Qt need not clear it first.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const QPixmap& background = m_page->stretchedBackground();
        // geometry() is the box's place in the page's coordinates, so it picks the part of the
        // stretched background that lies behind the box. The fill is the same colour the page
        // itself uses when it has no picture.
        if (background.isNull())
            p.fillRect(rect(), QColor(16, 40, 80));
        else
            p.drawPixmap(rect(), background, geometry());
    }

private:
    DiscoveryScreen* m_page;
};

// This is the page's background when the skin picture cannot be read. It is small, and restretch
// scales it to the window like any picture read.
QPixmap DrawnBackground()
{
    QPixmap pm(480, 270);
    QPainter p(&pm);
    QLinearGradient g(0, 0, pm.width(), pm.height());
    g.setColorAt(0, QColor(8, 28, 58));
    g.setColorAt(0.6, QColor(24, 36, 92));
    g.setColorAt(1, QColor(16, 76, 104));
    p.fillRect(pm.rect(), g);
    return pm;
}

} // namespace

DiscoveryScreen::DiscoveryScreen(Client& client) : QWidget(nullptr, Qt::FramelessWindowHint), m_client(client)
{
    setObjectName(u"find"_s);
    setAccessibleName(u"发现"_s);
    setWindowTitle(u"发现"_s);

    // The window has no size yet at this point, so the whole picture is read and held in
    // m_background until the first resize stretches it.
    if (!SetBackgroundPicture(
            InstallFile(m_client.installRoot(), skin::InstalledPictureFile(skin::DiscoveryPicture))))
        m_background = DrawnBackground();

    const QString& root = client.installRoot();
    // Each picture is made once here and shared by every box that shows it. The lambda draws the
    // banner's rounded gradient at the size given.
    m_bannerPicture =
        InstalledPictureOr(root, u"boxbanner1.png"_s, BannerRect.size(), [](QPainter& p, QRectF r) {
            QLinearGradient g(r.topLeft(), r.bottomRight());
            g.setColorAt(0, QColor(52, 200, 196));
            g.setColorAt(1, QColor(60, 100, 210));
            p.setPen(Qt::NoPen);
            p.setBrush(g);
            p.drawRoundedRect(r, 10, 10);
        });
    m_backingPicture =
        InstalledPictureOr(root, u"boxbg1.png"_s, BackingRect.size(), [](QPainter& p, QRectF r) {
            p.setPen(QPen(QColor(255, 255, 255, 46), 1));
            p.setBrush(QColor(10, 28, 50, 165));
            p.drawRoundedRect(r, 14, 14);
        });
    m_iconPicture =
        InstalledPictureOr(root, u"normal.png"_s, {AppIconSize, AppIconSize}, [](QPainter& p, QRectF r) {
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(44, 170, 194));
            p.drawRoundedRect(r.adjusted(1, 1, -1, -1), 9, 9);
        });
}

void DiscoveryScreen::Load()
{
    // The boxes are built only on the first load. A later load only places the window again.
    if (m_boxes.isEmpty()) {
        for (int i = 1; i <= BoxCount; ++i)
            buildBox(i);
    }
    EnterDesktopLayer(this, *m_client.platform().shell);
    const QRect screen = m_client.platform().screen->screenTwips();
    // Just off the right edge: the screen switching slides it in.
    SetTwipsGeometry(this, QRect(screen.x() + screen.width(), screen.y(), screen.width(), screen.height()));
    RepaintBoxes();
}

void DiscoveryScreen::buildBox(int i)
{
    auto* box = new TopicBox(this);
    box->setObjectName(u"box"_s);
    box->setProperty("index", i);
    box->setAccessibleName(u"精选推荐"_s);
    // This is the box's place in the first row. For i = 3 it is (960 + 2 × 4920, 960) = (10800,
    // 960).
    QPoint topLeft = FirstBox + QPoint(BoxColumnPitch * (i - 1), 0);
    if (i > BoxColumns) {
        // Under the box one row up: the boxes stand in rows of four.
        const QRect above = TwipsGeometry(m_boxes.at(i - 1 - BoxColumns));
        topLeft = QPoint(above.x(), above.y() + above.height() + BoxRowGap);
    }
    SetTwipsGeometry(box, QRect(topLeft, BoxSize));
    // m_boxes.at(i − 1) is box i only because the boxes are appended in order 1 … BoxCount.
    m_boxes << box;

    auto picture = [box, i](const QString& name, const QPixmap& pm, const QRect& twips) {
        auto* l = new QLabel(box);
        l->setObjectName(name);
        l->setProperty("index", i);
        l->setScaledContents(true);
        l->setPixmap(pm);
        SetTwipsGeometry(l, twips);
        return l;
    };
    // The backing lies under everything else in the box.
    picture(u"bg"_s, m_backingPicture, BackingRect);
    picture(u"boxtopbanner"_s, m_bannerPicture, BannerRect);
    QLabel* title = makeLabel(box, u"boxtoplabel"_s, u"精选推荐"_s, 12, Qt::white);
    title->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    SetTwipsGeometry(title, TitleRect);

    for (int j = 1; j <= AppsPerBox; ++j) {
        // For box 2, app 3, n = 8 + 3 = 11. The same n goes on the icon and the name, and the
        // event filter reads it back from there.
        const int n = AppNumber(i, j);
        // Apps 1–4 form the top row and apps 5–8 the row under it. App 6, for example, is in
        // column 1 of the second row: its icon is at (1380, 3120) and its name at (1260, 3840).
        const int column = (j - 1) % 4;
        const bool firstRow = j <= 4;
        QLabel* name = makeLabel(box, u"boxappname"_s, u"示例应用"_s, 9, Qt::white);
        name->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        name->setProperty("index", n);
        name->setCursor(Qt::PointingHandCursor);
        name->installEventFilter(this);
        SetTwipsGeometry(name, QRect(QPoint(240 + AppPitch * column, firstRow ? 2640 : 3840), AppNameSize));
        // Icons and names are appended box by box, so m_icons.at(n − 1) and m_names.at(n − 1)
        // belong to app n.
        m_names << name;

        QLabel* icon =
            picture(u"boxappicon"_s, m_iconPicture,
                    QRect(360 + AppPitch * column, firstRow ? 1920 : 3120, AppIconSize, AppIconSize));
        icon->setProperty("index", n);
        icon->setAccessibleName(u"示例应用"_s);
        icon->setCursor(Qt::PointingHandCursor);
        icon->installEventFilter(this);
        m_icons << icon;
    }

    const QString texts[3] = {u"测试"_s, u"|"_s, u"测试测试测试测试"_s};
    const char16_t* names[3] = {u"boxlabel1", u"boxlabel2", u"boxlabel3"};
    for (int k = 1; k <= LinesPerBox; ++k) {
        for (int part = 0; part < 3; ++part) {
            QLabel* l = makeLabel(box, QString::fromUtf16(names[part]), texts[part], 10.5, TextYellow);
            l->setProperty("line", k);
            // Each part is exactly as wide as its text in the label's font, so the three parts sit
            // side by side at their fixed lefts.
            const int width = PixelsToTwips(QFontMetrics(l->font()).horizontalAdvance(texts[part]));
            SetTwipsGeometry(
                l, QRect(TextLineLefts[part], TextLineTop + TextLinePitch * (k - 1), width, TextLineHeight));
        }
    }
    // The box is shown explicitly, so a box built while the page is already visible also appears.
    box->show();
}

QLabel* DiscoveryScreen::makeLabel(QWidget* parent, const QString& name, const QString& text, double points,
                                   const QColor& colour)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    // Plain text, so a caption is never read as rich text.
    l->setTextFormat(Qt::PlainText);
    l->setFont(DesignFont(points));
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, colour);
    l->setPalette(pal);
    return l;
}

QWidget* DiscoveryScreen::box(int i) const
{
    // Boxes are numbered from 1. Any number out of range, and every number before the load, gives
    // null.
    return i >= 1 && i <= m_boxes.size() ? m_boxes.at(i - 1) : nullptr;
}

QLabel* DiscoveryScreen::boxappicon(int n) const
{
    return n >= 1 && n <= m_icons.size() ? m_icons.at(n - 1) : nullptr;
}

QLabel* DiscoveryScreen::boxappname(int n) const
{
    return n >= 1 && n <= m_names.size() ? m_names.at(n - 1) : nullptr;
}

void DiscoveryScreen::ClickApp(int n)
{
    // A toast rather than a message box: nothing to answer, and the page never blocks.
    m_client.ShowToast(QString::number(n));
}

void DiscoveryScreen::RepaintBoxes()
{
    for (QWidget* b : std::as_const(m_boxes))
        b->update();
}

bool DiscoveryScreen::SetBackgroundPicture(const QString& path)
{
    // Once the window has a size, the picture is read at that size. Before that, the whole picture
    // is read.
    const bool sized = testAttribute(Qt::WA_Resized) && width() > 0 && height() > 0;
    const QPixmap picture = sized ? PictureFromFileAt(path, size()) : PictureFromFile(path);
    // An unreadable file leaves the current background as it is.
    if (picture.isNull())
        return false;
    m_background = picture;
    restretch();
    update();
    // The boxes show part of the background, so they must repaint with it.
    RepaintBoxes();
    return true;
}

void DiscoveryScreen::restretch()
{
    // One full-screen copy: the picture read is kept only until the window has its size, and a
    // later resize (the display's) stretches what is shown.
    const QPixmap from = m_background.isNull() ? m_stretched : m_background;
    // Without a size there is nothing to stretch to, so the picture read stays held until the
    // resize calls this again.
    if (from.isNull() || !testAttribute(Qt::WA_Resized) || width() <= 0 || height() <= 0)
        return;
    // Stretched to the device pixels the window covers, so a dense display shows the picture's own
    // detail.
    const qreal ratio = devicePixelRatioF();
    // For example, a 1920 × 1080 window at a ratio of 1.5 gets a 2880 × 1620 pixmap.
    const QSize pixels = size() * ratio;
    m_stretched =
        from.size() == pixels ? from : from.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // With the ratio set, drawing at (0, 0) covers exactly the window's logical size.
    m_stretched.setDevicePixelRatio(ratio);
    // Dropping the picture read leaves one full-screen copy. Later resizes rescale m_stretched
    // instead.
    m_background = QPixmap();
}

void DiscoveryScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The boxes repaint because the part of the background behind each one has been scaled again.
    restretch();
    RepaintBoxes();
}

void DiscoveryScreen::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // This is the colour shown when no background has been stretched yet.
    if (m_stretched.isNull())
        p.fillRect(rect(), QColor(16, 40, 80));
    else
        p.drawPixmap(0, 0, m_stretched);
}

bool DiscoveryScreen::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        // Only a left press is remembered. A press with another button leaves m_pressed as it was.
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
            m_pressed = watched;
    } else if (event->type() == QEvent::MouseButtonRelease) {
        const auto* me = static_cast<QMouseEvent*>(event);
        const auto* w = static_cast<QWidget*>(watched);
        // A click needs a left release on the same control that took the left press, with the
        // pointer still inside it. Pressing on one app and releasing on another opens neither.
        const bool click = me->button() == Qt::LeftButton && m_pressed == watched &&
                           w->rect().contains(me->position().toPoint());
        // Every release clears the press, so the next click must start with a new press.
        m_pressed = nullptr;
        if (click)
            ClickApp(w->property("index").toInt());
    }
    // The labels still get every event. The filter only watches them.
    return false;
}

} // namespace vela
