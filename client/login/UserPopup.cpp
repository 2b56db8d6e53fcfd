#include "UserPopup.h"

#include "AccountSettings.h"
#include "core/Client.h"
#include "core/PendingAction.h"
#include "kit/SkinButton.h"
#include "platform/Platform.h"
#include "ui/DesignFont.h"
#include "ui/DesktopLayer.h"
#include "ui/Picture.h"
#include "ui/TwipsPlacement.h"
#include "ui/WindowFader.h"
#include "ui/WindowShape.h"
#include "values/Numbers.h"
#include "values/Twips.h"

#include <QCursor>
#include <QDir>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace vela {

Q_LOGGING_CATEGORY(lcUserPopup, "vela.userpop", QtInfoMsg)

namespace {

constexpr int CreatedAlpha = 222;
constexpr int CornerSize = 15;
const QColor LinkHover(0, 178, 238);
const QColor Editing(0, 255, 0);

void SetTextColour(QWidget* w, QColor c)
{
    const QString type = w->inherits("QLineEdit") ? u"QLineEdit"_s : u"QLabel"_s;
    w->setStyleSheet(u"%1 { color: %2; background: transparent; border: none; }"_s.arg(type, c.name()));
}

} // namespace

QString SwitchAccountText()
{
    return u"切换账号可以解除每次启动时的自动登录状态，方便您更换其他账号登录。"_s + QString(76, u' ') +
           u"切换账号需要关闭当前软件并自动重新打开Vela，在此期间请尽量不要操作电脑，直到Vela登录界面加载完毕。继续吗？"_s;
}

