#pragma once

#include "Admin.h"
#include "ManualClock.h"
#include "MessagePollers.h"
#include "OnlineTime.h"
#include "RelayMessages.h"
#include "RelayWindow.h"
#include "channel/LoginRelay.h"
#include "datastore/DataStore.h"
#include "support/FakePlatform.h"
#include "support/Fixtures.h"

#include <QLoggingCategory>
#include <QStringList>
#include <QTest>
#include <memory>

namespace vela::test {

// A companion on a fresh install root and database, on an offscreen platform, whose pollers
// and online time run on a manual clock. Account 10001 (password of 6, level 1) exists.
struct RelayFixture
{
    TempInstallRoot root;
    // The test's own way into the database, beside the companion's store, which answers only on
    // its worker.
    DataStore direct{root.sqlite()};
    DataStore store{root.sqlite()};
    LocalChannel channel{root.path()};
    FakePlatform platform;
    ManualClock clock;
    std::unique_ptr<parlo::RelayWindow> window;

    static constexpr char16_t Account[] = u"10001";

    RelayFixture()
    {
        admin::InitDatabase(direct);
        direct.InsertRow(u"user", {{QStringLiteral("username"), QString::fromUtf16(Account)},
                                   {QStringLiteral("pwdweishu"), 6.0},
                                   {QStringLiteral("userlevel"), 1.0},
                                   {QStringLiteral("userjifen"), 0.0},
                                   {QStringLiteral("userebi"), 0.0},
                                   {QStringLiteral("meixiaoshi"), 0.0},
                                   {QStringLiteral("sanxiaoshi"), 0.0},
                                   {QStringLiteral("userrightfootbiaoti"), QStringLiteral("none")}});
    }

    parlo::RelayWindow& start()
    {
        // As the program does: the connection opens in the background from the start.
        store.Connect();
        window = std::make_unique<parlo::RelayWindow>(
            parlo::RelayContext{root.path(), &store, channel, platform.platform(), clock.factory()});
        return *window;
    }

    // The client that started the companion signs an account (with a password of 6) in; the
    // companion checks it on its store's worker.
    void sendLogin(const QString& account)
    {
        const QString message = relay::LoginMessage(account, relay::PasswordLengthProof(QStringLiteral("6")));
        window->HandleExecute(message, channel.seal(message));
    }
    // The same, once the companion has taken it.
    void relay(const QString& account = QString::fromUtf16(Account))
    {
        sendLogin(account);
        settle();
    }

    // The companion's store work runs on the store's worker, in the order it was handed there:
    // wait until every piece handed there so far has come back, and whatever those answers
    // started in turn (an hour's award owed behind another) has too.
    bool settle()
    {
        do {
            bool done = false;
            store.Ask(
                window.get(), [](DataStore&) { return true; },
                [&done](const DataStore::Answer<bool>&) { done = true; });
            if (!QTest::qWaitFor([&done] { return done; }, 15000)) {
                qWarning("the companion's store did not answer");
                return false;
            }
        } while (busy());
        return true;
    }
    // Whether any of the companion's store work waits for its answer.
    bool busy() const
    {
        return window->pollers().isPolling() || window->onlineTime().isRaisingLevel() ||
               window->onlineTime().isAwarding();
    }
    // Runs the clock and lets the work its ticks handed over come back.
    bool advance(qint64 ms)
    {
        clock.advance(ms);
        return settle();
    }

    MessageDesk& desk() { return window->messages().desk(); }

    QString user(const QString& field)
    {
        return direct.LookupField(u"user", u"username", QString::fromUtf16(Account), field);
    }
    void setUser(const FieldValues& values)
    {
        direct.UpdateFields(u"user", u"username", QString::fromUtf16(Account), values);
    }
    void setSettings(const FieldValues& values)
    {
        direct.UpdateFields(u"nubo", u"id", QStringLiteral("00000"), values);
    }
};

// Collects what the companion logs, for the length of a test.
class RelayLog
{
public:
    RelayLog()
    {
        s_lines = &m_lines;
        m_previous = qInstallMessageHandler(&RelayLog::handle);
    }
    ~RelayLog()
    {
        qInstallMessageHandler(m_previous);
        s_lines = nullptr;
    }
    const QStringList& lines() const { return m_lines; }

private:
    static void handle(QtMsgType, const QMessageLogContext& context, const QString& message)
    {
        if (s_lines && context.category && QByteArrayView(context.category) == "parlo.relay")
            *s_lines << message;
    }
    static inline QStringList* s_lines = nullptr;
    QStringList m_lines;
    QtMessageHandler m_previous = nullptr;
};

} // namespace vela::test
