#include "Client.h"

#include "channel/LocalChannel.h"
#include "core/LoginPanel.h"
#include "core/SplashWindow.h"
#include "desktop/ScreenWindow.h"
#include "navigation/DiscoveryScreen.h"
#include "navigation/NavBar.h"
#include "navigation/NavigationScreen.h"
#include "navigation/Slider.h"
#include "points/ServiceForm.h"
#include "values/Twips.h"

#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QStringEncoder>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace vela {

Q_LOGGING_CATEGORY(lcStartup, "vela.startup", QtInfoMsg)

Client::Client(ClientConfig config, QObject* parent)
    : QObject(parent), m_config(std::move(config)),
      m_store(std::make_unique<DataStore>(m_config.settings.database)), m_files(m_config.installRoot)
{
}

Client::~Client()
{
    delete m_loginPanel.data();
    delete m_welcome.data();
    delete m_navbar.data();
    delete m_apis.data();
    delete m_daohang.data();
    delete m_find.data();
    for (auto& s : m_screens)
        delete s.data();
}

void Client::Start()
{
    welcome()->show();
}

SplashWindow* Client::welcome()
{
    if (!m_welcome) {
        m_welcome = new SplashWindow(*this);
        connect(m_welcome.data(), &SplashWindow::finished, this, [this] {
            qCDebug(lcStartup) << "splash closed";
            if (!navbar()->refused())
                navbar()->show();
            qCDebug(lcStartup) << "bar and login panel shown";
        });
    }
    return m_welcome;
}

NavBar* Client::navbar()
{
    if (!m_navbar) {
        m_navbar = new NavBar(*this);
        m_navbar->Load();
        emit navbarCreated();
    }
    return m_navbar;
}

LoginPanel* Client::loginPanel()
{
    if (!m_loginPanel)
        m_loginPanel = new LoginPanel(*this, screen(1));
    return m_loginPanel;
}

LocalChannel& Client::channel()
{
    if (!m_channel)
        m_channel = std::make_unique<LocalChannel>(m_config.installRoot);
    return *m_channel;
}

void Client::ShowAdBanner(QWidget* screenWindow)
{
    if (!screenWindow)
        return;
    auto* ad = screenWindow->findChild<QWidget*>(u"ad"_s, Qt::FindDirectChildrenOnly);
    if (!ad) {
        const QUrl address(m_config.settings.siteAddress(u"/api/nubo/ad1.htm"));
        ad = adFactory ? adFactory(screenWindow, address) : nullptr;
        if (!ad)
            return;
        ad->setObjectName(u"ad"_s);
    }
    // The page is 640 × 60 pixels; it sits centred, 1000 twips above the foot of the screen.
    const QRect screenTw = m_config.platform.screen->screenTwips();
    const int width = PixelsToTwips(640);
    const int height = PixelsToTwips(60);
    ad->setGeometry(TwipsToPixels(
        QRect(screenTw.width() / 2 - width / 2, screenTw.height() - 1000 - height, width, height)));
    ad->show();
    ad->raise();
}

ScreenWindow* Client::screen(int n)
{
    Q_ASSERT(n >= 1 && n <= 5);
    if (auto* existing = qobject_cast<ScreenWindow*>(existingScreenWindow(n)))
        return existing;
    auto* window = new ScreenWindow(*this, n);
    setScreenWindow(n, window);
    // Screen 1 counts as gone a little earlier, so its slide-out ends with the animation still fast.
    auto* slider = new Slider(window, *m_config.platform.screen, n == 1 ? 170 : 15);
    if (n == 1) {
        slider->onArrival = [this] {
            if (!SignedIn)
                loginPanel()->StartLeaf();
        };
        slider->onDeparture = [this] { loginPanel()->StopLeaf(); };
    } else {
        slider->onArrival = [this, window] {
            auto* ad = window->findChild<QWidget*>(u"ad"_s, Qt::FindDirectChildrenOnly);
            if (!ad || ad->isHidden())
                ShowAdBanner(window);
        };
    }
    keepBarAbove(window);
    window->Load();
    return window;
}

void Client::setScreenWindow(int n, QWidget* window)
{
    if (n >= 1 && n <= 5)
        m_screens[size_t(n)] = window;
}

QWidget* Client::existingScreenWindow(int n) const
{
    return n >= 1 && n <= 5 ? m_screens[size_t(n)].data() : nullptr;
}

bool Client::AcquireSingleInstance()
{
    if (m_instanceLock)
        return true;
    QDir().mkpath(QFileInfo(m_config.instanceLockPath).absolutePath());
    auto lock = std::make_unique<QLockFile>(m_config.instanceLockPath);
    // A lock left by a copy that crashed is taken over: QLockFile checks whether its owner lives.
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0))
        return false;
    m_instanceLock = std::move(lock);
    return true;
}

