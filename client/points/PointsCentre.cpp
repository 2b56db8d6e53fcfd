/*
 * A frameless window showing the signed-in account's coins and points, the rules of earning,
 * rotating tips, an optional banner page, links out to the companion's mall and activity centre,
 * and a panel that exchanges points for coins. Every control is placed in twips through Placement,
 * from the Layout table or RulePlace. The constructor builds the parts in a fixed order and wires
 * signals last. Store work runs on the store's worker; the exchange and the companion links share
 * m_action, so only one waits at a time. Changes to the client's balances redraw the labels
 * through its change signals.
 */
#include "PointsCentre.h"

#include "channel/ChannelServer.h"
#include "channel/LocalChannel.h"
#include "core/Client.h"
#include "core/PendingAction.h"
#include "datastore/Accounts.h"
#include "kit/DragWindow.h"
#include "kit/SkinButton.h"
#include "platform/Platform.h"
#include "ui/DesignFont.h"
#include "ui/Picture.h"
#include "ui/PictureButton.h"
#include "ui/TwipsLayout.h"
#include "ui/TwipsPlacement.h"
#include "ui/WindowShape.h"
#include "values/Numbers.h"
#include "values/Twips.h"

#include <QDir>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QPainter>
#include <QRandomGenerator>
#include <cmath>

using namespace Qt::StringLiterals;

