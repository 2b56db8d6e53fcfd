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

void setShown(std::initializer_list<QWidget*> widgets, bool shown)
{
    for (QWidget* w : widgets)
        w->setVisible(shown);
}

} // namespace

LoginPanel::LoginPanel(Client& client, QWidget* screen) : QObject(screen), m_client(client), m_screen(screen)
{
    setObjectName(u"loginpanel"_s);
    loginbgimg = new QLabel(screen);
    loginbgimg->setObjectName(u"loginbgimg"_s);
    const QPixmap bg(picture(client, u"loginbg.png"_s));
    loginbgimg->setPixmap(bg);
    loginbgimg->setScaledContents(true);
    if (bg.isNull())
        loginbgimg->setStyleSheet(u"background: rgba(255, 255, 255, 230); border-radius: 12px;"_s);
    SetTwipsGeometry(loginbgimg, QRect(0, 0, bg.isNull() ? 7020 : PixelsToTwips(bg.width()),
                                       bg.isNull() ? 4500 : PixelsToTwips(bg.height())));

    loginbanner = new QLabel(screen);
    loginbanner->setObjectName(u"loginbanner"_s);
    loginbanner->setScaledContents(true);
    const QPixmap banner(picture(client, u"loginbanner.png"_s));
    loginbanner->setPixmap(banner);
    SetTwipsGeometry(loginbanner, QRect(0, 0, banner.isNull() ? 6900 : PixelsToTwips(banner.width()),
                                        banner.isNull() ? 1500 : PixelsToTwips(banner.height())));
    loginleaf = new QLabel(screen);
    loginleaf->setObjectName(u"loginleaf"_s);
    loginleaf->setAttribute(Qt::WA_TransparentForMouseEvents);
    SetTwipsGeometry(loginleaf, QRect(0, 0, 1800, 1800));

    Label3 = label(u"Label3"_s, u"V号"_s);
    Label4 = label(u"Label4"_s, u"密码"_s);
    Label9 = label(u"Label9"_s, u"重复密码"_s);
    Label10 = label(u"Label10"_s, u"昵称"_s);
    Label5 = label(u"Label5"_s, u"没有账号？"_s);
    Label2 = label(u"Label2"_s, u"已有账号？"_s);
    Label7 = label(u"Label7"_s, u"自动登录"_s);
    Label8 = label(u"Label8"_s, u"记住密码"_s);
    Label6 = label(u"Label6"_s, QString());
    Label6->setWordWrap(true);
    // The registration's message keeps to two lines beside the button.
    Label6->setFont(DesignFont(9));
    for (QLabel* caption : {Label7, Label8}) {
        QFont f = caption->font();
        f.setPointSizeF(9);
        caption->setFont(f);
    }
    for (QLabel* link : {Label5, Label2, Label7, Label8})
        link->setCursor(Qt::PointingHandCursor);
    Label5->setStyleSheet(u"color: #1f6fd1;"_s);
    Label2->setStyleSheet(u"color: #1f6fd1;"_s);
    Label6->setStyleSheet(u"color: #1c7a3e;"_s);

    loginuser = box(u"loginuser"_s, u"V号"_s);
    loginpassword = box(u"loginpassword"_s, u"密码"_s);
    loginpassword->setEchoMode(QLineEdit::Password);
    chongfupassword = box(u"chongfupassword"_s, u"重复密码"_s);
    chongfupassword->setEchoMode(QLineEdit::Password);
    nicknametext = box(u"nicknametext"_s, u"昵称"_s);
    // Pasted text obeys the same rule as typed text, and is refused with the same word.
    loginuser->setValidator(new DigitsOnly([this] { refuseInput(u"用户名只能为数字！"_s); }, this));
    loginpassword->setValidator(new DigitsOnly([this] { refuseInput(u"密码框只能输入数字！"_s); }, this));
    connect(loginuser, &QLineEdit::textChanged, this, &LoginPanel::onAccountChanged);
    connect(loginpassword, &QLineEdit::textChanged, this, &LoginPanel::onPasswordChanged);
    // A key the box took ends what was said of the one it refused.
    connect(loginuser, &QLineEdit::textEdited, this, &LoginPanel::clearRefusal);
    connect(loginpassword, &QLineEdit::textEdited, this, &LoginPanel::clearRefusal);

    loginbutton = new QPushButton(u"登录"_s, screen);
    loginbutton->setObjectName(u"loginbutton"_s);
    regbutton = new QPushButton(u"注册"_s, screen);
    regbutton->setObjectName(u"regbutton"_s);
    xiala = new QPushButton(u"▼"_s, screen);
    xiala->setObjectName(u"xiala"_s);
    xiala->setAccessibleName(u"登录热键"_s);
    connect(loginbutton, &QPushButton::clicked, this, &LoginPanel::Login);
    connect(regbutton, &QPushButton::clicked, this, &LoginPanel::Register);
    connect(xiala, &QPushButton::clicked, this, [this] { ShowHotKeyMenu(m_client, xiala); });

    zidongdenglu = new QLabel(screen);
    zidongdenglu->setObjectName(u"zidongdenglu"_s);
    zidongdenglu->setAccessibleName(u"自动登录"_s);
    jizhumima = new QLabel(screen);
    jizhumima->setObjectName(u"jizhumima"_s);
    jizhumima->setAccessibleName(u"记住密码"_s);
    for (QLabel* l : {zidongdenglu, jizhumima, Label7, Label8, Label5, Label2}) {
        l->installEventFilter(this);
        l->setMouseTracking(true);
    }
    for (QLabel* l : {zidongdenglu, jizhumima})
        l->setScaledContents(true);
    loginuser->installEventFilter(this);
    loginpassword->installEventFilter(this);
    screen->installEventFilter(this);

    regqiehuan.setObjectName(u"regqiehuan"_s);
    loginqiehuan.setObjectName(u"loginqiehuan"_s);
    qiehuandengdai.setObjectName(u"qiehuandengdai"_s);
    daojishitimer.setObjectName(u"daojishitimer"_s);
    regqiehuan.setInterval(AnimationTickMs);
    loginqiehuan.setInterval(AnimationTickMs);
    qiehuandengdai.setInterval(4000);
    daojishitimer.setInterval(1000);
    connect(&regqiehuan, &QTimer::timeout, this, &LoginPanel::RegQiehuanTick);
    connect(&loginqiehuan, &QTimer::timeout, this, &LoginPanel::LoginQiehuanTick);
    connect(&qiehuandengdai, &QTimer::timeout, this, &LoginPanel::QiehuandengdaiTick);
    connect(&daojishitimer, &QTimer::timeout, this, &LoginPanel::DaojishiTick);

    setShown({Label2, Label9, Label10, chongfupassword, nicknametext, regbutton}, false);
    for (QPushButton* b : {loginbutton, regbutton, xiala})
        SkinButton(b);
    Place();
    RefreshCheckBoxes();
}

