/*
 * Builds a frameless, always-on-top share dialog that is deleted when closed. It holds a heading,
 * a bonus line and five picture labels, one per service, all placed in twips from the Layout table
 * by object name. Every click reaches the event filter. A left press on a service label calls
 * Share, which reads the app name back from the heading, builds that service's address with
 * ShareAddress, opens it and awards 3 points. A press on the heading, the bonus line or the
 * background drags the window instead.
 */
#include "ShareDialog.h"

#include "AwardPoints.h"
#include "core/Client.h"
#include "kit/DragWindow.h"
#include "platform/Platform.h"
#include "ui/DesignFont.h"
#include "ui/Picture.h"
#include "ui/PictureButton.h"
#include "ui/TwipsLayout.h"
#include "ui/TwipsPlacement.h"
#include "ui/WindowShape.h"
#include "values/Twips.h"

#include <QMouseEvent>
#include <QUrlQuery>

using namespace Qt::StringLiterals;

namespace vela {

namespace {

constexpr auto R1 = u"嗨，看我发现了什么！我在Vela的应用商场里发现了";
constexpr auto R2 =
    u"，超级有爱哦。亲们快点来试一试吧~下载Vela软件，除了玩这个，还有各种类型N多有爱应用可以免费玩呢！"
    u"积累积分还可以兑奖哦~看在我的面子上，猛击下载吧：";
constexpr auto Title = u"Vela - 发现网络的精彩";
constexpr int ButtonSize = 540;
constexpr int ButtonGap = 120;
constexpr int ButtonsTop = 2100;

// Indexed by Service. Its order must match the enum, the Layout names and Names below.
const char16_t* const Keys[] = {u"xinlang", u"qqweibo", u"qqkongjian", u"renren", u"kaixin"};

constexpr int W = ShareDialog::Width;
// Centres the row of buttons: (3510 − 5·540 − 4·120) / 2 = 165, so button 1 starts at 165 + 660 =
// 825.
constexpr int ButtonsLeft =
    (W - ShareDialog::ServiceCount * ButtonSize - (ShareDialog::ServiceCount - 1) * ButtonGap) / 2;
constexpr QRect ServiceButton(int i)
{
    return {ButtonsLeft + i * (ButtonSize + ButtonGap), ButtonsTop, ButtonSize, ButtonSize};
}

// Where every control lies, in twips; the service buttons are named by their service's key. The
// close button keeps to the top right corner at its picture's size.
constexpr TwipsPlace Layout[] = {
    {u"background", {0, 0, W, ShareDialog::Height}},
    {u"headingLabel", {120, 660, W - 240, 420}},
    {u"bonusLabel", {240, 1200, W - 480, 720}},
    {u"xinlang", ServiceButton(0)},
    {u"qqweibo", ServiceButton(1)},
    {u"qqkongjian", ServiceButton(2)},
    {u"renren", ServiceButton(3)},
    {u"kaixin", ServiceButton(4)},
};
const char16_t* const Names[] = {u"新浪微博", u"腾讯微博", u"QQ空间", u"人人网", u"开心网"};

} // namespace

ShareDialog::ShareDialog(Client& client)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), m_client(client)
{
    setObjectName(u"shareform"_s);
    setAccessibleName(u"分享"_s);
    setAttribute(Qt::WA_DeleteOnClose);
    const QString root = client.installRoot();

    m_background = new QLabel(this);
    m_background->setObjectName(u"background"_s);
    m_background->setScaledContents(true);
    m_background->setStyleSheet(u"background: white;"_s);
    m_background->setPixmap(InstalledPicture(root, u"sharebg.png"_s));
    // The background, heading and bonus labels all filter into this dialog so that pressing them
    // drags the window.
    m_background->installEventFilter(this);

    headingLabel = new QLabel(u"分享   到"_s, this);
    headingLabel->setObjectName(u"headingLabel"_s);
    headingLabel->setFont(DesignFont(12));
    headingLabel->setAlignment(Qt::AlignCenter);
    headingLabel->setStyleSheet(u"color: #333333; background: transparent;"_s);
    headingLabel->installEventFilter(this);

    bonusLabel = new QLabel(u"现在分享即可获得3积分啦！多分享多得哦~"_s, this);
    bonusLabel->setObjectName(u"bonusLabel"_s);
    bonusLabel->setFont(DesignFont(9));
    bonusLabel->setWordWrap(true);
    bonusLabel->setAlignment(Qt::AlignCenter);
    bonusLabel->setStyleSheet(u"color: #666666; background: transparent;"_s);
    bonusLabel->installEventFilter(this);

    for (int i = 0; i < ServiceCount; ++i) {
        auto* button = new QLabel(this);
        // The key is the object name, which is how PlaceControls finds each button's place in
        // Layout.
        button->setObjectName(QString::fromUtf16(Keys[i]));
        button->setAccessibleName(QString::fromUtf16(Names[i]));
        button->setToolTip(QString::fromUtf16(Names[i]));
        button->setScaledContents(true);
        button->setPixmap(InstalledPicture(root, u"share_"_s + QString::fromUtf16(Keys[i]) + u".png"_s));
        button->setCursor(Qt::PointingHandCursor);
        button->installEventFilter(this);
        services[size_t(i)] = button;
    }

    closeButton = new PictureButton(root, u"close"_s, this);
    closeButton->setObjectName(u"closeButton"_s);
    closeButton->setAccessibleName(u"关闭"_s);
    const QSize close = PixelsToTwips(closeButton->size());
    // The close button is not in Layout. It sits 60 twips in from the right edge, at the top, at
    // its picture's own size.
    SetTwipsGeometry(closeButton, QRect(Width - close.width() - 60, 0, close.width(), close.height()));
    connect(closeButton, &PictureButton::clicked, this, &QWidget::close);
    // Run after every child is made and named, since placement goes by object name.
    PlaceControls(this, Layout);

    setFixedSize(TwipsToPixels(QRect(0, 0, Width, Height)).size());
    KeepRoundedCorners(this, 15, 15);
}

