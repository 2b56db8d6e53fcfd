#include "LoginPanel.h"

#include "AccountSettings.h"
#include "HotKeyMenu.h"
#include "SignIn.h"
#include "core/Client.h"
#include "datastore/Accounts.h"
#include "files/StateFiles.h"
#include "files/TokenFile.h"
#include "kit/SkinButton.h"
#include "net/Download.h"
#include "ui/DesignFont.h"
#include "ui/TwipsPlacement.h"
#include "values/Numbers.h"
#include "values/Twips.h"

#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QMovie>
#include <QRandomGenerator>
#include <QValidator>
#include <algorithm>
#include <array>
#include <functional>

using namespace Qt::StringLiterals;

namespace vela {

Q_LOGGING_CATEGORY(lcLogin, "vela.login", QtInfoMsg)

namespace {

QString picture(const Client& client, const QString& name)
{
    return QDir(client.installRoot()).filePath(u"res/pic/png/"_s + name);
}

// Digits only; text that is not (a paste, a drop) is refused and the user is told.
class DigitsOnly final : public QValidator
{
public:
    DigitsOnly(std::function<void()> refused, QObject* parent)
        : QValidator(parent), m_refused(std::move(refused))
    {
    }
    State validate(QString& input, int&) const override
    {
        for (QChar c : std::as_const(input))
            if (!c.isDigit() || c.unicode() > u'9') {
                m_refused();
                return Invalid;
            }
        return Acceptable;
    }

private:
    std::function<void()> m_refused;
};

void setShown(const QList<QWidget*>& widgets, bool shown)
{
    for (QWidget* w : widgets)
        w->setVisible(shown);
}

// In the order they lie over each other: the card at the bottom, the leaf on top.
constexpr std::array<TwipsPlace, 21> Layout{{
    {u"panelBackground", {0, 0, 7020, 4500}},
    {u"panelBanner", {60, 555, 6900, 1500}},
    {u"accountCaption", {1680, 2400, 780, 330}},
    {u"passwordCaption", {1680, 3000, 780, 330}},
    {u"repeatPasswordCaption", {1080, 3000, 1380, 330}},
    {u"nicknameCaption", {1680, 3000, 780, 330}},
    {u"toRegistrationLink", {5400, 2400, 1400, 330}},
    {u"toLoginLink", {5400, 2400, 1400, 330}},
    {u"autoSignInCaption", {2760, 3480, 900, 300}},
    {u"rememberPasswordCaption", {3960, 3480, 900, 300}},
    {u"messageLabel", {240, 3840, 3600, 600}},
    {u"accountBox", {2520, 2400, 2700, 360}},
    {u"passwordBox", {2520, 3000, 2700, 360}},
    {u"repeatPasswordBox", {2520, 3000, 2700, 360}},
    {u"nicknameBox", {2520, 3000, 2700, 360}},
    {u"signInButton", {3960, 3840, 1500, 450}},
    {u"registerButton", {3960, 3840, 1500, 450}},
    {u"hotKeyButton", {5425, 3840, 360, 450}},
    {u"autoSignInBox", {2520, 3530, 210, 210}},
    {u"rememberPasswordBox", {3720, 3530, 210, 210}},
    {u"leafAnimation", {-480, -480, 1800, 1800}},
}};

// The registration's boxes under one another, and its button's right under the hot-key button's.
constexpr std::array<TwipsPlace, 8> RegistrationLayout{{
    {u"passwordCaption", {1680, 2280, 780, 330}},
    {u"passwordBox", {2520, 2280, 2700, 360}},
    {u"repeatPasswordCaption", {1080, 2760, 1380, 330}},
    {u"repeatPasswordBox", {2520, 2760, 2700, 360}},
    {u"nicknameCaption", {1680, 3240, 780, 330}},
    {u"nicknameBox", {2520, 3240, 2700, 360}},
    {u"toLoginLink", {5400, 2280, 1400, 330}},
    {u"registerButton", {4285, 3840, 1500, 450}},
}};

// Moves a control an eighth of the way to a place; where it is now.
QPoint SlideTowards(QWidget* control, QPoint place)
{
    const QPoint at = TwipsGeometry(control).topLeft();
    const QPoint next(at.x() + (place.x() - at.x()) / 8, at.y() + (place.y() - at.y()) / 8);
    MoveTwips(control, next);
    return next;
}

} // namespace

LoginPanel::LoginPanel(Client& client, QWidget* screen) : QObject(screen), m_client(client), m_screen(screen)
{
    setObjectName(u"loginpanel"_s);
    buildCard();
    buildCaptions();
    buildBoxes();
    buildButtons();
    buildTimers();
    watchControls();
    setShown(registrationControls(), false);
    Place();
    RefreshCheckBoxes();
}

TwipsLayout LoginPanel::layout()
{
    return Layout;
}

TwipsLayout LoginPanel::registrationLayout()
{
    return RegistrationLayout;
}

void LoginPanel::buildCard()
{
    panelBackground = new QLabel(m_screen);
    panelBackground->setObjectName(u"panelBackground"_s);
    const QPixmap card(picture(m_client, u"loginbg.png"_s));
    panelBackground->setPixmap(card);
    panelBackground->setScaledContents(true);
    if (card.isNull())
        panelBackground->setStyleSheet(u"background: rgba(255, 255, 255, 230); border-radius: 12px;"_s);
    ResizeTwips(panelBackground,
                card.isNull() ? PlaceIn(Layout, u"panelBackground").size() : PixelsToTwips(card.size()));

    panelBanner = new QLabel(m_screen);
    panelBanner->setObjectName(u"panelBanner"_s);
    panelBanner->setScaledContents(true);
    const QPixmap banner(picture(m_client, u"loginbanner.png"_s));
    panelBanner->setPixmap(banner);
    ResizeTwips(panelBanner,
                banner.isNull() ? PlaceIn(Layout, u"panelBanner").size() : PixelsToTwips(banner.size()));

    leafAnimation = new QLabel(m_screen);
    leafAnimation->setObjectName(u"leafAnimation"_s);
    leafAnimation->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void LoginPanel::buildCaptions()
{
    accountCaption = label(u"accountCaption"_s, u"V号"_s);
    passwordCaption = label(u"passwordCaption"_s, u"密码"_s);
    repeatPasswordCaption = label(u"repeatPasswordCaption"_s, u"重复密码"_s);
    nicknameCaption = label(u"nicknameCaption"_s, u"昵称"_s);
    toRegistrationLink = label(u"toRegistrationLink"_s, u"没有账号？"_s);
    toLoginLink = label(u"toLoginLink"_s, u"已有账号？"_s);
    m_checkBoxes.emplace(m_screen);
    for (QLabel* caption : {m_checkBoxes->autoSignInCaption, m_checkBoxes->rememberPasswordCaption}) {
        styleLabel(caption);
        QFont f = caption->font();
        f.setPointSizeF(9);
        caption->setFont(f);
    }
    messageLabel = label(u"messageLabel"_s, QString());
    messageLabel->setWordWrap(true);
    // The registration's message keeps to two lines beside the button.
    messageLabel->setFont(DesignFont(9));
    for (QLabel* link : {toRegistrationLink, toLoginLink, m_checkBoxes->autoSignInCaption,
                         m_checkBoxes->rememberPasswordCaption})
        link->setCursor(Qt::PointingHandCursor);
    toRegistrationLink->setStyleSheet(u"color: #1f6fd1;"_s);
    toLoginLink->setStyleSheet(u"color: #1f6fd1;"_s);
    messageLabel->setStyleSheet(u"color: #1c7a3e;"_s);
}

void LoginPanel::buildBoxes()
{
    accountBox = box(u"accountBox"_s, u"V号"_s);
    passwordBox = box(u"passwordBox"_s, u"密码"_s);
    passwordBox->setEchoMode(QLineEdit::Password);
    repeatPasswordBox = box(u"repeatPasswordBox"_s, u"重复密码"_s);
    repeatPasswordBox->setEchoMode(QLineEdit::Password);
    nicknameBox = box(u"nicknameBox"_s, u"昵称"_s);
    // Pasted text obeys the same rule as typed text, and is refused with the same word.
    accountBox->setValidator(new DigitsOnly([this] { refuseInput(u"用户名只能为数字！"_s); }, this));
    passwordBox->setValidator(new DigitsOnly([this] { refuseInput(u"密码框只能输入数字！"_s); }, this));
    connect(accountBox, &QLineEdit::textChanged, this, &LoginPanel::onAccountChanged);
    connect(passwordBox, &QLineEdit::textChanged, this, &LoginPanel::onPasswordChanged);
    // A key the box took ends what was said of the one it refused.
    connect(accountBox, &QLineEdit::textEdited, this, &LoginPanel::clearRefusal);
    connect(passwordBox, &QLineEdit::textEdited, this, &LoginPanel::clearRefusal);
}

void LoginPanel::buildButtons()
{
    signInButton = new QPushButton(u"登录"_s, m_screen);
    signInButton->setObjectName(u"signInButton"_s);
    registerButton = new QPushButton(u"注册"_s, m_screen);
    registerButton->setObjectName(u"registerButton"_s);
    hotKeyButton = new QPushButton(u"▼"_s, m_screen);
    hotKeyButton->setObjectName(u"hotKeyButton"_s);
    hotKeyButton->setAccessibleName(u"登录热键"_s);
    connect(signInButton, &QPushButton::clicked, this, &LoginPanel::Login);
    connect(registerButton, &QPushButton::clicked, this, &LoginPanel::Register);
    connect(hotKeyButton, &QPushButton::clicked, this, [this] { ShowHotKeyMenu(m_client, hotKeyButton); });
    for (QPushButton* b : {signInButton, registerButton, hotKeyButton})
        SkinButton(b);
}

void LoginPanel::buildTimers()
{
    registrationSlide.setObjectName(u"registrationSlide"_s);
    loginSlide.setObjectName(u"loginSlide"_s);
    switchDelay.setObjectName(u"switchDelay"_s);
    countdownTimer.setObjectName(u"countdownTimer"_s);
    registrationSlide.setInterval(AnimationTickMs);
    loginSlide.setInterval(AnimationTickMs);
    switchDelay.setInterval(4000);
    countdownTimer.setInterval(1000);
    connect(&registrationSlide, &QTimer::timeout, this, &LoginPanel::onRegistrationSlideTick);
    connect(&loginSlide, &QTimer::timeout, this, &LoginPanel::onLoginSlideTick);
    connect(&switchDelay, &QTimer::timeout, this, &LoginPanel::onSwitchDelayTick);
    connect(&countdownTimer, &QTimer::timeout, this, &LoginPanel::onCountdownTick);
}

void LoginPanel::watchControls()
{
    QList<QLabel*> watched = m_checkBoxes->controls();
    watched << toRegistrationLink << toLoginLink;
    for (QLabel* l : std::as_const(watched)) {
        l->installEventFilter(this);
        l->setMouseTracking(true);
    }
    accountBox->installEventFilter(this);
    passwordBox->installEventFilter(this);
    m_screen->installEventFilter(this);
}

QLabel* LoginPanel::label(const QString& name, const QString& text)
{
    auto* l = new QLabel(text, m_screen);
    l->setObjectName(name);
    styleLabel(l);
    return l;
}

void LoginPanel::styleLabel(QLabel* label)
{
    label->setFont(DesignFont(10.5));
    label->setStyleSheet(u"color: #2b3a4a;"_s);
}

QLineEdit* LoginPanel::box(const QString& name, const QString& accessible)
{
    auto* e = new QLineEdit(m_screen);
    e->setObjectName(name);
    e->setAccessibleName(accessible);
    e->setStyleSheet(u"QLineEdit { border: 1px solid #9db4cc; border-radius: 3px; padding: 1px 4px; "
                     "background: white; color: #1d2733; } QLineEdit:focus { border-color: #3b86d8; }"_s);
    return e;
}

QList<QWidget*> LoginPanel::loginControls() const
{
    QList<QWidget*> controls{accountCaption, accountBox, signInButton, hotKeyButton, toRegistrationLink};
    for (QLabel* l : m_checkBoxes->controls())
        controls << l;
    return controls;
}

QList<QWidget*> LoginPanel::registrationControls() const
{
    return {toLoginLink,     registerButton,    repeatPasswordCaption,
            nicknameCaption, repeatPasswordBox, nicknameBox};
}

QWidget* LoginPanel::control(QStringView name) const
{
    return m_screen->findChild<QWidget*>(name.toString(), Qt::FindDirectChildrenOnly);
}

QPoint LoginPanel::cardTopLeft() const
{
    return TwipsGeometry(panelBackground).topLeft();
}

void LoginPanel::Place()
{
    // The card and the banner keep their pictures' sizes; the card lies in the middle of the screen.
    const QSize card = TwipsGeometry(panelBackground).size();
    const QSize banner = TwipsGeometry(panelBanner).size();
    const QRect screen = m_client.platform().screen->screenTwips();
    m_controls = PlaceControls(
        m_screen, Layout, {screen.width() / 2 - card.width() / 2, screen.height() / 2 - card.height() / 2});
    ResizeTwips(panelBackground, card);
    ResizeTwips(panelBanner, banner);
    // The card lies over the screen's background, everything else over the card.
    for (QWidget* w : std::as_const(m_controls))
        w->raise();
}

void LoginPanel::refuseInput(const QString& why)
{
    m_client.ShowToast(why);
    // Said beside the boxes too, where the user is looking, until the next key is taken.
    messageLabel->setStyleSheet(u"color: #c0392b;"_s);
    messageLabel->setText(why);
    messageLabel->show();
    m_refusalShown = true;
}

void LoginPanel::clearRefusal()
{
    if (!m_refusalShown)
        return;
    m_refusalShown = false;
    messageLabel->clear();
    messageLabel->setStyleSheet(u"color: #1c7a3e;"_s);
}

void LoginPanel::onPasswordChanged()
{
    // A password typed by hand is judged as typed: the one this computer remembered is gone.
    m_client.PasswordFromMemory = false;
}

void LoginPanel::onAccountChanged()
{
    m_client.PasswordFromMemory = false;
    // The settings shown belong to the account they were made for (or to whichever account is
    // typed next, when they were made with the box empty): another account starts without them.
    const QString account = accountBox->text();
    if (m_settingsAccount.isEmpty() || account == m_settingsAccount)
        return;
    m_settingsAccount.clear();
    if (m_client.RememberPasswordFlag == u"1"_s || m_client.AutoLoginFlag == u"1"_s) {
        m_client.RememberPasswordFlag = u"0"_s;
        m_client.AutoLoginFlag = u"0"_s;
        RefreshCheckBoxes();
    }
}

bool LoginPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && (watched == accountBox || watched == passwordBox))
        return filterKey(watched, static_cast<QKeyEvent*>(event));
    if (event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        if (const auto setting = m_checkBoxes->settingOf(watched)) {
            setting == AccountCheckBoxes::AutoLogin ? ClickAutoLogin() : ClickRememberPassword();
            return true;
        }
        if (watched == toRegistrationLink) {
            SwitchToRegistration();
            return true;
        }
        if (watched == toLoginLink) {
            SwitchToLogin();
            return true;
        }
    }
    if (event->type() == QEvent::Enter || event->type() == QEvent::MouseMove) {
        if (const auto setting = m_checkBoxes->settingOf(watched))
            RefreshCheckBoxes(setting);
        else if (watched == m_screen)
            RefreshCheckBoxes(AccountCheckBoxes::None);
    }
    return QObject::eventFilter(watched, event);
}