QLabel* LoginPanel::label(const QString& name, const QString& text)
{
    auto* l = new QLabel(text, m_screen);
    l->setObjectName(name);
    l->setFont(DesignFont(10.5));
    l->setStyleSheet(u"color: #2b3a4a;"_s);
    return l;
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

int LoginPanel::panelX() const
{
    return TwipsGeometry(loginbgimg).x();
}
int LoginPanel::panelY() const
{
    return TwipsGeometry(loginbgimg).y();
}

void LoginPanel::Place()
{
    const QRect screen = m_client.platform().screen->screenTwips();
    QRect bg = TwipsGeometry(loginbgimg);
    bg.moveTo(screen.width() / 2 - bg.width() / 2, screen.height() / 2 - bg.height() / 2);
    SetTwipsGeometry(loginbgimg, bg);
    const int x = bg.x();
    const int y = bg.y();
    auto at = [this](QWidget* w, int left, int top, int width, int height) {
        SetTwipsGeometry(w, QRect(left, top, width, height));
    };
    at(loginbanner, x + 60, y + 555, TwipsGeometry(loginbanner).width(), TwipsGeometry(loginbanner).height());
    at(loginleaf, x - 480, y - 480, TwipsGeometry(loginleaf).width(), TwipsGeometry(loginleaf).height());
    at(Label3, x + 1680, y + 2400, 780, 330);
    at(loginuser, x + 2520, y + 2400, 2700, 360);
    at(Label5, x + 5400, y + 2400, 1400, 330);
    at(Label2, x + 5400, y + 2400, 1400, 330);
    at(Label4, x + 1680, y + 3000, 780, 330);
    at(Label10, x + 1680, y + 3000, 780, 330);
    at(Label9, x + 1080, y + 3000, 1380, 330);
    for (QWidget* w : {loginpassword, nicknametext, chongfupassword})
        at(w, x + 2520, y + 3000, 2700, 360);
    at(Label6, x + 240, y + 3840, 3600, 600);
    at(loginbutton, x + 3960, y + 3840, 1500, 450);
    at(regbutton, x + 3960, y + 3840, 1500, 450);
    const QRect button = TwipsGeometry(loginbutton);
    at(xiala, button.x() + button.width() - 35, button.y(), 360, 450);
    const QRect password = TwipsGeometry(loginpassword);
    at(zidongdenglu, password.x(), password.y() + 530, 210, 210);
    at(Label7, password.x() + 240, password.y() + 530 - 50, 900, 300);
    at(jizhumima, password.x() + 1200, password.y() + 530, 210, 210);
    at(Label8, password.x() + 1440, password.y() + 530 - 50, 900, 300);
    // The card lies over the screen's background, everything else over the card.
    loginbgimg->raise();
    for (QWidget* w : std::initializer_list<QWidget*>{loginbanner, Label2, Label3, Label4, Label5, Label6,
                                                      Label7, Label8, Label9, Label10, loginuser,
                                                      loginpassword, chongfupassword, nicknametext,
                                                      loginbutton, regbutton, xiala, zidongdenglu, jizhumima})
        w->raise();
    loginleaf->raise();
}

void LoginPanel::refuseInput(const QString& why)
{
    m_client.ShowToast(why);
    // Said beside the boxes too, where the user is looking, until the next key is taken.
    Label6->setStyleSheet(u"color: #c0392b;"_s);
    Label6->setText(why);
    Label6->show();
    m_refusalShown = true;
}

void LoginPanel::clearRefusal()
{
    if (!m_refusalShown)
        return;
    m_refusalShown = false;
    Label6->clear();
    Label6->setStyleSheet(u"color: #1c7a3e;"_s);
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
    const QString account = loginuser->text();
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
    if (event->type() == QEvent::KeyPress && (watched == loginuser || watched == loginpassword)) {
        auto* key = static_cast<QKeyEvent*>(event);
        const int k = key->key();
        const bool enter = k == Qt::Key_Return || k == Qt::Key_Enter;
        if (enter) {
            if (watched == loginuser) {
                if (!loginuser->text().isEmpty())
                    loginpassword->setFocus();
                return true;
            }
            const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
            const bool send = m_client.LoginHotKey == 1 ? mods == Qt::ControlModifier : true;
            if (send)
                (loginbutton->isVisible() ? loginbutton : regbutton)->click();
            return true;
        }
        const bool digit = k >= Qt::Key_0 && k <= Qt::Key_9 && !(key->modifiers() & Qt::ControlModifier);
        // Keys that type nothing (moving, deleting, focus) are left alone; anything that
        // would type something other than a digit is refused with a word to the user.
        const QString typed = key->text();
        const bool printable = !typed.isEmpty() &&
                               std::all_of(typed.cbegin(), typed.cend(), [](QChar c) { return c.isPrint(); });
        if (digit || !printable || (key->modifiers() & Qt::ControlModifier))
            return false;
        refuseInput(watched == loginuser ? u"用户名只能为数字！"_s : u"密码框只能输入数字！"_s);
        return true;
    }
    if (event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        if (watched == zidongdenglu || watched == Label7) {
            ClickAutoLogin();
            return true;
        }
        if (watched == jizhumima || watched == Label8) {
            ClickRememberPassword();
            return true;
        }
        if (watched == Label5) {
            SwitchToRegistration();
            return true;
        }
        if (watched == Label2) {
            SwitchToLogin();
            return true;
        }
    }
    if (event->type() == QEvent::Enter || event->type() == QEvent::MouseMove) {
        if (watched == zidongdenglu || watched == Label7)
            RefreshCheckBoxes(1);
        else if (watched == jizhumima || watched == Label8)
            RefreshCheckBoxes(2);
        else if (watched == m_screen)
            RefreshCheckBoxes(0);
    }
    return QObject::eventFilter(watched, event);
}

void LoginPanel::RefreshCheckBoxes(int hovered)
{
    ShowCheckBoxes(m_client, zidongdenglu, jizhumima, hovered);
}

void LoginPanel::ClickAutoLogin()
{
    m_settingsAccount = loginuser->text();
    ToggleAutoLogin(m_client);
    RefreshCheckBoxes(1);
}

void LoginPanel::ClickRememberPassword()
{
    m_settingsAccount = loginuser->text();
    ToggleRememberPassword(m_client);
    RefreshCheckBoxes(2);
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
    loginuser->setText(account);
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
            loginpassword->setText(dummy);
            // The box holds a stand-in: the sign-in proves itself with this computer's token.
            m_client.PasswordFromMemory = true;
            // Automatic sign-in implies remembering, and the boxes show both as they are kept.
            m_client.RememberPasswordFlag = u"1"_s;
            m_client.AutoLoginFlag = automatic ? u"1"_s : u"0"_s;
            RefreshCheckBoxes();
            if (automatic)
                loginbutton->click();
            emit prefilled();
        });
}

