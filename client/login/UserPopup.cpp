/*
 * The pop-up for the signed-in account, showing the avatar, account number, nickname, coin and
 * point balances, level, the two account check boxes and the switch-account and quit buttons. The
 * controls are built, placed from the twips table below, and shown through a RollDown set up with
 * closeWhenLeft. An event filter on the avatar, nickname box, edit button, points link and check
 * boxes handles hover highlights and clicks, and pointer moves over the bare background clear
 * those highlights. LoadAccount fills the nickname and level from the data store in the
 * background, and nickname edits are saved through a PendingAction when Enter is pressed or the
 * background is clicked.
 */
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
#include "values/Numbers.h"
#include "values/Twips.h"

#include <QDir>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QPainter>
#include <array>

using namespace Qt::StringLiterals;

namespace vela {

// Used only to log a saved nickname; by default it shows messages from info level up.
Q_LOGGING_CATEGORY(lcUserPopup, "vela.userpop", QtInfoMsg)

namespace {

// LinkHover colours the points-centre link while the pointer is over it; Editing colours the
// nickname text while the box can be typed in.
const QColor LinkHover(0, 178, 238);
const QColor Editing(0, 255, 0);

// The settings' boxes and captions lie inside their group.
constexpr std::array<TwipsPlace, 16> Layout{{
    {u"avatarHalo", {150, 210, 1080, 1140}},
    {u"avatar", {240, 300, 900, 900}},
    {u"accountLabel", {1320, 300, 2640, 360}},
    {u"nicknameBox", {1320, 690, 2220, 360}},
    {u"editNicknameButton", {3600, 750, 240, 240}},
    {u"coinsLabel", {1320, 1020, 1380, 300}},
    {u"pointsLabel", {2760, 1020, 1380, 300}},
    {u"levelLabel", {1320, 1380, 780, 300}},
    {u"pointsCentreLink", {2160, 1320, 1200, 330}},
    {u"settingsGroup", {240, 1860, 3720, 900}},
    {u"autoSignInBox", {300, 450, 210, 210}},
    {u"autoSignInCaption", {570, 405, 1200, 300}},
    {u"rememberPasswordBox", {1980, 450, 210, 210}},
    {u"rememberPasswordCaption", {2250, 405, 1200, 300}},
    {u"switchAccountButton", {240, 3060, 1740, 480}},
    {u"quitButton", {2220, 3060, 1740, 480}},
}};

// Where the points centre's link rests; it sinks from here while pressed.
QPoint LinkHome()
{
    // Read from the table entry, so with the layout above this is (2160, 1320) in twips; pressLink
    // compares the link's position with it to tell whether the link is sunk.
    return PlaceIn(Layout, u"pointsCentreLink").topLeft();
}

// The style selector names the widget's type, QLineEdit for line edits and QLabel for anything
// else, and the sheet also clears the background and border so only the colour changes.
void SetTextColour(QWidget* w, QColor c)
{
    const QString type = w->inherits("QLineEdit") ? u"QLineEdit"_s : u"QLabel"_s;
    w->setStyleSheet(u"%1 { color: %2; background: transparent; border: none; }"_s.arg(type, c.name()));
}

} // namespace

// Two sentences joined by 76 spaces; the switch-account button shows this text in its notice.
QString SwitchAccountText()
{
    return u"切换账号可以解除每次启动时的自动登录状态，方便您更换其他账号登录。"_s + QString(76, u' ') +
           u"切换账号需要关闭当前软件并自动重新打开Vela，在此期间请尽量不要操作电脑，直到Vela登录界面加载完毕。继续吗？"_s;
}

// Every control is built and given its object name before PlaceControls runs, because the layout
// table finds controls by those names.
UserPopup::UserPopup(Client& client)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), m_client(client)
{
    setObjectName(u"userpop"_s);
    KeepOnEveryWorkspace(this);
    setAccessibleName(u"用户信息"_s);
    // Runs the nickname saves for this pop-up, so a save already under way makes a new one start
    // nothing.
    m_saving = PendingAction::of(this);
    setMouseTracking(true);
    setFont(DesignFont(9));
    buildAvatar();
    buildAccount();
    buildSettings();
    buildButtons();
    PlaceControls(this, Layout);
    watchControls();
    RefreshCheckBoxes();

    // Made two thirds of the way down the middle of the screen; the shell puts it under the bar.
    const QRect screen = client.platform().screen->screenTwips();
    // Worked example: on a screen from (0, 0) that is 10800 twips high, the top is 7200 -
    // Shape.fullHeight, so the fully rolled-down shape ends two thirds of the way down; the left
    // edge centres Shape.width across the screen.
    m_rollDown = new RollDown(this, Shape,
                              {screen.left() + (screen.width() - Shape.width) / 2,
                               screen.top() + screen.height() * 2 / 3 - Shape.fullHeight});
    m_rollDown->closeWhenLeft(UntouchedMs, LeftMs);
}