bool LoginPanel::filterKey(const QObject* box, const QKeyEvent* key)
{
    const int k = key->key();
    if (k == Qt::Key_Return || k == Qt::Key_Enter) {
        if (box == accountBox) {
            if (!accountBox->text().isEmpty())
                passwordBox->setFocus();
            return true;
        }
        const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
        const bool send = m_client.LoginHotKey == 1 ? mods == Qt::ControlModifier : true;
        if (send)
            (signInButton->isVisible() ? signInButton : registerButton)->click();
        return true;
    }
    const bool digit = k >= Qt::Key_0 && k <= Qt::Key_9 && !(key->modifiers() & Qt::ControlModifier);
    // Keys that type nothing (moving, deleting, focus) are left alone; anything that
    // would type something other than a digit is refused with a word to the user.
    const QString typed = key->text();
    const bool printable =
        !typed.isEmpty() && std::all_of(typed.cbegin(), typed.cend(), [](QChar c) { return c.isPrint(); });
    if (digit || !printable || (key->modifiers() & Qt::ControlModifier))
        return false;
    refuseInput(box == accountBox ? u"用户名只能为数字！"_s : u"密码框只能输入数字！"_s);
    return true;
}

void LoginPanel::RefreshCheckBoxes(AccountCheckBoxes::Setting hovered)
{
    m_checkBoxes->show(m_client, hovered);
}