void ShareDialog::SetAppName(const QString& name)
{
    headingLabel->setText(u"分享 "_s + name + u" 到"_s);
}

QString ShareDialog::NameFromHeading(const QString& heading)
{
    // The search starts at index 2, past "分享". For "分享 计算器 到", '到' is at 7, and mid(2, 5) trimmed
    // gives "计算器". With no '到', the rest of the text is taken. The bare default heading gives an
    // empty name.
    const qsizetype to = heading.indexOf(u'到', 2);
    return heading.mid(2, to < 0 ? -1 : to - 2).trimmed();
}

QString ShareDialog::ServiceKey(Service service)
{
    return QString::fromUtf16(Keys[service]);
}

QUrl ShareDialog::ShareAddress(Service service, const QString& name, const QUrl& website,
                               const QMap<QString, QUrl>& hosts)
{
    const QString s = website.toString();
    const QString recommendation = QString::fromUtf16(R1) + name + QString::fromUtf16(R2);
    const QString title = QString::fromUtf16(Title);
    QString path;
    QList<QPair<QString, QString>> items;
    // Sina and Kaixin carry the recommendation text; Tencent Weibo appends the address to it.
    // QZone and Renren send only the fixed title and the address.
    switch (service) {
    case Sina:
        path = u"/share/share.php"_s;
        items = {{u"url"_s, s},  {u"appkey"_s, {}},    {u"title"_s, recommendation},
                 {u"pic"_s, {}}, {u"ralateUid"_s, {}}, {u"language"_s, {}}};
        break;
    case TencentWeibo:
        path = u"/index.php"_s;
        items = {{u"c"_s, u"share"_s}, {u"a"_s, u"index"_s}, {u"title"_s, recommendation + s}};
        break;
    case QZone:
        path = u"/cgi-bin/qzshare/cgi_qzshare_onekey"_s;
        items = {{u"url"_s, s}, {u"title"_s, title}};
        break;
    case Renren:
        path = u"/dialog/share"_s;
        items = {{u"resourceUrl"_s, s}, {u"srcUrl"_s, s}, {u"title"_s, title}};
        break;
    case Kaixin:
        path = u"/rest/records.php"_s;
        items = {{u"content"_s, recommendation}, {u"url"_s, s}, {u"style"_s, u"11"_s}};
        break;
    }
    // Every value is encoded whole, so "&", "#", "+" or "=" in a name stay part of the text.
    QUrlQuery query;
    for (const auto& [key, value] : std::as_const(items))
        query.addQueryItem(key, QString::fromLatin1(QUrl::toPercentEncoding(value)));
    // A service missing from hosts gives an empty QUrl, so the result is the path and query alone.
    QUrl url = hosts.value(ServiceKey(service));
    // A host path ending in '/' loses that slash before the service path is added, so "/" plus
    // "/share/share.php" stays single-slashed.
    url.setPath(url.path(QUrl::FullyEncoded).chopped(url.path().endsWith(u'/') ? 1 : 0) + path);
    // StrictMode takes the already encoded query as it stands.
    url.setQuery(query.query(QUrl::FullyEncoded), QUrl::StrictMode);
    return url;
}

void ShareDialog::Share(Service service)
{
    const QString name = NameFromHeading(headingLabel->text());
    const QUrl address =
        ShareAddress(service, name, m_client.settings().site, m_client.settings().shareHosts);
    // Through the platform's way of opening an address (http and https only), never a command line.
    m_client.platform().browser->open(address);
    // No check guards the award, so each click earns 3 points again, even on the same service.
    AwardPoints(m_client, Award::Points, AwardOperation::Add, 3);
}

bool ShareDialog::eventFilter(QObject* watched, QEvent* event)
{
    const auto type = event->type();
    // Only left presses act. Service buttons are checked first, and a handled press returns true
    // so the label itself never sees it.
    if (type == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        for (int i = 0; i < ServiceCount; ++i)
            if (watched == services[size_t(i)]) {
                Share(Service(i));
                return true;
            }
        if (watched == headingLabel || watched == bonusLabel || watched == m_background) {
            DragWindow(this);
            return true;
        }
    }
    // Moving over the heading or background puts the close button back to its normal look,
    // clearing any look left from hovering it.
    if ((type == QEvent::Enter || type == QEvent::MouseMove) &&
        (watched == headingLabel || watched == m_background))
        closeButton->showLook(PictureButton::Look::Normal);
    return QWidget::eventFilter(watched, event);
}

} // namespace vela
