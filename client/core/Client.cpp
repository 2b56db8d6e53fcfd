/*
 * Client holds one process's account, session and skin values and hands out its data store, state
 * files and the lazily built channel to the companion program. Each setter emits its signal only
 * when the value really changes. Quitting and restarting both go through leaveSession, which runs
 * only once per client: it removes the marker, frees the single-instance lock and, when signed in,
 * takes the online count down on the store's worker before finishing. Toasts, notices and tips are
 * remembered as the last one shown and passed on to a sink only when one is installed.
 */
#include "Client.h"

#include "AppFiles.h"
#include "channel/LocalChannel.h"

#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QStringEncoder>
#include <QTimer>
#include <utility>

using namespace Qt::StringLiterals;

// What the user is told, for whoever watches the log (QT_LOGGING_RULES="vela.toast.debug=true").
Q_LOGGING_CATEGORY(lcToast, "vela.toast", QtInfoMsg)

namespace vela {

// The store packs colours as blue × 65536 + green × 256 + red, so the low byte is red. For
// example, 0x0000FF gives red 255. Numbers outside the range read as 0, which is black.
QColor Client::ColourFromNumber(qint32 number)
{
    if (number < 0 || number > 0xFFFFFF)
        number = 0;
    return QColor(number & 0xFF, (number >> 8) & 0xFF, (number >> 16) & 0xFF);
}

// m_config is declared before m_store and m_files, so it is already filled from the moved config
// when they are built from it.
Client::Client(ClientConfig config, QObject* parent)
    : QObject(parent), m_config(std::move(config)),
      m_store(std::make_unique<DataStore>(m_config.settings.database)), m_files(m_config.installRoot)
{
    // The store's work runs on its worker, with the client's one connection.
    m_store->StartWorker();
}

Client::~Client() = default;

LocalChannel& Client::channel()
{
    if (!m_channel)
        m_channel = std::make_unique<LocalChannel>(m_config.installRoot);
    return *m_channel;
}

void Client::PrepareAccountFiles(const QString& account)
{
    if (!PrepareAccountFolders(m_config.installRoot, account))
        ShowToast(u"无法建立账号 %1 的本地文件夹"_s.arg(account));
}

// Calling it again while the lock is held returns true. tryLock(0) does not wait, and the lock
// stays held in m_instanceLock until leaveSession releases it.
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

void Client::CheckServiceStatus(QObject* context, std::function<void(bool ok)> done)
{
    // Reads field fuwuqi of row 00000 of nubo on the worker. A failed read, text containing 抱歉
    // (shown as it is) or text containing nonubo (a fixed text) refuses the start. 抱歉 is checked
    // first. Any other value lets start-up go on.
    m_store->Ask(
        context, [](DataStore& store) { return store.LookupField(u"nubo", u"id", u"00000"_s, u"fuwuqi"); },
        [this, done = std::move(done)](const DataStore::Answer<QString>& answer) {
            QString content;
            if (!answer.ok()) {
                content = u"无法连接到Vela的服务器，Vela暂时不能启动，请检查网络后再试。（"_s +
                          answer.error->toText() + u"）"_s;
            } else if (answer.value->contains(u"抱歉"_s)) {
                content = *answer.value;
            } else if (answer.value->contains(u"nonubo"_s)) {
                content =
                    u"很抱歉，我们刚刚检测到服务器出了点问题，您暂时不能启动Vela了..."_s + QString(29, u' ') +
                    u"这可能是您的网络连接不正常或太慢不适合启动Vela，亦或是我们的云服务暂停，请您稍后再试。"_s;
            } else {
                done(true);
                return;
            }
            // A refused start leaves only the notice on screen.
            emit startRefused();
            ShowNotice(u"致命错误！服务器连接失败！"_s, 2, content, 0);
            done(false);
        });
}

void Client::leaveSession(std::function<void()> finish)
{
    // A second call does nothing, even with another finish, so a quit after a restart has begun is
    // ignored.
    if (m_leaving)
        return;
    m_leaving = true;
    emit leaving();
    QFile::remove(m_config.markerPath);
    // A new copy must find the single-instance lock free.
    m_instanceLock.reset();
    // Not signed in means no count to take down: finish runs at once.
    if (!m_signedIn) {
        finish();
        return;
    }
    // The count goes down on the store's worker; a store that fails or stays silent must not keep
    // the client alive, so the end comes at the latest after the grace time.
    auto once = std::make_shared<std::function<void()>>(std::move(finish));
    auto end = [once] {
        if (*once)
            std::exchange(*once, {})();
    };
    QTimer::singleShot(LeaveGraceMs, this, end);
    m_store->Ask(
        this, [](DataStore& store) { store.DecrementOnlineCount(); },
        [end](const DataStore::Answer<std::monostate>&) { end(); });
}

void Client::QuitClient(QWidget* closing)
{
    if (closing)
        closing->hide();
    leaveSession([this] { m_config.platform.process->exitNow(0); });
}

void Client::RestartClient()
{
    // Auto sign-in is switched off both in the state file and in memory before the session is
    // left.
    m_files.write(statefile::AutoLogin, u"0"_s);
    AutoLoginFlag = u"0"_s;
    if (m_noticeWindow)
        m_noticeWindow->hide();
    leaveSession([this] {
        // The new copy is started from the install root before this process exits.
        m_config.platform.starter->start(QDir(m_config.installRoot).filePath(u"Vela"_s));
        m_config.platform.process->exitNow(0);
    });
}

void Client::EndAtOnce()
{
    m_config.platform.process->exitNow(0);
}

QString Client::MarkerText()
{
    return u"本文档为Vela启动时所自动创建的标志文档，请不要删除此文档！此文档存在表示您正在启动或非正常关闭过Vela，正常关闭一次Vela本文档会自动删除！"_s;
}

// The file is truncated and written in the system encoding, ending with CRLF. The result is true
// only when every byte was written.
bool Client::WriteMarker() const
{
    QFile f(m_config.markerPath);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QStringEncoder encode(QStringConverter::System);
    const QByteArray bytes = encode(MarkerText() + u"\r\n"_s);
    return f.write(bytes) == bytes.size();
}

void Client::ShowTip(const QString& text, const QString& link)
{
    m_lastTip = text;
    if (tipSink)
        tipSink(text, link);
}

void Client::ShowToast(const QString& text)
{
    qCDebug(lcToast).noquote() << text;
    m_lastToast = text;
    if (m_toastSink)
        m_toastSink(text);
}

void Client::ShowNotice(const QString& title, int iconKind, const QString& content, int action, bool question)
{
    // Stored before the sink is called, so lastNotice holds the request even when no sink is
    // installed.
    m_lastNotice = {title, iconKind, content, action, question};
    if (m_noticeSink)
        m_noticeSink(m_lastNotice);
}

void Client::RunNoticeAction(int action)
{
    // Any action other than notice::RestartClient ends the process at once.
    if (action == notice::RestartClient)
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

void Client::setCurrentAccount(const QString& account)
{
    if (account == m_currentAccount)
        return;
    m_currentAccount = account;
    emit currentAccountChanged(account);
}

void Client::setSignedIn(bool signedIn)
{
    if (signedIn == m_signedIn)
        return;
    m_signedIn = signedIn;
    emit signedInChanged(signedIn);
}

void Client::setCoinBalance(const QString& coins)
{
    if (coins == m_coinBalance)
        return;
    m_coinBalance = coins;
    emit coinBalanceChanged(coins);
}

void Client::setPointsBalance(const QString& points)
{
    if (points == m_pointsBalance)
        return;
    m_pointsBalance = points;
    emit pointsBalanceChanged(points);
}

void Client::setCurrentScreen(int screen)
{
    if (screen == m_currentScreen)
        return;
    m_currentScreen = screen;
    emit currentScreenChanged(screen);
}

void Client::setSkinColours(const SkinColourNumbers& colours)
{
    if (colours == m_skinColours)
        return;
    m_skinColours = colours;
    emit skinChanged();
}

void Client::setSkinTextColour(const QColor& colour)
{
    if (colour == m_skinTextColour)
        return;
    m_skinTextColour = colour;
    emit skinChanged();
}

} // namespace vela