void LoginPanel::ClickAutoLogin()
{
    m_settingsAccount = accountBox->text();
    m_checkBoxes->toggle(m_client, AccountCheckBoxes::AutoLogin);
}

void LoginPanel::ClickRememberPassword()
{
    m_settingsAccount = accountBox->text();
    m_checkBoxes->toggle(m_client, AccountCheckBoxes::RememberPassword);
}

void LoginPanel::PrefillFromState()
{
    const StateFiles& files = m_client.files();
    const bool remember = StateFiles::isOn(files.readOrCreate(statefile::RememberPassword));
    const bool automatic = StateFiles::isOn(files.readOrCreate(statefile::AutoLogin));
    if (!remember && !automatic) {
        emit prefilled();
        return;
    }
    const QString account = files.readOrCreate(statefile::LastAccount);
    // The saved settings are this account's.
    m_settingsAccount = account;
    accountBox->setText(account);
    // The password box holds a dummy as long as the account's password; its length is the
    // store's to tell.
    m_client.store().Ask(
        this,
        [account](DataStore& store) {
            return store.LookupField(u"user", u"username", account, u"pwdweishu");
        },
        [this, automatic](const DataStore::Answer<QString>& answer) {
            int length = 0;
            if (answer.ok())
                length = ToInt16Clamped(NumericValue(*answer.value));
            else
                m_client.ShowToast(answer.error->toText());
            QString dummy;
            for (int i = 0; i < length; ++i)
                dummy += QChar(u'0' + QRandomGenerator::global()->bounded(10));
            passwordBox->setText(dummy);
            // The box holds a stand-in: the sign-in proves itself with this computer's token.
            m_client.PasswordFromMemory = true;
            // Automatic sign-in implies remembering, and the boxes show both as they are kept.
            m_client.RememberPasswordFlag = u"1"_s;
            m_client.AutoLoginFlag = automatic ? u"1"_s : u"0"_s;
            RefreshCheckBoxes();
            if (automatic)
                signInButton->click();
            emit prefilled();
        });
}