TwipsLayout UserPopup::layout()
{
    return Layout;
}

void UserPopup::buildAvatar()
{
    // The halo is created first, so the avatar, created after it, is stacked above it. The halo
    // ignores the mouse so the avatar under it still receives Enter events, and it stays hidden
    // until the avatar is hovered.
    const QString root = m_client.installRoot();
    avatarHalo = new QLabel(this);
    avatarHalo->setObjectName(u"avatarHalo"_s);
    avatarHalo->setScaledContents(true);
    avatarHalo->setAttribute(Qt::WA_TransparentForMouseEvents);
    avatarHalo->setPixmap(InstalledPicture(root, u"userlogolight.png"_s));
    avatarHalo->hide();
    avatar = new QLabel(this);
    avatar->setObjectName(u"avatar"_s);
    avatar->setAccessibleName(u"头像"_s);
    avatar->setScaledContents(true);
    avatar->setPixmap(QPixmap(QDir(root).filePath(u"res/pic/jpg/userlogo_normal.jpg"_s)));
}

void UserPopup::buildAccount()
{
    accountLabel = label(u"accountLabel"_s, m_client.currentAccount());
    accountLabel->setFont(DesignFont(11, true));
    // Read-only until StartEditing; the box takes at most 50 characters.
    nicknameBox = new QLineEdit(this);
    nicknameBox->setObjectName(u"nicknameBox"_s);
    nicknameBox->setAccessibleName(u"昵称"_s);
    nicknameBox->setReadOnly(true);
    nicknameBox->setFrame(false);
    nicknameBox->setMaxLength(50);
    SetTextColour(nicknameBox, Qt::black);
    editNicknameButton = new QLabel(this);
    editNicknameButton->setObjectName(u"editNicknameButton"_s);
    editNicknameButton->setAccessibleName(u"修改昵称"_s);
    editNicknameButton->setToolTip(u"修改昵称"_s);
    editNicknameButton->setCursor(Qt::PointingHandCursor);
    editNicknameButton->setScaledContents(true);
    editNicknameButton->setPixmap(InstalledPicture(m_client.installRoot(), u"xiugai.png"_s));
    // When the pencil picture is missing or cannot be read, a pencil glyph stands in for it.
    if (editNicknameButton->pixmap().isNull())
        editNicknameButton->setText(u"✎"_s);
    // Shown only while the nickname box or the button itself is hovered.
    editNicknameButton->hide();

    // The balances are read only here, when the pop-up is built; LoadAccount does not refresh
    // them. The level keeps its 0 placeholder until LoadAccount's answer arrives.
    coinsLabel = label(u"coinsLabel"_s, u"V币： "_s + m_client.coinBalance());
    pointsLabel = label(u"pointsLabel"_s, u"积分： "_s + m_client.pointsBalance());
    levelLabel = label(u"levelLabel"_s, u"0 级"_s);
    pointsCentreLink = label(u"pointsCentreLink"_s, u"积分中心"_s);
    pointsCentreLink->setAccessibleName(u"积分中心"_s);
    pointsCentreLink->setCursor(Qt::PointingHandCursor);
    pointsCentreLink->setFont(DesignFont(9, true));
}

void UserPopup::buildSettings()
{
    settingsGroup = new QGroupBox(u"账号设置"_s, this);
    settingsGroup->setObjectName(u"settingsGroup"_s);
    settingsGroup->setFont(DesignFont(9));
    // Builds the check boxes and their captions inside the group, so they take their positions and
    // parent from it.
    m_checkBoxes.emplace(settingsGroup);
    for (QLabel* caption : {m_checkBoxes->autoSignInCaption, m_checkBoxes->rememberPasswordCaption})
        SetTextColour(caption, Qt::black);
    for (QLabel* l : m_checkBoxes->controls())
        l->setCursor(Qt::PointingHandCursor);
}