UserPopup::UserPopup(Client& client)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), m_client(client)
{
    setObjectName(u"userpop"_s);
    KeepOnEveryWorkspace(this);
    setAccessibleName(u"用户信息"_s);
    setAttribute(Qt::WA_DeleteOnClose);
    m_saving = PendingAction::of(this);
    setMouseTracking(true);
    setFont(DesignFont(9));
    const QString root = client.installRoot();

    userlogolight = new QLabel(this);
    userlogolight->setObjectName(u"userlogolight"_s);
    userlogolight->setScaledContents(true);
    userlogolight->setAttribute(Qt::WA_TransparentForMouseEvents);
    userlogolight->setPixmap(InstalledPicture(root, u"userlogolight.png"_s));
    SetTwipsGeometry(userlogolight, QRect(150, 210, 1080, 1140));
    userlogolight->hide();
    userlogo = new QLabel(this);
    userlogo->setObjectName(u"userlogo"_s);
    userlogo->setAccessibleName(u"头像"_s);
    userlogo->setScaledContents(true);
    userlogo->setPixmap(QPixmap(QDir(root).filePath(u"res/pic/jpg/userlogo_normal.jpg"_s)));
    SetTwipsGeometry(userlogo, QRect(240, 300, 900, 900));

    usernamelabel = label(u"usernamelabel"_s, client.CurrentAccount, {1320, 300, 2640, 360});
    usernamelabel->setFont(DesignFont(11, true));
    usernickname = new QLineEdit(this);
    usernickname->setObjectName(u"usernickname"_s);
    usernickname->setAccessibleName(u"昵称"_s);
    usernickname->setReadOnly(true);
    usernickname->setFrame(false);
    usernickname->setMaxLength(50);
    SetTextColour(usernickname, Qt::black);
    SetTwipsGeometry(usernickname, QRect(1320, 690, 2220, 360));
    xiugai = new QLabel(this);
    xiugai->setObjectName(u"xiugai"_s);
    xiugai->setAccessibleName(u"修改昵称"_s);
    xiugai->setToolTip(u"修改昵称"_s);
    xiugai->setCursor(Qt::PointingHandCursor);
    xiugai->setScaledContents(true);
    xiugai->setPixmap(InstalledPicture(root, u"xiugai.png"_s));
    if (xiugai->pixmap().isNull())
        xiugai->setText(u"✎"_s);
    SetTwipsGeometry(xiugai, QRect(3600, 750, 240, 240));
    xiugai->hide();

    Label1 = label(u"Label1"_s, u"V币： "_s + client.CoinBalance, {1320, 1020, 1380, 300});
    Label2 = label(u"Label2"_s, u"积分： "_s + client.PointsBalance, {2760, 1020, 1380, 300});
    Label5 = label(u"Label5"_s, u"0 级"_s, {1320, 1380, 780, 300});
    Label3 = label(u"Label3"_s, u"积分中心"_s, {Label3Home.x(), Label3Home.y(), 1200, 330});
    Label3->setAccessibleName(u"积分中心"_s);
    Label3->setCursor(Qt::PointingHandCursor);
    Label3->setFont(DesignFont(9, true));

    Frame1 = new QGroupBox(u"账号设置"_s, this);
    Frame1->setObjectName(u"Frame1"_s);
    Frame1->setFont(DesignFont(9));
    SetTwipsGeometry(Frame1, QRect(240, 1860, 3720, 900));
    zidongdenglu = new QLabel(Frame1);
    zidongdenglu->setObjectName(u"zidongdenglu"_s);
    zidongdenglu->setAccessibleName(u"自动登录"_s);
    jizhumima = new QLabel(Frame1);
    jizhumima->setObjectName(u"jizhumima"_s);
    jizhumima->setAccessibleName(u"记住密码"_s);
    for (QLabel* box : {zidongdenglu, jizhumima})
        box->setScaledContents(true);
    SetTwipsGeometry(zidongdenglu, QRect(300, 450, 210, 210));
    SetTwipsGeometry(jizhumima, QRect(1980, 450, 210, 210));
    Label7 = label(u"Label7"_s, u"自动登录"_s, {570, 405, 1200, 300}, Frame1);
    Label8 = label(u"Label8"_s, u"记住密码"_s, {2250, 405, 1200, 300}, Frame1);

    qiehuan = new QPushButton(u"切换账号"_s, this);
    qiehuan->setObjectName(u"qiehuan"_s);
    SetTwipsGeometry(qiehuan, QRect(240, 3060, 1740, 480));
    tuichu = new QPushButton(u"退出"_s, this);
    tuichu->setObjectName(u"tuichu"_s);
    SetTwipsGeometry(tuichu, QRect(2220, 3060, 1740, 480));
    for (QPushButton* b : {qiehuan, tuichu})
        SkinButton(b);
    connect(qiehuan, &QPushButton::clicked, this,
            [this] { m_client.ShowNotice(u"提示"_s, 1, SwitchAccountText(), notice::RestartClient, true); });
    connect(tuichu, &QPushButton::clicked, this, [this] { m_client.QuitClient(this); });
    connect(usernickname, &QLineEdit::returnPressed, this, &UserPopup::SaveByEnter);

    for (QWidget* w : std::initializer_list<QWidget*>{zidongdenglu, jizhumima, Label7, Label8, Label3,
                                                      userlogo, usernickname, xiugai}) {
        w->setMouseTracking(true);
        w->installEventFilter(this);
    }
    for (QLabel* l : {zidongdenglu, jizhumima, Label7, Label8})
        l->setCursor(Qt::PointingHandCursor);
    RefreshCheckBoxes();

    // Made with its design opacity, then faded in from nothing.
    SetWindowAlpha(this, CreatedAlpha);
    WindowFader::attach(this);
    KeepRoundedCorners(this, CornerSize, CornerSize);

    const QRect screen = client.platform().screen->screenTwips();
    m_twips = QRect(screen.left() + (screen.width() - Width) / 2,
                    screen.top() + screen.height() * 2 / 3 - FullHeight, Width, StartHeight);
    setHeightTwips(StartHeight);

    showtimer.setObjectName(u"showtimer"_s);
    hidetimer.setObjectName(u"hidetimer"_s);
    shubiao.setObjectName(u"shubiao"_s);
    yanshi.setObjectName(u"yanshi"_s);
    chaoshi.setObjectName(u"chaoshi"_s);
    for (QTimer* t : {&showtimer, &hidetimer, &shubiao, &yanshi, &chaoshi}) {
        t->setParent(this);
        t->setInterval(AnimationTickMs);
    }
    yanshi.setInterval(LeftMs);
    chaoshi.setInterval(UntouchedMs);
    connect(&showtimer, &QTimer::timeout, this, &UserPopup::ShowtimerTick);
    connect(&hidetimer, &QTimer::timeout, this, &UserPopup::HidetimerTick);
    connect(&shubiao, &QTimer::timeout, this, &UserPopup::ShubiaoTick);
    connect(&yanshi, &QTimer::timeout, this, &UserPopup::YanshiTick);
    connect(&chaoshi, &QTimer::timeout, this, &UserPopup::ChaoshiTick);
    showtimer.start();
    chaoshi.start();
}