void LoginPanel::Login()
{
    // A sign-in under way is not started twice.
    if (m_signingIn)
        return;
    signInButton->setText(u"登录中..."_s);
    signInButton->repaint();
    const QString account = accountBox->text();
    m_client.files().write(statefile::LastAccount, account);
    signInButton->setEnabled(false);
    hotKeyButton->setEnabled(false);
    m_client.setCurrentAccount(QString());
    m_signingIn = true;
    const bool fromMemory = m_client.PasswordFromMemory &&
                            (m_client.RememberPasswordFlag == u"1"_s || m_client.AutoLoginFlag == u"1"_s);
    const QString password = passwordBox->text();
    const QString root = m_client.installRoot();
    // The lookup and the password hash run on the store's worker; the window keeps painting.
    m_client.store().Ask(
        this,
        [root, account, password, fromMemory](DataStore& store) {
            return signin::Verify(store, root, account, password, fromMemory);
        },
        [this](const DataStore::Answer<QString>& answer) { finishLogin(answer.value, answer.error); });
}

void LoginPanel::finishLogin(const std::optional<QString>& stored, const std::optional<DataStoreError>& error)
{
    m_signingIn = false;
    if (error) {
        refuseLogin(error->toText());
        return;
    }
    if (!stored || stored->isEmpty()) {
        refuseLogin(u"V号或密码错误！"_s);
        return;
    }
    keepThisComputer(*stored);
    HidePanel();
    m_client.setCurrentAccount(*stored);
    emit signedIn();
}