void UserPopup::buildButtons()
{
    switchAccountButton = new QPushButton(u"切换账号"_s, this);
    switchAccountButton->setObjectName(u"switchAccountButton"_s);
    quitButton = new QPushButton(u"退出"_s, this);
    quitButton->setObjectName(u"quitButton"_s);
    for (QPushButton* b : {switchAccountButton, quitButton})
        SkinButton(b);
    // The notice carries the RestartClient action, so the switch itself goes through the client's
    // notice.
    connect(switchAccountButton, &QPushButton::clicked, this,
            [this] { m_client.ShowNotice(u"提示"_s, 1, SwitchAccountText(), notice::RestartClient, true); });
    connect(quitButton, &QPushButton::clicked, this, [this] { m_client.QuitClient(this); });
}

void UserPopup::watchControls()
{
    connect(nicknameBox, &QLineEdit::returnPressed, this, &UserPopup::SaveByEnter);
    // Mouse tracking lets moves reach the filter without a button held; the check boxes' labels
    // are added so hovering them highlights their setting.
    QList<QWidget*> watched{pointsCentreLink, avatar, nicknameBox, editNicknameButton};
    for (QLabel* l : m_checkBoxes->controls())
        watched << l;
    for (QWidget* w : std::as_const(watched)) {
        w->setMouseTracking(true);
        w->installEventFilter(this);
    }
}

// With no parent given, the label becomes a child of the pop-up itself.
QLabel* UserPopup::label(const QString& name, const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent ? parent : this);
    l->setObjectName(name);
    SetTextColour(l, Qt::black);
    return l;
}

void UserPopup::LoadAccount()
{
    accountLabel->setText(m_client.currentAccount());
    if (m_client.currentAccount().isEmpty())
        return;
    // The nickname and level come from the store; the pop-up shows at once and fills them in.
    const QString account = m_client.currentAccount();
    // The account is copied into the job, so the lookup uses the account that was current when
    // LoadAccount ran. A failed lookup leaves the nickname and level as they were and shows the
    // error as a toast.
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
                nicknameBox->setText(answer.value->at(0));
                nicknameBox->setCursorPosition(0);
            }
            // The stored level goes through NumericValue and NumberText, so a stored "3" shows as
            // "3 级".
            levelLabel->setText(NumberText(NumericValue(answer.value->at(1))) + u" 级"_s);
        });
}

// Reached from pointer moves that land on the background rather than on a watched control, and
// clears every hover highlight.
void UserPopup::BackgroundHovered()
{
    // While the nickname is being typed the window stays, wherever the pointer goes.
    if (!editing())
        m_rollDown->pointerTimer.start();
    // The untouched delay is stopped because the pointer has now touched the window.
    m_rollDown->untouchedDelay.stop();
    avatarHalo->hide();
    editNicknameButton->hide();
    RefreshCheckBoxes(AccountCheckBoxes::None);
    SetTextColour(pointsCentreLink, Qt::black);
}

void UserPopup::StartEditing()
{
    editNicknameButton->hide();
    SetTextColour(nicknameBox, Editing);
    // This snapshot is what SaveByEnter and SaveByBackgroundClick compare the box against, so
    // unchanged text starts no store write.
    m_savedNickname = nicknameBox->text();
    nicknameBox->setReadOnly(false);
    nicknameBox->setFocus();
    // Stopping the pointer timer keeps the window open while the nickname is typed.
    m_rollDown->pointerTimer.stop();
}

void UserPopup::lockNickname()
{
    editNicknameButton->hide();
    nicknameBox->setReadOnly(true);
    SetTextColour(nicknameBox, Qt::black);
    m_rollDown->pointerTimer.start();
    // The locked text becomes the new baseline, so saving again needs a further change.
    m_savedNickname = nicknameBox->text();
}

void UserPopup::saveNickname()
{
    // Both ways find the account's row by its number; on a failure the box stays open with the
    // text as typed, so nothing the user wrote is lost. While a save is under way, another
    // starts nothing.
    const QString text = nicknameBox->text();
    const QString account = m_client.currentAccount();
    m_saving->ask(
        m_client.store(),
        [account, text](DataStore& store) {
            // If no row was changed, no row has this account number. Throwing turns that into a
            // failed answer, which takes the same toast path as any other store error.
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
            if (nicknameBox->text() == text)
                lockNickname();
        });
}

void UserPopup::SaveByEnter()
{
    // An unchanged nickname is not written; the save is also skipped while the edit button is
    // showing.
    if (editNicknameButton->isVisible() || nicknameBox->text() == m_savedNickname)
        return;
    saveNickname();
}

void UserPopup::SaveByBackgroundClick()
{
    if (nicknameBox->text() == m_savedNickname)
        return;
    saveNickname();
}

void UserPopup::RefreshCheckBoxes(AccountCheckBoxes::Setting hovered)
{
    m_checkBoxes->show(m_client, hovered);
}