namespace vela {

// Messages at info level and above are logged by default under vela.points.
Q_LOGGING_CATEGORY(lcPoints, "vela.points", QtInfoMsg)

namespace {

// Links turn this blue under the mouse; at rest, the two links out are OutGreen and the rules link
// is m_ink.
const QColor LinkHover(0, 178, 238);
const QColor OutGreen(0, 255, 0);
const QColor Ink(0x33, 0x33, 0x33);

// A double click moves a link out back to these top-left corners; the Layout rows start them there
// too.
constexpr QPoint ActivitiesHome(360, 5880);
constexpr QPoint MallHome(360, 6360);
// The exchange panel and the rules picture lie over the middle of the window.
constexpr QRect ExchangeArea(2460, 1140, 6300, 3900);
constexpr QRect RulesArea(2310, 1080, 6600, 4200);
constexpr int CloseWidth = 645; // the close pictures are 43 × 28 pixels
constexpr int CloseHeight = 420;
constexpr int ExchangeX = ExchangeArea.left();
constexpr int ExchangeY = ExchangeArea.top();

// Where every control lies, in twips, at a glance. The rules of earning are two columns of rows
// (ruleName0 … ruleValue5, see RulePlace).
constexpr TwipsPlace Layout[] = {
    {u"background", {0, 0, PointsCentre::Width, PointsCentre::Height}},
    {u"titleLabel", {300, 90, 2400, 390}},
    {u"closeButton", {PointsCentre::Width - CloseWidth - 90, 30, CloseWidth, CloseHeight}},
    // The account.
    {u"avatar", {360, 780, 900, 900}},
    {u"accountLabel", {1440, 780, 4000, 360}},
    {u"nicknameLabel", {1440, 1140, 4000, 330}},
    {u"coinsLabel", {1440, 1500, 1300, 330}},
    {u"pointsLabel", {2880, 1500, 1300, 330}},
    {u"exchangeLink", {4200, 1500, 900, 330}}, // moves to follow the points' text
    // How to earn.
    {u"earningHeading", {360, 2100, 5100, 330}},
    {u"rulesLink", {360, 3840, 2400, 330}},
    // The tips, the banner and the links out.
    {u"tipLabel", {5820, 3540, 5040, 1500}},
    {u"banner", {5820, 780, 5040, 2400}},
    {u"activitiesLink", {ActivitiesHome.x(), ActivitiesHome.y(), 10500, 390}},
    {u"mallLink", {MallHome.x(), MallHome.y(), 10500, 390}},
    // The rules picture over the middle.
    {u"rulesPicture", RulesArea},
    {u"rulesCloseButton",
     {RulesArea.right() + 1 - CloseWidth - 60, RulesArea.top() + 60, CloseWidth, CloseHeight}},
    // The exchange panel over the middle.
    {u"exchangePanel", ExchangeArea},
    {u"exchangeTitle", {ExchangeX + 300, ExchangeY + 90, 3000, 420}},
    {u"exchangeGreeting", {ExchangeX + 300, ExchangeY + 720, 5700, 330}},
    {u"exchangePointsLabel", {ExchangeX + 300, ExchangeY + 1080, 5700, 330}},
    {u"exchangeRateLabel", {ExchangeX + 300, ExchangeY + 1440, 5700, 330}},
    {u"exchangeMostLabel", {ExchangeX + 300, ExchangeY + 1800, 5700, 330}},
    {u"exchangeWarning", {ExchangeX + 300, ExchangeY + 2160, 5700, 600}},
    {u"exchangeAmountPrompt", {ExchangeX + 300, ExchangeY + 3240, 2700, 360}},
    {u"coinsBox", {ExchangeX + 3000, ExchangeY + 3180, 900, 420}},
    {u"coinsUnitLabel", {ExchangeX + 3960, ExchangeY + 3240, 300, 360}},
    {u"exchangeButton", {ExchangeX + 4380, ExchangeY + 3150, 1200, 480}},
    {u"confirmButton", {ExchangeX + 4380, ExchangeY + 3150, 1680, 480}},
    {u"exchangeCloseButton",
     {ExchangeArea.right() + 1 - CloseWidth - 60, ExchangeY + 60, CloseWidth, CloseHeight}},
};

// The rules of earning, as the operators wrote them: name and value of each, in reading order.
struct Rule
{
    const char16_t* name;
    const char16_t* value;
};
// Six rules fill three rows of RulePlace's two columns.
constexpr Rule Rules[] = {
    {u"每日登录", u"积分：+10"}, {u"添加应用", u"积分：+2"},   {u"打开应用", u"积分：+2"},
    {u"分享", u"积分：+2"},      {u"在线每小时", u"积分：+3"}, {u"在线每3小时", u"V币：+2"},
};

// Rule i's name (value false) or value (true): two columns, rows 390 twips apart.
QRect RulePlace(int i, bool value)
{
    // Example: rule 3's value has left 3000 + 1320 = 4320 and top 2520 + 1 × 390 = 2910, with
    // width 1200; rule 4's name has left 480 and top 3300. The last row ends at 3630, above
    // rulesLink at 3840.
    const int left = (i % 2 == 0 ? 480 : 3000) + (value ? 1320 : 0);
    const int top = 2520 + (i / 2) * 390;
    return {left, top, value ? 1200 : 1320, 330};
}

const char16_t* const Tips[PointsCentre::TipCount] = {
    u"V币可以用来在积分商城中兑换各种精彩超值奖品或参与抽奖。积分可以用来在V币不足时替补V币。",
    u"V币和积分攒多了的时候，就可以到积分商城兑换超值奖品，Q钻和实物奖品等你拿！",
    u"同时，在积分商城里我们也为您准备了很多积分任务，完成这些任务即可获得更多得V币和积分哦~",
    u"积分可以兑换成V币来花，但V币不能反向兑换成积分，注意哦",
    u"积分商城中我们每周都会举办很多活动，在活动中你可以赚更多的积分，同时活动中的奖品更便宜哦~",
    u"只要每天坚持登录Vela并玩几个应用，会有未公开的超值大礼包等着你呢！",
};

// The skin's text colour where it can be read on the centre's light ground; the skins are made
// for the screens' pictures, and a white text would vanish here.
QColor ReadableInk(QColor skin)
{
    // qGray weights green most: white (gray 255) and other light colours above 170 become Ink,
    // while darker skin colours are kept as they are.
    return qGray(skin.rgb()) > 170 ? Ink : skin;
}

QString ColourSheet(QColor c)
{
    return u"color: %1; background: transparent;"_s.arg(c.name());
}

} // namespace

// Layout is searched first, and a null rect means it has no entry; then ruleName0 to ruleName5 and
// ruleValue0 to ruleValue5 go to RulePlace; any other name gives an empty rect.
QRect PointsCentre::Placement(QStringView name)
{
    if (const QRect place = PlaceIn(Layout, name); !place.isNull())
        return place;
    for (int i = 0; i < int(std::size(Rules)); ++i) {
        if (name == QString(u"ruleName"_s + QString::number(i)))
            return RulePlace(i, false);
        if (name == QString(u"ruleValue"_s + QString::number(i)))
            return RulePlace(i, true);
    }
    return {};
}

PointsCentre::PointsCentre(Client& client)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint), m_client(client),
      m_ink(ReadableInk(client.skinTextColour()))
{
    setObjectName(u"goldcenter"_s);
    setAccessibleName(u"积分中心"_s);
    setWindowTitle(u"积分中心"_s);
    // Closing deletes the window, and with it its children and the ChannelServer that m_topic
    // holds.
    setAttribute(Qt::WA_DeleteOnClose);
    // Tracking delivers moves with no button held; mouseMoveEvent uses them to clear hover
    // colours.
    setMouseTracking(true);
    // The exchange and the companion's links wait for the store; one at a time.
    m_action = PendingAction::of(this);

    // Order matters: labels need m_ink, set above; the rules and exchange controls are made later
    // than the banner slot and the links; wireSignals needs every control, since resetHover and
    // showBalances touch them.
    buildFrame();
    buildAccount();
    buildEarning();
    buildLinksOut();
    buildRules();
    buildExchange();
    wireSignals();
    startTips();
    placeOnScreen();
    offerTopic();
}