void LoginPanel::Login()
{
    // A sign-in under way is not started twice.
    if (m_signingIn)
        return;
    loginbutton->setText(u"登录中..."_s);
    loginbutton->repaint();
    const QString account = loginuser->text();
    m_client.files().write(statefile::LastAccount, account);
    loginbutton->setEnabled(false);
    xiala->setEnabled(false);
    m_client.setCurrentAccount(QString());
    m_signingIn = true;
    const bool fromMemory = m_client.PasswordFromMemory &&
                            (m_client.RememberPasswordFlag == u"1"_s || m_client.AutoLoginFlag == u"1"_s);
    const QString password = loginpassword->text();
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
        m_client.ShowToast(error->toText());
        restoreLoginButton();
        loginpassword->clear();
        emit signInRefused();
        return;
    }
    if (!stored || stored->isEmpty()) {
        m_client.ShowToast(u"V号或密码错误！"_s);
        restoreLoginButton();
        loginpassword->clear();
        emit signInRefused();
        return;
    }
    // What the boxes show is what is kept: the settings are saved as shown, and this computer
    // keeps a token for the next start only when one of them is on (it goes to the worker before
    // anything of the session, so it is written first); otherwise nothing of any account stays.
    const bool remember = m_client.RememberPasswordFlag == u"1"_s || m_client.AutoLoginFlag == u"1"_s;
    m_client.files().write(statefile::RememberPassword,
                           m_client.RememberPasswordFlag == u"1"_s ? u"1"_s : u"0"_s);
    m_client.files().write(statefile::AutoLogin, m_client.AutoLoginFlag == u"1"_s ? u"1"_s : u"0"_s);
    const QString root = m_client.installRoot();
    const QString account = *stored;
    QString forgotten;
    if (!remember) {
        forgotten = accounts::LoadToken(root).token;
        accounts::ForgetToken(root);
    }
    if (remember || !forgotten.isEmpty())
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
    HidePanel();
    m_client.setCurrentAccount(*stored);
    emit signedIn();
}