QLabel* UserPopup::label(const QString& name, const QString& text, const QRect& twips, QWidget* parent)
{
    auto* l = new QLabel(text, parent ? parent : this);
    l->setObjectName(name);
    SetTextColour(l, Qt::black);
    SetTwipsGeometry(l, twips);
    return l;
}

void UserPopup::LoadAccount()
{
    usernamelabel->setText(m_client.CurrentAccount);
    if (m_client.CurrentAccount.isEmpty())
        return;
    // The nickname and level come from the store; the pop-up shows at once and fills them in.
    const QString account = m_client.CurrentAccount;
    m_client.store().Ask(
        this,
        [account](DataStore& store) {
            return store.LookupFields(u"user", u"username", account, {u"usernickname"_s, u"userlevel"_s});
        },
        [this](const DataStore::Answer<QStringList>& answer) {
            if (!answer.ok()) {
                m_client.ShowToast(answer.error->toText());
                return;
            }
            // Typing has begun meanwhile: what the user types wins.
            if (!editing()) {
                usernickname->setText(answer.value->at(0));
                usernickname->setCursorPosition(0);
            }
            Label5->setText(NumberText(NumericValue(answer.value->at(1))) + u" 级"_s);
        });
}

void UserPopup::MoveTo(QPoint topLeftTwips)
{
    m_twips.moveTopLeft(topLeftTwips);
    setHeightTwips(m_twips.height());
}

void UserPopup::setHeightTwips(int height)
{
    m_twips.setHeight(height);
    QRect px = TwipsToPixels(m_twips);
    px.setHeight(std::max(1, px.height()));
    setGeometry(px);
}

void UserPopup::ShowtimerTick()
{
    if (m_rollingUp) {
        showtimer.stop();
        return;
    }
    int height = m_twips.height();
    height += (FullHeight - height) / 5;
    if (height >= SnapHeight) {
        height = FullHeight;
        showtimer.stop();
    }
    setHeightTwips(height);
}

void UserPopup::HidetimerTick()
{
    int height = m_twips.height();
    height -= height / 5;
    setHeightTwips(height);
    if (height <= HiddenHeight) {
        hidetimer.stop();
        hide();
    }
}

void UserPopup::RollUp()
{
    if (m_rollingUp)
        return;
    m_rollingUp = true;
    showtimer.stop();
    shubiao.stop();
    yanshi.stop();
    chaoshi.stop();
    hidetimer.start();
    close(); // refused until the fade-out has run, which it starts
}

void UserPopup::ChaoshiTick()
{
    RollUp();
}

void UserPopup::YanshiTick()
{
    RollUp();
}

void UserPopup::ShubiaoTick()
{
    TrackPointer(QCursor::pos());
}

void UserPopup::TrackPointer(QPoint globalPixels)
{
    if (m_rollingUp)
        return;
    if (!frameGeometry().contains(globalPixels)) {
        // The 500 ms count from when the pointer left, not from the latest tick.
        if (!yanshi.isActive())
            yanshi.start();
        return;
    }
    chaoshi.stop();
    yanshi.stop();
    yanshi.setInterval(m_leftMs);
}

void UserPopup::setCloseDelays(int untouchedMs, int leftMs)
{
    m_leftMs = leftMs;
    yanshi.setInterval(leftMs);
    chaoshi.setInterval(untouchedMs); // a running count starts again with the new length
}

void UserPopup::BackgroundHovered()
{
    // While the nickname is being typed the window stays, wherever the pointer goes.
    if (!editing())
        shubiao.start();
    chaoshi.stop();
    userlogolight->hide();
    xiugai->hide();
    RefreshCheckBoxes(0);
    SetTextColour(Label3, Qt::black);
}

void UserPopup::StartEditing()
{
    xiugai->hide();
    SetTextColour(usernickname, Editing);
    m_savedNickname = usernickname->text();
    usernickname->setReadOnly(false);
    usernickname->setFocus();
    shubiao.stop();
}

void UserPopup::lockNickname()
{
    xiugai->hide();
    usernickname->setReadOnly(true);
    SetTextColour(usernickname, Qt::black);
    shubiao.start();
    m_savedNickname = usernickname->text();
}