void PointsCentre::buildFrame()
{
    const QString root = m_client.installRoot();
    background =
        picture(u"background"_s, InstalledPicture(root, u"goldcenterbg.png"_s), u"background: white;"_s);
    // Clicks go through the background to the window, where a left press starts a drag.
    background->setAttribute(Qt::WA_TransparentForMouseEvents);
    titleLabel = label(u"titleLabel"_s, u"积分中心"_s, 12, true);
    closeButton = closer(u"closeButton"_s, u"关闭"_s);
}

void PointsCentre::buildAccount()
{
    avatar = picture(u"avatar"_s,
                     QPixmap(QDir(m_client.installRoot()).filePath(u"res/pic/jpg/userlogo_normal.jpg"_s)));
    avatar->setAttribute(Qt::WA_TransparentForMouseEvents);
    const QString account = m_client.currentAccount();
    // With nobody signed in, the label asks the user to reopen the page and no nickname is looked
    // up.
    accountLabel = label(u"accountLabel"_s, account.isEmpty() ? u"请重新打开本页"_s : account, 11, true);
    nicknameLabel = label(u"nicknameLabel"_s, u"未知"_s);
    coinsLabel = label(u"coinsLabel"_s, QString());
    pointsLabel = label(u"pointsLabel"_s, QString());
    exchangeLink = label(u"exchangeLink"_s, u"兑换V币"_s);
    exchangeLink->setStyleSheet(u"color: #1f6fd1; background: transparent; text-decoration: underline;"_s);
    if (account.isEmpty())
        return;
    // The nickname comes in with the store's answer.
    m_client.store().Ask(
        this,
        [account](DataStore& store) {
            return store.LookupField(u"user", u"username", account, u"usernickname");
        },
        [this](const DataStore::Answer<QString>& answer) {
            // On failure, the nickname stays 未知 and only a warning is logged.
            if (answer.ok())
                nicknameLabel->setText(*answer.value);
            else
                qCWarning(lcPoints).noquote() << "nickname not read:" << answer.error->toText();
        });
}

void PointsCentre::buildEarning()
{
    // Fixed texts, as the operators wrote them.
    earningHeading = label(u"earningHeading"_s, u"您可以通过以方式获取V币和积分："_s, 9, true);
    for (int i = 0; i < int(std::size(Rules)); ++i) {
        label(u"ruleName"_s + QString::number(i), QString::fromUtf16(Rules[i].name));
        label(u"ruleValue"_s + QString::number(i), QString::fromUtf16(Rules[i].value));
    }
    rulesLink = label(u"rulesLink"_s, u"了解更多积分规则"_s);
}