bool Client::CheckServiceStatus()
{
    QString content;
    try {
        const QString status = m_store->LookupField(u"nubo", u"id", u"00000"_s, u"fuwuqi");
        if (status.contains(u"抱歉"_s))
            content = status;
        else if (status.contains(u"nonubo"_s))
            content =
                u"很抱歉，我们刚刚检测到服务器出了点问题，您暂时不能启动Vela了..."_s + QString(29, u' ') +
                u"这可能是您的网络连接不正常或太慢不适合启动Vela，亦或是我们的云服务暂停，请您稍后再试。"_s;
        else
            return true;
    } catch (const DataStoreError& e) {
        content = u"无法连接到Vela的服务器，Vela暂时不能启动，请检查网络后再试。（"_s + e.toText() + u"）"_s;
    }
    // A refused start leaves only the notice on screen.
    if (auto* main = existingScreenWindow(1))
        main->close();
    if (m_navbar)
        m_navbar->close();
    ShowNotice(u"致命错误！服务器连接失败！"_s, 2, content, 0);
    return false;
}

void Client::hideScreens()
{
    for (int n = 1; n <= 5; ++n)
        if (QWidget* w = existingScreenWindow(n))
            w->hide();
}

void Client::leaveSession()
{
    hideScreens();
    if (SignedIn) {
        // A failing store must not keep the client alive, nor leave the marker behind.
        try {
            m_store->DecrementOnlineCount();
        } catch (const DataStoreError&) {
        }
    }
    QFile::remove(m_config.markerPath);
    // A new copy must find the single-instance lock free.
    m_instanceLock.reset();
}

void Client::QuitClient(QWidget* closing)
{
    if (closing)
        closing->hide();
    leaveSession();
    m_config.platform.process->exitNow(0);
}

void Client::RestartClient()
{
    m_files.write(statefile::AutoLogin, u"0"_s);
    AutoLoginFlag = u"0"_s;
    if (m_noticeWindow)
        m_noticeWindow->hide();
    leaveSession();
    m_config.platform.starter->start(QDir(m_config.installRoot).filePath(u"Vela"_s));
    m_config.platform.process->exitNow(0);
}

void Client::EndAtOnce()
{
    m_config.platform.process->exitNow(0);
}

QString Client::MarkerText()
{
    return u"本文档为Vela启动时所自动创建的标志文档，请不要删除此文档！此文档存在表示您正在启动或非正常关闭过Vela，正常关闭一次Vela本文档会自动删除！"_s;
}

bool Client::WriteMarker() const
{
    QFile f(m_config.markerPath);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QStringEncoder encode(QStringConverter::System);
    const QByteArray bytes = encode(MarkerText() + u"\r\n"_s);
    return f.write(bytes) == bytes.size();
}

template <typename View> QWidget* Client::view(QPointer<QWidget>& slot)
{
    if (!slot) {
        auto* window = new View(*this);
        slot = window;
        new Slider(window, *m_config.platform.screen);
        keepBarAbove(window);
        window->Load();
    }
    return slot;
}

QWidget* Client::daohang()
{
    return view<NavigationScreen>(m_daohang);
}

QWidget* Client::find()
{
    return view<DiscoveryScreen>(m_find);
}

void Client::keepBarAbove(QWidget* window)
{
    window->installEventFilter(this);
}

bool Client::eventFilter(QObject* watched, QEvent* event)
{
    // A window shown, or made anew when a web view first joins it, lands on top of the stack.
    if (event->type() == QEvent::Show || event->type() == QEvent::WinIdChange) {
        QTimer::singleShot(0, this, [this] {
            if (m_navbar && !m_navbar->isHidden())
                m_navbar->raise();
        });
    }
    return QObject::eventFilter(watched, event);
}

ServiceForm* Client::apis()
{
    if (!m_apis) {
        m_apis = new ServiceForm(*this);
        m_apis->Load();
    }
    return m_apis;
}

void Client::ShowTip(const QString& text, const QString& link)
{
    m_lastTip = text;
    if (tipSink)
        tipSink(text, link);
}

void Client::ShowToast(const QString& text)
{
    m_lastToast = text;
    if (m_toastSink)
        m_toastSink(text);
}

void Client::ShowNotice(const QString& title, int iconKind, const QString& content, int action)
{
    m_lastNotice = {title, iconKind, content, action};
    if (m_noticeSink)
        m_noticeSink(m_lastNotice);
}

void Client::RunNoticeAction(int action)
{
    if (action == 1)
        RestartClient();
    else
        EndAtOnce();
}

void Client::setMessageSinks(std::function<void(const QString&)> toast,
                             std::function<void(const NoticeRequest&)> notice)
{
    m_toastSink = std::move(toast);
    m_noticeSink = std::move(notice);
}

} // namespace vela