void LoginPanel::refuseLogin(const QString& why)
{
    m_client.ShowToast(why);
    restoreSignInButton();
    passwordBox->clear();
    emit signInRefused();
}

void LoginPanel::keepThisComputer(const QString& account)
{
    // What the boxes show is what is kept: the settings are saved as shown, and this computer
    // keeps a token for the next start only when one of them is on (it goes to the worker before
    // anything of the session, so it is written first); otherwise nothing of any account stays.
    const bool remember = m_client.RememberPasswordFlag == u"1"_s || m_client.AutoLoginFlag == u"1"_s;
    m_client.files().write(statefile::RememberPassword,
                           m_client.RememberPasswordFlag == u"1"_s ? u"1"_s : u"0"_s);
    m_client.files().write(statefile::AutoLogin, m_client.AutoLoginFlag == u"1"_s ? u"1"_s : u"0"_s);
    const QString root = m_client.installRoot();
    QString forgotten;
    if (!remember) {
        forgotten = accounts::LoadToken(root).token;
        accounts::ForgetToken(root);
    }
    if (!remember && forgotten.isEmpty())
        return;
    m_client.store().Ask(
        this,
        [root, account, remember, forgotten](DataStore& store) {
            if (remember)
                signin::RememberThisComputer(store, root, account);
            else
                accounts::RevokeToken(store, forgotten);
        },
        [this](const DataStore::Answer<std::monostate>& answer) {
            if (answer.error)
                m_client.ShowToast(answer.error->toText());
        });
}

