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

Q_LOGGING_CATEGORY(lcPoints, "vela.points", QtInfoMsg)

namespace {

const QColor LinkHover(0, 178, 238);
const QColor OutGreen(0, 255, 0);
const QColor Ink(0x33, 0x33, 0x33);

constexpr QPoint ActivitiesHome(360, 5880);
constexpr QPoint MallHome(360, 6360);
// The exchange panel and the rules picture lie over the middle of the window.
constexpr QRect ExchangeArea(2460, 1140, 6300, 3900);
constexpr QRect RulesArea(2310, 1080, 6600, 4200);
constexpr int CloseWidth = 645; // the close pictures are 43 × 28 pixels
constexpr int CloseHeight = 420;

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
    return qGray(skin.rgb()) > 170 ? Ink : skin;
}

QString ColourSheet(QColor c)
{
    return u"color: %1; background: transparent;"_s.arg(c.name());
}

} // namespace

PointsCentre::PointsCentre(Client& client)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint), m_client(client),
      m_ink(ReadableInk(client.SkinTextColour))
{
    setObjectName(u"goldcenter"_s);
    setAccessibleName(u"积分中心"_s);
    // The exchange and the companion's links wait for the store; one at a time.
    m_action = PendingAction::of(this);
    setWindowTitle(u"积分中心"_s);
    setAttribute(Qt::WA_DeleteOnClose);
    setMouseTracking(true);
    const QString root = client.installRoot();

    bgimg = new QLabel(this);
    bgimg->setObjectName(u"bgimg"_s);
    bgimg->setScaledContents(true);
    bgimg->setAttribute(Qt::WA_TransparentForMouseEvents);
    bgimg->setPixmap(InstalledPicture(root, u"goldcenterbg.png"_s));
    if (bgimg->pixmap().isNull())
        bgimg->setStyleSheet(u"background: white;"_s);
    SetTwipsGeometry(bgimg, QRect(0, 0, Width, Height));

    Label1 = label(u"Label1"_s, u"积分中心"_s, {300, 90, 2400, 390}, 12, true);
    closebutton = new PictureButton(root, u"close"_s, this);
    closebutton->setObjectName(u"closebutton"_s);
    closebutton->setAccessibleName(u"关闭"_s);
    SetTwipsGeometry(closebutton, QRect(Width - CloseWidth - 90, 30, CloseWidth, CloseHeight));
    // At once, without fading.
    connect(closebutton, &PictureButton::clicked, this, &QWidget::close);

    // The account.
    userlogo = new QLabel(this);
    userlogo->setObjectName(u"userlogo"_s);
    userlogo->setScaledContents(true);
    userlogo->setAttribute(Qt::WA_TransparentForMouseEvents);
    userlogo->setPixmap(QPixmap(QDir(root).filePath(u"res/pic/jpg/userlogo_normal.jpg"_s)));
    SetTwipsGeometry(userlogo, QRect(360, 780, 900, 900));
    usernamelabel = label(u"usernamelabel"_s, u"请重新打开本页"_s, {1440, 780, 4000, 360}, 11, true);
    Label24 = label(u"Label24"_s, u"未知"_s, {1440, 1140, 4000, 330});
    Label2 = label(u"Label2"_s, QString(), {1440, 1500, 1300, 330});
    Label3 = label(u"Label3"_s, QString(), {2880, 1500, 1300, 330});
    Label25 = label(u"Label25"_s, u"兑换V币"_s, {4200, 1500, 900, 330});
    Label25->setStyleSheet(u"color: #1f6fd1; background: transparent; text-decoration: underline;"_s);
    Label25->setCursor(Qt::PointingHandCursor);
    usernamelabel->setText(client.CurrentAccount.isEmpty() ? usernamelabel->text() : client.CurrentAccount);
    if (!client.CurrentAccount.isEmpty()) {
        const QString account = client.CurrentAccount;
        client.store().Ask(
            this,
            [account](DataStore& store) {
                return store.LookupField(u"user", u"username", account, u"usernickname");
            },
            [this](const DataStore::Answer<QString>& answer) {
                if (answer.ok())
                    Label24->setText(*answer.value);
                else
                    qCWarning(lcPoints).noquote() << "nickname not read:" << answer.error->toText();
            });
    }

    // How to earn: fixed texts, as the operators wrote them.
    Label5 = label(u"Label5"_s, u"您可以通过以方式获取V币和积分："_s, {360, 2100, 5100, 330}, 9, true);
    const struct
    {
        const char16_t *nameObject, *name, *valueObject, *value;
    } rules[] = {
        {u"Label6", u"每日登录", u"Label8", u"积分：+10"},
        {u"Label9", u"添加应用", u"Label11", u"积分：+2"},
        {u"Label12", u"打开应用", u"Label14", u"积分：+2"},
        {u"Label15", u"分享", u"Label17", u"积分：+2"},
        {u"Label22", u"在线每小时", u"Label20", u"积分：+3"},
        {u"Label7", u"在线每3小时", u"Label10", u"V币：+2"},
    };
    for (int i = 0; i < 6; ++i) {
        const int left = i % 2 == 0 ? 480 : 3000;
        const int top = 2520 + (i / 2) * 390;
        label(QString::fromUtf16(rules[i].nameObject), QString::fromUtf16(rules[i].name),
              {left, top, 1320, 330});
        label(QString::fromUtf16(rules[i].valueObject), QString::fromUtf16(rules[i].value),
              {left + 1320, top, 1200, 330});
    }
    Label13 = label(u"Label13"_s, u"了解更多积分规则"_s, {360, 3840, 2400, 330});
    Label13->setCursor(Qt::PointingHandCursor);

    // The tips, the banner and the links out.
    Label4 = label(u"Label4"_s, QString(), {5820, 3540, 5040, 1500});
    Label4->setWordWrap(true);
    Label4->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    huodongbanner = nullptr;
    Label18 =
        label(u"Label18"_s,
              u"积分不够？进入活动中心参加丰富多彩线上活动，获得超多V币和积分，还可以以活动价兑换奖品！"_s,
              {ActivitiesHome.x(), ActivitiesHome.y(), 10500, 390});
    Label19 = label(u"Label19"_s,
                    u"积分够了？积分商城欢迎您，您可以使用V币和积分兑换超值奖品（Q钻、实物奖品任你拿）！"_s,
                    {MallHome.x(), MallHome.y(), 10500, 390});
    for (QLabel* link : {Label18, Label19, Label13, Label25}) {
        link->setCursor(Qt::PointingHandCursor);
        link->setMouseTracking(true);
        link->installEventFilter(this);
    }
    Label1->installEventFilter(this);

    // The rules picture.
    jifenimage = new QLabel(this);
    jifenimage->setObjectName(u"jifenimage"_s);
    jifenimage->setScaledContents(true);
    jifenimage->setPixmap(InstalledPicture(root, u"jifenrules.png"_s));
    SetTwipsGeometry(jifenimage, RulesArea);
    jifenclose = new PictureButton(root, u"close"_s, this);
    jifenclose->setObjectName(u"jifenclose"_s);
    jifenclose->setAccessibleName(u"关闭积分规则"_s);
    SetTwipsGeometry(jifenclose, QRect(RulesArea.right() + 1 - CloseWidth - 60, RulesArea.top() + 60,
                                       CloseWidth, CloseHeight));
    connect(jifenclose, &PictureButton::clicked, this, &PointsCentre::HideRules);

    // The exchange panel.
    const int x = ExchangeArea.left();
    const int y = ExchangeArea.top();
    bgimg1 = new QLabel(this);
    bgimg1->setObjectName(u"bgimg1"_s);
    bgimg1->setScaledContents(true);
    bgimg1->setPixmap(InstalledPicture(root, u"exchangebg.png"_s));
    if (bgimg1->pixmap().isNull())
        bgimg1->setStyleSheet(u"background: white; border: 1px solid #d8be78;"_s);
    SetTwipsGeometry(bgimg1, ExchangeArea);
    Label26 = label(u"Label26"_s, u"积分 - V币兑换"_s, {x + 300, y + 90, 3000, 420}, 11, true);
    Label27 = label(u"Label27"_s, QString(), {x + 300, y + 720, 5700, 330});
    Label28 = label(u"Label28"_s, u"您当前拥有积分：  个"_s, {x + 300, y + 1080, 5700, 330});
    Label29 = label(u"Label29"_s, u"根据兑换率： 每兑换1个V币需30积分，"_s, {x + 300, y + 1440, 5700, 330});
    Label30 = label(u"Label30"_s, u"您总共可兑换V币  个"_s, {x + 300, y + 1800, 5700, 330});
    Label31 = label(u"Label31"_s, u"兑换后，积分立即从您的V号中扣除，V币也立即增加。此操作不可逆转！"_s,
                    {x + 300, y + 2160, 5700, 600});
    Label31->setWordWrap(true);
    Label31->setStyleSheet(u"color: #c0392b; background: transparent;"_s);
    Label32 = label(u"Label32"_s, u"请输入您想要兑换的V币数量："_s, {x + 300, y + 3240, 2700, 360});
    Text1 = new QLineEdit(this);
    Text1->setObjectName(u"Text1"_s);
    Text1->setAccessibleName(u"兑换的V币数量"_s);
    Text1->setFont(DesignFont(9));
    SetTwipsGeometry(Text1, QRect(x + 3000, y + 3180, 900, 420));
    Label33 = label(u"Label33"_s, u"个"_s, {x + 3960, y + 3240, 300, 360});
    Command2 = new QPushButton(u"兑换"_s, this);
    Command2->setObjectName(u"Command2"_s);
    SetTwipsGeometry(Command2, QRect(x + 4380, y + 3150, 1200, 480));
    Command1 = new QPushButton(u"不可逆，确定？"_s, this);
    Command1->setObjectName(u"Command1"_s);
    SetTwipsGeometry(Command1, QRect(x + 4380, y + 3150, 1680, 480));
    for (QPushButton* b : {Command1, Command2}) {
        b->setFont(DesignFont(9, true));
        SkinButton(b);
    }
    connect(Command2, &QPushButton::clicked, this, &PointsCentre::AskToConfirm);
    connect(Command1, &QPushButton::clicked, this, &PointsCentre::ConfirmExchange);
    connect(Text1, &QLineEdit::returnPressed, this,
            [this] { (Command1->isVisible() ? Command1 : Command2)->click(); });
    closebutton1 = new PictureButton(root, u"close"_s, this);
    closebutton1->setObjectName(u"closebutton1"_s);
    closebutton1->setAccessibleName(u"关闭兑换"_s);
    SetTwipsGeometry(closebutton1,
                     QRect(ExchangeArea.right() + 1 - CloseWidth - 60, y + 60, CloseWidth, CloseHeight));
    connect(closebutton1, &PictureButton::clicked, this, &PointsCentre::HideExchange);

    for (QWidget* w : exchangeControls())
        w->hide();
    Command1->hide();
    jifenimage->hide();
    jifenclose->hide();

    resetHover();
    showBalances();
    loadingtip.setObjectName(u"loadingtip"_s);
    loadingtip.setParent(this);
    loadingtip.setInterval(TipIntervalMs);
    connect(&loadingtip, &QTimer::timeout, this, &PointsCentre::LoadingtipTick);
    LoadingtipTick();
    loadingtip.start();

    setFixedSize(TwipsToPixels(QRect(0, 0, Width, Height)).size());
    const QRect screen = client.platform().screen->screenTwips();
    MoveTwips(this,
              {screen.left() + (screen.width() - Width) / 2, screen.top() + (screen.height() - Height) / 2});
    KeepRoundedCorners(this, 15, 15);

    m_topic = std::make_unique<ChannelServer>(client.channel(), endpoint::PointsCentre());
    if (!m_topic->publish())
        qCWarning(lcPoints).noquote()
            << "the points centre's topic is not offered:" << m_topic->errorString();
}