void PointsCentre::buildLinksOut()
{
    tipLabel = label(u"tipLabel"_s, QString());
    tipLabel->setWordWrap(true);
    tipLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Null until SetBanner gives a page; showBanner checks for that.
    banner = nullptr;
    activitiesLink =
        label(u"activitiesLink"_s,
              u"积分不够？进入活动中心参加丰富多彩线上活动，获得超多V币和积分，还可以以活动价兑换奖品！"_s);
    mallLink = label(u"mallLink"_s,
                     u"积分够了？积分商城欢迎您，您可以使用V币和积分兑换超值奖品（Q钻、实物奖品任你拿）！"_s);
}

void PointsCentre::buildRules()
{
    rulesPicture = picture(u"rulesPicture"_s, InstalledPicture(m_client.installRoot(), u"jifenrules.png"_s));
    rulesCloseButton = closer(u"rulesCloseButton"_s, u"关闭积分规则"_s);
    // The rules start hidden; rulesLink opens them.
    rulesPicture->hide();
    rulesCloseButton->hide();
}

void PointsCentre::buildExchange()
{
    exchangePanel = picture(u"exchangePanel"_s, InstalledPicture(m_client.installRoot(), u"exchangebg.png"_s),
                            u"background: white; border: 1px solid #d8be78;"_s);
    exchangeTitle = label(u"exchangeTitle"_s, u"积分 - V币兑换"_s, 11, true);
    exchangeGreeting = label(u"exchangeGreeting"_s, QString());
    exchangePointsLabel = label(u"exchangePointsLabel"_s, u"您当前拥有积分：  个"_s);
    exchangeRateLabel = label(u"exchangeRateLabel"_s, u"根据兑换率： 每兑换1个V币需30积分，"_s);
    exchangeMostLabel = label(u"exchangeMostLabel"_s, u"您总共可兑换V币  个"_s);
    exchangeWarning =
        label(u"exchangeWarning"_s, u"兑换后，积分立即从您的V号中扣除，V币也立即增加。此操作不可逆转！"_s);
    exchangeWarning->setWordWrap(true);
    exchangeWarning->setStyleSheet(u"color: #c0392b; background: transparent;"_s);
    exchangeAmountPrompt = label(u"exchangeAmountPrompt"_s, u"请输入您想要兑换的V币数量："_s);
    coinsBox = new QLineEdit(this);
    coinsBox->setObjectName(u"coinsBox"_s);
    coinsBox->setAccessibleName(u"兑换的V币数量"_s);
    coinsBox->setFont(DesignFont(9));
    SetTwipsGeometry(coinsBox, Placement(u"coinsBox"));
    coinsUnitLabel = label(u"coinsUnitLabel"_s, u"个"_s);
    exchangeButton = button(u"exchangeButton"_s, u"兑换"_s);
    confirmButton = button(u"confirmButton"_s, u"不可逆，确定？"_s);
    exchangeCloseButton = closer(u"exchangeCloseButton"_s, u"关闭兑换"_s);
    // The whole panel starts hidden; exchangeLink opens it.
    for (QWidget* w : exchangeControls())
        w->hide();
}