void LoginPanel::restoreSignInButton()
{
    signInButton->setEnabled(true);
    signInButton->setText(u"登录"_s);
    signInButton->repaint();
    hotKeyButton->setEnabled(true);
}

void LoginPanel::restoreRegisterButton()
{
    registerButton->setEnabled(true);
    registerButton->setText(u"注册"_s);
    registerButton->repaint();
}

void LoginPanel::Register()
{
    // A registration under way is not started twice.
    if (m_registering)
        return;
    registerButton->setText(u"注册中..."_s);
    registerButton->setEnabled(false);
    const QString password = passwordBox->text();
    if (password.size() > 10) {
        m_client.ShowToast(u"密码不可超过10位！"_s);
        restoreRegisterButton();
        return;
    }
    if (password.size() < 3) {
        m_client.ShowToast(u"密码最小为3位!"_s);
        restoreRegisterButton();
        return;
    }
    if (NumericValue(password) != NumericValue(repeatPasswordBox->text())) {
        m_client.ShowToast(u"两次输入的密码要一致！"_s);
        restoreRegisterButton();
        return;
    }
    m_registering = true;
    const QString nickname = nicknameBox->text();
    const QString site = m_client.settings().siteAddress(u"");
    // The password hash and the new rows are made on the store's worker.
    m_client.store().Ask(
        this,
        [password, nickname, site](DataStore& store) {
            return accounts::RegisterAccount(store, password, nickname, site);
        },
        [this](const DataStore::Answer<QString>& answer) {
            m_registering = false;
            if (answer.error) {
                m_client.ShowToast(answer.error->toText());
                restoreRegisterButton();
                return;
            }
            finishRegistration(*answer.value);
        });
}

void LoginPanel::finishRegistration(const QString& account)
{
    m_client.PrepareAccountFiles(account);
    countdownTimer.start();
    accountBox->setText(account);
    m_registered = account;
    clearRefusal();
    showRegistered();
    messageLabel->show();
    registerButton->setText(u"注册"_s);
    registerButton->repaint();
}

void LoginPanel::onCountdownTick()
{
    --countdown;
    if (countdown > 0) {
        showRegistered();
        return;
    }
    countdownTimer.stop();
    countdown = 5;
    SwitchToLogin();
    passwordBox->clear();
    messageLabel->clear();
}

void LoginPanel::showRegistered()
{
    // The seconds left, each second.
    messageLabel->setText(u"注册成功！您的V号为："_s + m_registered + u"， "_s + QString::number(countdown) +
                          u" 秒后自动切换到登录界面。"_s);
}

void LoginPanel::SwitchToRegistration()
{
    if (m_hidden)
        return;
    switchDelay.stop();
    // The newer switch wins whichever timer would have ticked first.
    loginSlide.stop();
    registrationSlide.start();
    passwordBox->clear();
    setShown({repeatPasswordBox, repeatPasswordCaption, nicknameCaption, nicknameBox}, true);
    switchDelay.start();
}

void LoginPanel::SwitchToLogin()
{
    if (m_hidden)
        return;
    switchDelay.stop();
    registrationSlide.stop();
    loginSlide.start();
    switchDelay.start();
}

void LoginPanel::onRegistrationSlideTick()
{
    loginSlide.stop();
    setShown(loginControls(), false);
    toLoginLink->show();
    registerButton->show();
    const QPoint card = cardTopLeft();
    for (const TwipsPlace& place : RegistrationLayout)
        SlideTowards(control(place.name), card + place.twips.topLeft());
    keepSwitchDelayRunning();
}