void LoginPanel::restoreLoginButton()
{
    loginbutton->setEnabled(true);
    loginbutton->setText(u"登录"_s);
    loginbutton->repaint();
    xiala->setEnabled(true);
}

void LoginPanel::restoreRegButton()
{
    regbutton->setEnabled(true);
    regbutton->setText(u"注册"_s);
    regbutton->repaint();
}

void LoginPanel::Register()
{
    // A registration under way is not started twice.
    if (m_registering)
        return;
    regbutton->setText(u"注册中..."_s);
    regbutton->setEnabled(false);
    const QString password = loginpassword->text();
    if (password.size() > 10) {
        m_client.ShowToast(u"密码不可超过10位！"_s);
        restoreRegButton();
        return;
    }
    if (password.size() < 3) {
        m_client.ShowToast(u"密码最小为3位!"_s);
        restoreRegButton();
        return;
    }
    if (NumericValue(password) != NumericValue(chongfupassword->text())) {
        m_client.ShowToast(u"两次输入的密码要一致！"_s);
        restoreRegButton();
        return;
    }
    m_registering = true;
    const QString nickname = nicknametext->text();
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
                restoreRegButton();
                return;
            }
            finishRegistration(*answer.value);
        });
}

void LoginPanel::finishRegistration(const QString& account)
{
    m_client.PrepareAccountFiles(account);
    daojishitimer.start();
    loginuser->setText(account);
    m_registered = account;
    clearRefusal();
    showRegistered();
    Label6->show();
    regbutton->setText(u"注册"_s);
    regbutton->repaint();
}