void PointsCentre::wireSignals()
{
    // At once, without fading.
    connect(closeButton, &PictureButton::clicked, this, &QWidget::close);
    connect(rulesCloseButton, &PictureButton::clicked, this, &PointsCentre::HideRules);
    connect(exchangeCloseButton, &PictureButton::clicked, this, &PointsCentre::HideExchange);
    connect(exchangeButton, &QPushButton::clicked, this, &PointsCentre::AskToConfirm);
    connect(confirmButton, &QPushButton::clicked, this, &PointsCentre::ConfirmExchange);
    connect(coinsBox, &QLineEdit::returnPressed, this,
            [this] { (confirmButton->isVisible() ? confirmButton : exchangeButton)->click(); });
    // The links get a hand cursor, and their mouse events come through eventFilter; the title
    // label is filtered too, for dragging.
    for (QLabel* link : {activitiesLink, mallLink, rulesLink, exchangeLink}) {
        link->setCursor(Qt::PointingHandCursor);
        link->setMouseTracking(true);
        link->installEventFilter(this);
    }
    titleLabel->installEventFilter(this);
    // Sets the resting colours and the close buttons' looks before any hover.
    resetHover();
    // The balances follow the account's, whoever changes them (an award, an exchange).
    connect(&m_client, &Client::coinBalanceChanged, this, &PointsCentre::showBalances);
    connect(&m_client, &Client::pointsBalanceChanged, this, &PointsCentre::showBalances);
    // Fills the balance labels now, without waiting for the first change.
    showBalances();
}

void PointsCentre::startTips()
{
    tipTimer.setObjectName(u"tipTimer"_s);
    tipTimer.setParent(this);
    tipTimer.setInterval(TipIntervalMs);
    connect(&tipTimer, &QTimer::timeout, this, &PointsCentre::onTipTick);
    // The first tip shows at once; the timer only changes it after each TipIntervalMs.
    onTipTick();
    tipTimer.start();
}

void PointsCentre::placeOnScreen()
{
    setFixedSize(TwipsToPixels(QRect(0, 0, Width, Height)).size());
    const QRect screen = m_client.platform().screen->screenTwips();
    // Centred in twips: a screen 19200 twips wide leaves (19200 − Width) / 2 on either side.
    MoveTwips(this,
              {screen.left() + (screen.width() - Width) / 2, screen.top() + (screen.height() - Height) / 2});
    KeepRoundedCorners(this, 15, 15);
}

void PointsCentre::offerTopic()
{
    // A failure to publish is only logged; the window works without it, and offersTopic reports
    // false.
    m_topic = std::make_unique<ChannelServer>(m_client.channel(), endpoint::PointsCentre());
    if (!m_topic->publish())
        qCWarning(lcPoints).noquote()
            << "the points centre's topic is not offered:" << m_topic->errorString();
}

QLabel* PointsCentre::picture(const QString& name, const QPixmap& pixmap, const QString& fallbackSheet)
{
    auto* l = new QLabel(this);
    l->setObjectName(name);
    l->setScaledContents(true);
    l->setPixmap(pixmap);
    // The fallback sheet applies only when the pixmap could not be loaded.
    if (pixmap.isNull() && !fallbackSheet.isEmpty())
        l->setStyleSheet(fallbackSheet);
    SetTwipsGeometry(l, Placement(name));
    return l;
}

PictureButton* PointsCentre::closer(const QString& name, const QString& accessibleName)
{
    auto* b = new PictureButton(m_client.installRoot(), u"close"_s, this);
    b->setObjectName(name);
    b->setAccessibleName(accessibleName);
    SetTwipsGeometry(b, Placement(name));
    return b;
}

QPushButton* PointsCentre::button(const QString& name, const QString& text)
{
    auto* b = new QPushButton(text, this);
    b->setObjectName(name);
    b->setFont(DesignFont(9, true));
    SkinButton(b);
    SetTwipsGeometry(b, Placement(name));
    return b;
}

PointsCentre::~PointsCentre() = default;

QLabel* PointsCentre::label(const QString& name, const QString& text, double points, bool bold)
{
    auto* l = new QLabel(text, this);
    l->setObjectName(name);
    l->setFont(DesignFont(points, bold));
    // Every label starts in m_ink; setColour later replaces the whole sheet.
    l->setStyleSheet(ColourSheet(m_ink));
    SetTwipsGeometry(l, Placement(name));
    return l;
}

void PointsCentre::setColour(QLabel* label, QColor colour)
{
    QString sheet = ColourSheet(colour);
    // The exchange link keeps its underline when recoloured, since the new sheet replaces the one
    // buildAccount gave it.
    if (label == exchangeLink)
        sheet += u" text-decoration: underline;"_s;
    label->setStyleSheet(sheet);
}