void LoginPanel::onLoginSlideTick()
{
    registrationSlide.stop();
    setShown(loginControls(), true);
    setShown(registrationControls(), false);
    repeatPasswordBox->clear();
    nicknameBox->clear();
    const QPoint card = cardTopLeft();
    // What only the registration shows goes back at once, hidden.
    for (QWidget* w : std::initializer_list<QWidget*>{nicknameBox, repeatPasswordBox, repeatPasswordCaption,
                                                      nicknameCaption})
        MoveTwips(w, card + PlaceIn(Layout, w->objectName()).topLeft());
    const QPoint captionPlace = card + PlaceIn(Layout, u"passwordCaption").topLeft();
    const int captionTop = SlideTowards(passwordCaption, captionPlace).y();
    // The box's step is measured from its caption's new top, so it settles about 90 twips above
    // the caption.
    QRect box = TwipsGeometry(passwordBox);
    box.moveTop(box.y() + (captionPlace.y() - captionTop) / 8);
    SetTwipsGeometry(passwordBox, box);
    keepSwitchDelayRunning();
}

void LoginPanel::keepSwitchDelayRunning()
{
    // Only started when it is not running: restarting it on every tick would keep the slide
    // going for ever instead of ending four seconds after the switch.
    if (!switchDelay.isActive())
        switchDelay.start();
}

void LoginPanel::onSwitchDelayTick()
{
    const bool registering = registrationSlide.isActive();
    const bool loggingIn = loginSlide.isActive();
    registrationSlide.stop();
    loginSlide.stop();
    switchDelay.stop();
    if (registering || loggingIn)
        qCDebug(lcLogin) << "panel settled in" << (registering ? "registration" : "login") << "mode";
}

void LoginPanel::ShowBanner(const QString& file)
{
    const QPixmap banner(file);
    if (banner.isNull())
        return;
    panelBanner->setPixmap(banner);
    QRect r = TwipsGeometry(panelBanner);
    r.setSize(QSize(PixelsToTwips(banner.width()), PixelsToTwips(banner.height())));
    SetTwipsGeometry(panelBanner, r);
}

void LoginPanel::StartLeaf()
{
    leafAnimation->show();
    leafAnimation->raise();
    const QString file = QDir(m_client.installRoot()).filePath(u"res/pic/png/loginleaf.gif"_s);
    auto play = [this, file] {
        if (!leafAnimation->isVisible() && m_hidden)
            return;
        auto* movie = new QMovie(file, QByteArray(), leafAnimation);
        if (!movie->isValid()) {
            delete movie;
            return;
        }
        if (QMovie* old = leafAnimation->movie())
            old->deleteLater();
        movie->setScaledSize(leafAnimation->size());
        leafAnimation->setMovie(movie);
        movie->start();
    };
    if (QFileInfo::exists(file)) {
        play();
        return;
    }
    // Fetched once in the background; the panel stays usable meanwhile.
    auto* downloads = new DownloadBatch(15000, this);
    connect(downloads, &DownloadBatch::downloadFinished, this, [downloads, play](int, bool ok) {
        if (ok)
            play();
        downloads->deleteLater();
    });
    downloads->add(QUrl(m_client.settings().siteAddress(u"/api/tamo/leaf.gif")), file);
}

void LoginPanel::StopLeaf()
{
    leafAnimation->hide();
    if (QMovie* movie = leafAnimation->movie()) {
        movie->stop();
        leafAnimation->setMovie(nullptr);
        movie->deleteLater();
    }
}

void LoginPanel::HidePanel()
{
    m_hidden = true;
    // Every animation of the panel ends with it: a switch under way would show its controls
    // again on its next tick.
    for (QTimer* timer : {&registrationSlide, &loginSlide, &switchDelay, &countdownTimer})
        timer->stop();
    countdown = 5;
    // The hot-key menu belongs to the panel and goes with it.
    RollUpHotKeyMenu();
    for (QWidget* w : std::as_const(m_controls))
        if (w != messageLabel)
            w->hide();
    // The registration's message has nothing more to count down.
    messageLabel->clear();
    StopLeaf();
    emit panelHidden();
}

void LoginPanel::TakeKeyboard()
{
    if (m_hidden)
        return;
    // Typing straight away goes to the box that wants it: the password when the account is known.
    QLineEdit* box = accountBox->text().isEmpty() ? accountBox : passwordBox;
    if (m_screen)
        m_screen->activateWindow();
    box->setFocus(Qt::OtherFocusReason);
}

void LoginPanel::RollUpHotKeyMenu()
{
    if (HotKeyMenu* menu = HotKeyMenu::openOver(hotKeyButton))
        menu->RollUp();
}

} // namespace vela