void LoginPanel::DaojishiTick()
{
    --countdown;
    if (countdown > 0) {
        showRegistered();
        return;
    }
    daojishitimer.stop();
    countdown = 5;
    SwitchToLogin();
    loginpassword->clear();
    Label6->clear();
}

void LoginPanel::showRegistered()
{
    // The seconds left, each second.
    Label6->setText(u"注册成功！您的V号为："_s + m_registered + u"， "_s + QString::number(countdown) +
                    u" 秒后自动切换到登录界面。"_s);
}

void LoginPanel::SwitchToRegistration()
{
    if (m_hidden)
        return;
    qiehuandengdai.stop();
    // The newer switch wins whichever timer would have ticked first.
    loginqiehuan.stop();
    regqiehuan.start();
    loginpassword->clear();
    setShown({chongfupassword, Label9, Label10, nicknametext}, true);
    qiehuandengdai.start();
}

void LoginPanel::SwitchToLogin()
{
    if (m_hidden)
        return;
    qiehuandengdai.stop();
    regqiehuan.stop();
    loginqiehuan.start();
    qiehuandengdai.start();
}

void LoginPanel::RegQiehuanTick()
{
    loginqiehuan.stop();
    setShown({Label3, loginuser, Label5, xiala, loginbutton, zidongdenglu, jizhumima, Label7, Label8}, false);
    Label2->show();
    regbutton->show();
    const int y = panelY();
    auto moveTop = [this](QWidget* w, int target) {
        QRect r = TwipsGeometry(w);
        r.moveTop(r.y() + (target - r.y()) / 8);
        SetTwipsGeometry(w, r);
    };
    moveTop(Label4, y + 2280);
    moveTop(loginpassword, y + 2280);
    moveTop(Label9, y + 2760);
    moveTop(chongfupassword, y + 2760);
    moveTop(Label10, y + 3240);
    moveTop(nicknametext, y + 3240);
    moveTop(Label2, y + 2280);
    QRect reg = TwipsGeometry(regbutton);
    const QRect drop = TwipsGeometry(xiala);
    const int target = drop.x() + drop.width() - reg.width();
    reg.moveLeft(reg.x() + (target - reg.x()) / 8);
    SetTwipsGeometry(regbutton, reg);
    keepStopTimerRunning();
}

void LoginPanel::LoginQiehuanTick()
{
    regqiehuan.stop();
    setShown({Label3, loginuser, Label5, xiala, loginbutton, zidongdenglu, jizhumima, Label7, Label8}, true);
    setShown({Label2, regbutton, Label9, Label10, chongfupassword, nicknametext}, false);
    chongfupassword->clear();
    nicknametext->clear();
    const int x = panelX();
    const int y = panelY();
    auto park = [this](QWidget* w, int left, int top) {
        QRect r = TwipsGeometry(w);
        r.moveTo(left, top);
        SetTwipsGeometry(w, r);
    };
    park(nicknametext, x + 2520, y + 3000);
    park(chongfupassword, x + 2520, y + 3000);
    park(Label9, x + 1080, y + 3000);
    park(Label10, x + 1680, y + 3000);
    const int userTop = TwipsGeometry(loginuser).y();
    QRect l4 = TwipsGeometry(Label4);
    l4.moveTop(l4.y() + (userTop + 600 - l4.y()) / 8);
    SetTwipsGeometry(Label4, l4);
    QRect pw = TwipsGeometry(loginpassword);
    pw.moveTop(pw.y() + (userTop + 600 - l4.y()) / 8);
    SetTwipsGeometry(loginpassword, pw);
    QRect button = TwipsGeometry(loginbutton);
    button.moveLeft(button.x() + (x + 3960 - button.x()) / 8);
    SetTwipsGeometry(loginbutton, button);
    QRect l5 = TwipsGeometry(Label5);
    l5.moveTop(l5.y() + (y + 2400 - l5.y()) / 8);
    SetTwipsGeometry(Label5, l5);
    keepStopTimerRunning();
}