PointsCentre::~PointsCentre() = default;

QLabel* PointsCentre::label(const QString& name, const QString& text, const QRect& twips, double points,
                            bool bold)
{
    auto* l = new QLabel(text, this);
    l->setObjectName(name);
    l->setFont(DesignFont(points, bold));
    l->setStyleSheet(ColourSheet(m_ink));
    SetTwipsGeometry(l, twips);
    return l;
}

void PointsCentre::setColour(QLabel* label, QColor colour)
{
    QString sheet = ColourSheet(colour);
    if (label == Label25)
        sheet += u" text-decoration: underline;"_s;
    label->setStyleSheet(sheet);
}

bool PointsCentre::offersTopic() const
{
    return m_topic && m_topic->isPublished();
}

void PointsCentre::SetBanner(QWidget* banner)
{
    huodongbanner = banner;
    if (!banner)
        return;
    banner->setParent(this);
    banner->setObjectName(u"huodongbanner"_s);
    SetTwipsGeometry(banner, QRect(5820, 780, 5040, 2400));
    banner->show();
    // The pictures and the panels lie over it.
    banner->stackUnder(jifenimage);
}

QString PointsCentre::Tip(int i)
{
    return QString::fromUtf16(Tips[i]);
}

qint64 PointsCentre::CheckValue(const QString& account, int weight1, int weight2)
{
    const auto part = [&account](int from, int count) {
        return qint64(NumericValue(account.mid(from, count)));
    };
    return part(0, 2) * weight1 + part(2, 3) * weight2;
}