void UserPopup::saveNickname()
{
    // Both ways find the account's row by its number; on a failure the box stays open with the
    // text as typed, so nothing the user wrote is lost. While a save is under way, another
    // starts nothing.
    const QString text = usernickname->text();
    const QString account = m_client.CurrentAccount;
    m_saving->ask(
        m_client.store(),
        [account, text](DataStore& store) {
            if (store.UpdateFields(u"user", u"username", account, {{u"usernickname"_s, text}}) == 0)
                throw DataStoreError(DataStoreError::NoCurrentRow,
                                     u"找不到记录：[user] 中 username 为 '%1' 的行不存在"_s.arg(account));
        },
        [this, text](const DataStore::Answer<std::monostate>& answer) {
            if (!answer.ok()) {
                m_client.ShowToast(u"昵称没有保存："_s + answer.error->toText());
                return;
            }
            qCInfo(lcUserPopup) << "nickname saved";
            // Only what was saved is locked in; text typed since stays open for the next save.
            if (usernickname->text() == text)
                lockNickname();
        });
}

void UserPopup::SaveByEnter()
{
    if (xiugai->isVisible() || usernickname->text() == m_savedNickname)
        return;
    saveNickname();
}

void UserPopup::SaveByBackgroundClick()
{
    if (usernickname->text() == m_savedNickname)
        return;
    saveNickname();
}

void UserPopup::RefreshCheckBoxes(int hovered)
{
    ShowCheckBoxes(m_client, zidongdenglu, jizhumima, hovered);
}

void UserPopup::ClickAutoLogin()
{
    ToggleAutoLogin(m_client);
    RefreshCheckBoxes(1);
}

void UserPopup::ClickRememberPassword()
{
    ToggleRememberPassword(m_client);
    RefreshCheckBoxes(2);
}

bool UserPopup::eventFilter(QObject* watched, QEvent* event)
{
    const auto type = event->type();
    if (type == QEvent::Enter || type == QEvent::MouseMove) {
        if (watched == zidongdenglu || watched == Label7)
            RefreshCheckBoxes(1);
        else if (watched == jizhumima || watched == Label8)
            RefreshCheckBoxes(2);
        else if (watched == Label3)
            SetTextColour(Label3, LinkHover);
        else if (watched == userlogo)
            userlogolight->show();
        else if (watched == usernickname || watched == xiugai)
            xiugai->show();
        // Not passed on: the window would take it for its background.
        return type == QEvent::MouseMove;
    }
    if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick ||
        type == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton)
            return QWidget::eventFilter(watched, event);
        if (watched == usernickname) {
            // Typing keeps the window; a click in a locked box lets it close again.
            if (type == QEvent::MouseButtonPress)
                shubiao.stop();
            else if (type == QEvent::MouseButtonRelease && usernickname->isReadOnly())
                shubiao.start();
            return false;
        }
        if (type == QEvent::MouseButtonPress) {
            if (watched == zidongdenglu || watched == Label7)
                ClickAutoLogin();
            else if (watched == jizhumima || watched == Label8)
                ClickRememberPassword();
            else if (watched == xiugai)
                StartEditing();
            else if (watched == Label3)
                MoveTwips(Label3, TwipsGeometry(Label3).topLeft() + QPoint(20, 20));
            return true;
        }
        if (watched == Label3) {
            if (type == QEvent::MouseButtonDblClick) {
                MoveTwips(Label3, Label3Home);
                emit pointsCentreRequested();
            } else if (TwipsGeometry(Label3).topLeft() != Label3Home) {
                MoveTwips(Label3, TwipsGeometry(Label3).topLeft() - QPoint(20, 20));
                if (Label3->rect().contains(mouse->position().toPoint()))
                    emit pointsCentreRequested();
            }
            return true;
        }
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void UserPopup::mouseMoveEvent(QMouseEvent* event)
{
    BackgroundHovered();
    QWidget::mouseMoveEvent(event);
}

void UserPopup::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        SaveByBackgroundClick();
    QWidget::mousePressEvent(event);
}

void UserPopup::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient ground(0, 0, 0, height());
    ground.setColorAt(0, Qt::white);
    ground.setColorAt(1, QColor(238, 244, 249));
    p.fillRect(rect(), ground);
    p.setPen(QColor(0xc9, 0xd4, 0xe2));
    p.setBrush(Qt::NoBrush);
    // Follows the rounded outline the window is cut to.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), CornerSize / 2.0, CornerSize / 2.0);
}

} // namespace vela