void LoginPanel::keepStopTimerRunning()
{
    // Only started when it is not running: restarting it on every tick would keep the slide
    // going for ever instead of ending four seconds after the switch.
    if (!qiehuandengdai.isActive())
        qiehuandengdai.start();
}

void LoginPanel::QiehuandengdaiTick()
{
    const bool registering = regqiehuan.isActive();
    const bool loggingIn = loginqiehuan.isActive();
    regqiehuan.stop();
    loginqiehuan.stop();
    qiehuandengdai.stop();
    if (registering || loggingIn)
        qCDebug(lcLogin) << "panel settled in" << (registering ? "registration" : "login") << "mode";
}

void LoginPanel::ShowBanner(const QString& file)
{
    const QPixmap banner(file);
    if (banner.isNull())
        return;
    loginbanner->setPixmap(banner);
    QRect r = TwipsGeometry(loginbanner);
    r.setSize(QSize(PixelsToTwips(banner.width()), PixelsToTwips(banner.height())));
    SetTwipsGeometry(loginbanner, r);
}

void LoginPanel::StartLeaf()
{
    loginleaf->show();
    loginleaf->raise();
    const QString file = QDir(m_client.installRoot()).filePath(u"res/pic/png/loginleaf.gif"_s);
    auto play = [this, file] {
        if (!loginleaf->isVisible() && m_hidden)
            return;
        auto* movie = new QMovie(file, QByteArray(), loginleaf);
        if (!movie->isValid()) {
            delete movie;
            return;
        }
        if (QMovie* old = loginleaf->movie())
            old->deleteLater();
        movie->setScaledSize(loginleaf->size());
        loginleaf->setMovie(movie);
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
    loginleaf->hide();
    if (QMovie* movie = loginleaf->movie()) {
        movie->stop();
        loginleaf->setMovie(nullptr);
        movie->deleteLater();
    }
}

void LoginPanel::HidePanel()
{
    m_hidden = true;
    // Every animation of the panel ends with it: a switch under way would show its controls
    // again on its next tick.
    for (QTimer* timer : {&regqiehuan, &loginqiehuan, &qiehuandengdai, &daojishitimer})
        timer->stop();
    countdown = 5;
    // The hot-key menu belongs to the panel and goes with it.
    RollUpHotKeyMenu();
    setShown({loginbanner,  loginbgimg, loginbutton, loginleaf, loginpassword,   loginuser,   Label2,
              Label3,       Label4,     Label5,      Label9,    Label10,         xiala,       jizhumima,
              zidongdenglu, Label7,     Label8,      regbutton, chongfupassword, nicknametext},
             false);
    // The registration's message has nothing more to count down.
    Label6->clear();
    StopLeaf();
    emit panelHidden();
}

void LoginPanel::TakeKeyboard()
{
    if (m_hidden)
        return;
    // Typing straight away goes to the box that wants it: the password when the account is known.
    QLineEdit* box = loginuser->text().isEmpty() ? loginuser : loginpassword;
    if (m_screen)
        m_screen->activateWindow();
    box->setFocus(Qt::OtherFocusReason);
}

void LoginPanel::RollUpHotKeyMenu()
{
    if (HotKeyMenu* menu = HotKeyMenu::openOver(xiala))
        menu->RollUp();
}

} // namespace vela