QString PointsCentre::CompanionMessage(const QString& account, const InstallSettings::Companion& companion)
{
    return account + u'|' + QString::number(CheckValue(account, companion.weight1, companion.weight2)) +
           u'|' + QString::fromUtf16(CompanionLengthField) + companion.tag;
}

void PointsCentre::showBalances()
{
    Label2->setText(u"V币： "_s + m_client.CoinBalance);
    Label3->setText(u"积分： "_s + m_client.PointsBalance);
    for (QLabel* l : {Label2, Label3}) {
        QRect r = TwipsGeometry(l);
        r.setWidth(PixelsToTwips(l->sizeHint().width()));
        SetTwipsGeometry(l, r);
    }
    QRect link = TwipsGeometry(Label25);
    const QRect points = TwipsGeometry(Label3);
    link.moveLeft(points.left() + points.width() + 60);
    SetTwipsGeometry(Label25, link);
}

void PointsCentre::LoadingtipTick()
{
    Label4->setText(Tip(int(QRandomGenerator::global()->bounded(TipCount))));
}

QList<QWidget*> PointsCentre::exchangeControls() const
{
    return {bgimg1,  Label26, Label27, Label28,  Label29,  Label30,     Label31,
            Label32, Text1,   Label33, Command2, Command1, closebutton1};
}