bool PointsCentre::offersTopic() const
{
    return m_topic && m_topic->isPublished();
}

void PointsCentre::SetBanner(QWidget* page)
{
    // A null page only clears the pointer; a page set earlier is not removed or hidden here.
    banner = page;
    if (!page)
        return;
    page->setParent(this);
    page->setObjectName(u"banner"_s);
    SetTwipsGeometry(page, Placement(u"banner"));
    page->show();
    // The pictures and the panels lie over it.
    page->stackUnder(rulesPicture);
}

QString PointsCentre::Tip(int i)
{
    // i must be 0 to TipCount − 1.
    return QString::fromUtf16(Tips[i]);
}

qint64 PointsCentre::CheckValue(const QString& account, int weight1, int weight2)
{
    // Example: for account 1234567 with weights 3 and 7, the parts are 12 and 345, giving 12 × 3 +
    // 345 × 7 = 2451.
    const auto part = [&account](int from, int count) {
        return qint64(NumericValue(account.mid(from, count)));
    };
    return part(0, 2) * weight1 + part(2, 3) * weight2;
}

QString PointsCentre::CompanionMessage(const QString& account, const InstallSettings::Companion& companion)
{
    // Fields are joined with a bar: the account, its check value, then CompanionLengthField
    // followed by the installed companion's tag.
    return account + u'|' + QString::number(CheckValue(account, companion.weight1, companion.weight2)) +
           u'|' + QString::fromUtf16(CompanionLengthField) + companion.tag;
}

void PointsCentre::showBalances()
{
    coinsLabel->setText(u"V币： "_s + m_client.coinBalance());
    pointsLabel->setText(u"积分： "_s + m_client.pointsBalance());
    // Each label is sized to its text's width, converted from pixels to twips, so the link can
    // follow right after it.
    for (QLabel* l : {coinsLabel, pointsLabel}) {
        QRect r = TwipsGeometry(l);
        r.setWidth(PixelsToTwips(l->sizeHint().width()));
        SetTwipsGeometry(l, r);
    }
    QRect link = TwipsGeometry(exchangeLink);
    const QRect points = TwipsGeometry(pointsLabel);
    // Example: a points label at left 2880 whose text is 1100 twips wide puts the link at 2880 +
    // 1100 + 60 = 4040.
    link.moveLeft(points.left() + points.width() + 60);
    SetTwipsGeometry(exchangeLink, link);
}

void PointsCentre::onTipTick()
{
    // Picks uniformly from 0 to TipCount − 1, so the same tip may show twice in a row.
    tipLabel->setText(Tip(int(QRandomGenerator::global()->bounded(TipCount))));
}

QList<QWidget*> PointsCentre::exchangeControls() const
{
    // Every control of the panel in one list, so showing, hiding and raising treat them alike;
    // confirmButton shares exchangeButton's place.
    return {exchangePanel,      exchangeTitle,     exchangeGreeting, exchangePointsLabel,
            exchangeRateLabel,  exchangeMostLabel, exchangeWarning,  exchangeAmountPrompt,
            coinsBox,           coinsUnitLabel,    exchangeButton,   confirmButton,
            exchangeCloseButton};
}

void PointsCentre::OpenExchange()
{
    // confirmButton stays hidden until AskToConfirm, so each opening starts at the first of the
    // two steps.
    for (QWidget* w : exchangeControls())
        if (w != confirmButton)
            w->show();
    // Raised over the banner and the rules picture.
    for (QWidget* w : exchangeControls())
        w->raise();
    showBanner(false);
    exchangeGreeting->setText(u"你好， "_s + m_client.currentAccount());
    const QString points = m_client.pointsBalance();
    // With no balance known, the labels keep their placeholder texts.
    if (!points.isEmpty()) {
        exchangePointsLabel->setText(u"您当前拥有积分 "_s + points + u" 个"_s);
        // The result may have a fraction: 95 points at 30 a coin shows 3.16666666666667.
        exchangeMostLabel->setText(u"您总共可兑换V币 "_s +
                                   QString::number(NumericValue(points) / PointsPerCoin, 'g', 15) + u" 个"_s);
    }
    coinsBox->setFocus();
}