void UserPopup::ClickAutoLogin()
{
    m_checkBoxes->toggle(m_client, AccountCheckBoxes::AutoLogin);
}

void UserPopup::ClickRememberPassword()
{
    m_checkBoxes->toggle(m_client, AccountCheckBoxes::RememberPassword);
}

bool UserPopup::eventFilter(QObject* watched, QEvent* event)
{
    const auto type = event->type();
    // An Enter event is handed on after the highlight, while a MouseMove is consumed.
    if (type == QEvent::Enter || type == QEvent::MouseMove) {
        hoverControl(watched);
        // Not passed on: the window would take it for its background.
        return type == QEvent::MouseMove;
    }
    // Events other than mouse-button events get the default handling.
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick &&
        type != QEvent::MouseButtonRelease)
        return QWidget::eventFilter(watched, event);
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton)
        return QWidget::eventFilter(watched, event);
    // Returning false lets the line edit receive its own clicks for the cursor and selection.
    if (watched == nicknameBox) {
        // Typing keeps the window; a click in a locked box lets it close again.
        if (type == QEvent::MouseButtonPress)
            m_rollDown->pointerTimer.stop();
        else if (type == QEvent::MouseButtonRelease && nicknameBox->isReadOnly())
            m_rollDown->pointerTimer.start();
        return false;
    }
    // The link reacts to press, double-click and release, other controls only to a press, and
    // every left-button event on them stops here.
    if (watched == pointsCentreLink)
        pressLink(type, mouse);
    else if (type == QEvent::MouseButtonPress)
        pressControl(watched);
    return true;
}

void UserPopup::hoverControl(const QObject* watched)
{
    // A check box or its caption highlights its own setting; otherwise the hovered control decides
    // which highlight shows.
    if (const auto setting = m_checkBoxes->settingOf(watched))
        RefreshCheckBoxes(setting);
    else if (watched == pointsCentreLink)
        SetTextColour(pointsCentreLink, LinkHover);
    else if (watched == avatar)
        avatarHalo->show();
    else if (watched == nicknameBox || watched == editNicknameButton)
        editNicknameButton->show();
}

void UserPopup::pressControl(const QObject* watched)
{
    if (const auto setting = m_checkBoxes->settingOf(watched))
        setting == AccountCheckBoxes::AutoLogin ? ClickAutoLogin() : ClickRememberPassword();
    else if (watched == editNicknameButton)
        StartEditing();
}

void UserPopup::pressLink(QEvent::Type type, const QMouseEvent* mouse)
{
    // Worked example: with the link resting at (2160, 1320), a press sinks it to (2180, 1340) and
    // the release lifts it back. The release that follows a double-click finds the link already at
    // home, so that release neither moves it nor emits again.
    const QPoint at = TwipsGeometry(pointsCentreLink).topLeft();
    if (type == QEvent::MouseButtonPress) {
        MoveTwips(pointsCentreLink, at + QPoint(20, 20));
    } else if (type == QEvent::MouseButtonDblClick) {
        MoveTwips(pointsCentreLink, LinkHome());
        emit pointsCentreRequested();
    } else if (at != LinkHome()) {
        MoveTwips(pointsCentreLink, at - QPoint(20, 20));
        // Released over the link: a click.
        if (pointsCentreLink->rect().contains(mouse->position().toPoint()))
            emit pointsCentreRequested();
    }
}

void UserPopup::mouseMoveEvent(QMouseEvent* event)
{
    // Moves over watched controls are consumed by the filter, so only moves over the bare
    // background reset the highlights here.
    BackgroundHovered();
    QWidget::mouseMoveEvent(event);
}

void UserPopup::mousePressEvent(QMouseEvent* event)
{
    // A left click on the background saves a changed nickname before the default handling.
    if (event->button() == Qt::LeftButton)
        SaveByBackgroundClick();
    QWidget::mousePressEvent(event);
}

void UserPopup::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The background runs as a vertical gradient, from white at the top to a pale blue-grey at the
    // bottom.
    QLinearGradient ground(0, 0, 0, height());
    ground.setColorAt(0, Qt::white);
    ground.setColorAt(1, QColor(238, 244, 249));
    p.fillRect(rect(), ground);
    p.setPen(QColor(0xc9, 0xd4, 0xe2));
    p.setBrush(Qt::NoBrush);
    // Follows the rounded outline the window is cut to.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), RollDown::CornerSize / 2.0,
                      RollDown::CornerSize / 2.0);
}

} // namespace vela