void PointsCentre::OpenExchange()
{
    for (QWidget* w : exchangeControls())
        if (w != Command1)
            w->show();
    for (QWidget* w : exchangeControls())
        w->raise();
    showBanner(false);
    Label27->setText(u"你好， "_s + m_client.CurrentAccount);
    const QString points = m_client.PointsBalance;
    if (!points.isEmpty()) {
        Label28->setText(u"您当前拥有积分 "_s + points + u" 个"_s);
        Label30->setText(u"您总共可兑换V币 "_s +
                         QString::number(NumericValue(points) / PointsPerCoin, 'g', 15) + u" 个"_s);
    }
    Text1->setFocus();
}

void PointsCentre::HideExchange()
{
    for (QWidget* w : exchangeControls())
        w->hide();
    showBanner(!jifenimage->isVisible());
}

void PointsCentre::showBanner(bool shown)
{
    // A web page draws above its sibling widgets, so it steps aside for the panel and the rules.
    if (huodongbanner)
        huodongbanner->setVisible(shown);
}

void PointsCentre::AskToConfirm()
{
    Command2->hide();
    Command1->show();
    Command1->raise();
}

void PointsCentre::ConfirmExchange()
{
    const double n = NumericValue(Text1->text());
    if (n < 1 || n != std::floor(n) || n > MostCoins) {
        m_client.ShowToast(u"您必须输入一个大于等于1的整数！"_s);
        return;
    }
    const int coins = int(n);
    const QString account = m_client.CurrentAccount;
    // Judged by the stored points, so a stale balance here or a second computer can never take
    // the points below zero or lose one side of the exchange. A second confirmation while this
    // one waits starts nothing.
    m_action->ask(
        m_client.store(),
        [account, coins](DataStore& store) {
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
            m_client.CoinBalance = NumberText(after->coins);
            m_client.PointsBalance = NumberText(after->points);
            qCInfo(lcPoints) << "exchanged" << coins * PointsPerCoin << "points for" << coins << "coins";
            showBalances();
            HideExchange();
        });
}

void PointsCentre::ShowRules()
{
    HideExchange();
    jifenimage->show();
    jifenimage->raise();
    jifenclose->show();
    jifenclose->raise();
    showBanner(false);
}

void PointsCentre::HideRules()
{
    jifenimage->hide();
    jifenclose->hide();
    showBanner(!exchangeShown());
}

void PointsCentre::OpenCompanion(bool mall)
{
    const QStringView field = mall ? u"jifenzhuangtai" : u"huodongzhuangtai";
    const QString account = m_client.CurrentAccount;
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
    setColour(Label18, OutGreen);
    setColour(Label19, OutGreen);
    setColour(Label13, m_ink);
    for (PictureButton* b : {closebutton, closebutton1, jifenclose})
        b->showLook(PictureButton::Look::Normal);
}

bool PointsCentre::eventFilter(QObject* watched, QEvent* event)
{
    auto* label = qobject_cast<QLabel*>(watched);
    const bool outLink = watched == Label18 || watched == Label19;
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        if (static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton)
            break;
        if (watched == Label1) {
            DragWindow(this);
            return true;
        }
        if (outLink) {
            SetTwipsGeometry(label, TwipsGeometry(label).translated(20, 20));
            m_pressed = label;
            return true;
        }
        break;
    }
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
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
        if (!label->rect().contains(mouse->position().toPoint()))
            return outLink;
        if (outLink)
            OpenCompanion(watched == Label19);
        else if (watched == Label13)
            ShowRules();
        else if (watched == Label25)
            OpenExchange();
        else
            break;
        return true;
    }
    case QEvent::MouseButtonDblClick:
        if (outLink) {
            // Back to where it was designed, wherever presses left it.
            const QPoint home = watched == Label18 ? ActivitiesHome : MallHome;
            QRect r = TwipsGeometry(label);
            r.moveTopLeft(home);
            SetTwipsGeometry(label, r);
            m_pressed = nullptr;
            return true;
        }
        break;
    case QEvent::Enter:
    case QEvent::MouseMove:
        if (outLink || watched == Label13) {
            setColour(label, LinkHover);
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
    if (event->button() == Qt::LeftButton)
        DragWindow(this);
}

void PointsCentre::mouseMoveEvent(QMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton))
        resetHover();
    QWidget::mouseMoveEvent(event);
}

} // namespace vela