void PointsCentre::HideExchange()
{
    for (QWidget* w : exchangeControls())
        w->hide();
    // The banner comes back only when the rules picture is not up either.
    showBanner(!rulesPicture->isVisible());
}

void PointsCentre::showBanner(bool shown)
{
    // A web page draws above its sibling widgets, so it steps aside for the panel and the rules.
    if (banner)
        banner->setVisible(shown);
}

void PointsCentre::AskToConfirm()
{
    // confirmButton takes exchangeButton's place; HideExchange hides both, and the next
    // OpenExchange brings back exchangeButton.
    exchangeButton->hide();
    confirmButton->show();
    confirmButton->raise();
}

void PointsCentre::ConfirmExchange()
{
    const double n = NumericValue(coinsBox->text());
    // Example: 3 passes, while 0, 2.5 or anything over MostCoins is refused, which also keeps
    // coins within int.
    if (n < 1 || n != std::floor(n) || n > MostCoins) {
        m_client.ShowToast(u"您必须输入一个大于等于1的整数！"_s);
        return;
    }
    const int coins = int(n);
    const QString account = m_client.currentAccount();
    // Judged by the stored points, so a stale balance here or a second computer can never take
    // the points below zero or lose one side of the exchange. A second confirmation while this
    // one waits starts nothing.
    m_action->ask(
        m_client.store(),
        [account, coins](DataStore& store) {
            // The worker gets copies of account and coins; nullopt from the store means the points
            // did not cover coins × PointsPerCoin.
            return accounts::ExchangePointsForCoins(store, account, coins, PointsPerCoin);
        },
        [this, coins](const DataStore::Answer<std::optional<accounts::Balances>>& answer) {
            if (!answer.ok()) {
                m_client.ShowToast(answer.error->toText());
                return;
            }
            const std::optional<accounts::Balances>& after = *answer.value;
            if (!after) {
                m_client.ShowToast(u"您没有足够的积分可供兑换！"_s);
                return;
            }
            // Setting the client's balances emits its change signals, which redraw this window's
            // labels through showBalances.
            m_client.setCoinBalance(NumberText(after->coins));
            m_client.setPointsBalance(NumberText(after->points));
            qCInfo(lcPoints) << "exchanged" << coins * PointsPerCoin << "points for" << coins << "coins";
            HideExchange();
        });
}

void PointsCentre::ShowRules()
{
    // HideExchange shows the banner again when the rules are hidden, so showBanner(false) must
    // come after it.
    HideExchange();
    rulesPicture->show();
    rulesPicture->raise();
    rulesCloseButton->show();
    rulesCloseButton->raise();
    showBanner(false);
}

void PointsCentre::HideRules()
{
    rulesPicture->hide();
    rulesCloseButton->hide();
    showBanner(!exchangeShown());
}

void PointsCentre::OpenCompanion(bool mall)
{
    // The switch is read from the nubo row with id 00000: jifenzhuangtai for the mall,
    // huodongzhuangtai for the activity centre. A value that reads as 0 means the place is closed.
    const QStringView field = mall ? u"jifenzhuangtai" : u"huodongzhuangtai";
    // Taken now, so the message names the account that was signed in when the link was clicked.
    const QString account = m_client.currentAccount();
    m_action->ask(
        m_client.store(),
        [field = field.toString()](DataStore& store) {
            return NumericValue(store.LookupField(u"nubo", u"id", u"00000"_s, field)) != 0;
        },
        [this, mall, account](const DataStore::Answer<bool>& answer) {
            if (!answer.ok()) {
                m_client.ShowToast(answer.error->toText());
                return;
            }
            if (!*answer.value) {
                m_client.ShowToast(mall ? u"Oh,no!积分商城还木有开放呢~攒着积分耐心等积分商城开放吧~"_s
                                        : u"Oh,no!活动中心还木有开放呢~耐心等待吧~"_s);
                return;
            }
            // The message goes to the companion only after the store says the place is open.
            // NoAnswer and Refused are told to the user; other failures are only logged.
            m_client.channel().execute(mall ? endpoint::CompanionMall() : endpoint::CompanionActivities(),
                                       CompanionMessage(account, m_client.settings().companion), this,
                                       [this](const ChannelResult& result) {
                                           if (result.error == ChannelError::NoAnswer)
                                               m_client.ShowToast(u"登录传递遇到未知末端！"_s);
                                           else if (result.error == ChannelError::Refused)
                                               m_client.ShowToast(u"登录传递遇到未知错误！"_s);
                                           else if (!result.ok())
                                               qCWarning(lcPoints).noquote()
                                                   << "the companion did not take the message:"
                                                   << result.description;
                                       });
        });
}

void PointsCentre::resetHover()
{
    setColour(activitiesLink, OutGreen);
    setColour(mallLink, OutGreen);
    setColour(rulesLink, m_ink);
    for (PictureButton* b : {closeButton, exchangeCloseButton, rulesCloseButton})
        b->showLook(PictureButton::Look::Normal);
}

bool PointsCentre::eventFilter(QObject* watched, QEvent* event)
{
    auto* label = qobject_cast<QLabel*>(watched);
    // Only the two links out move on a press and open the companion.
    const bool outLink = watched == activitiesLink || watched == mallLink;
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        if (static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton)
            break;
        if (watched == titleLabel) {
            DragWindow(this);
            return true;
        }
        if (outLink) {
            // The press nudges the link 20 twips right and down, and m_pressed remembers which
            // link it was.
            SetTwipsGeometry(label, TwipsGeometry(label).translated(20, 20));
            m_pressed = label;
            return true;
        }
        break;
    }
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // Other labels (the rules and exchange links, the title) go on below; objects that are not
        // labels go to the base.
        if (mouse->button() != Qt::LeftButton || !label)
            break;
        if (outLink) {
            // Only the release of a press that moved it (the release after a double click finds
            // the label home already, and is no second click).
            if (m_pressed != label)
                return true;
            m_pressed = nullptr;
            SetTwipsGeometry(label, TwipsGeometry(label).translated(-20, -20));
        }
        // A release outside the label opens nothing; for the links out it is still consumed.
        if (!label->rect().contains(mouse->position().toPoint()))
            return outLink;
        if (outLink)
            OpenCompanion(watched == mallLink);
        else if (watched == rulesLink)
            ShowRules();
        else if (watched == exchangeLink)
            OpenExchange();
        else
            break;
        return true;
    }
    case QEvent::MouseButtonDblClick:
        if (outLink) {
            // Back to where it was designed, wherever presses left it.
            const QPoint home = watched == activitiesLink ? ActivitiesHome : MallHome;
            QRect r = TwipsGeometry(label);
            r.moveTopLeft(home);
            SetTwipsGeometry(label, r);
            m_pressed = nullptr;
            return true;
        }
        break;
    case QEvent::Enter:
    case QEvent::MouseMove:
        if (outLink || watched == rulesLink) {
            setColour(label, LinkHover);
            // Enter goes on to the label, but MouseMove is consumed, so moves over a link never
            // reach the window's mouseMoveEvent and resetHover does not undo the colour.
            return event->type() == QEvent::MouseMove;
        }
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void PointsCentre::mousePressEvent(QMouseEvent* event)
{
    // Left presses on the window itself, and on labels that pass them up, start a drag.
    if (event->button() == Qt::LeftButton)
        DragWindow(this);
}

void PointsCentre::mouseMoveEvent(QMouseEvent* event)
{
    // With no button held, a move over the window itself clears every hover colour; moves over the
    // links never arrive here.
    if (!(event->buttons() & Qt::LeftButton))
        resetHover();
    QWidget::mouseMoveEvent(event);
}

} // namespace vela
