#pragma once

#include "Admin.h"
#include "ManualClock.h"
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
    DataStore store{root.sqlite()};
    LocalChannel channel{root.path()};
    FakePlatform platform;
    ManualClock clock;
    std::unique_ptr<parlo::RelayWindow> window;

    static constexpr char16_t Account[] = u"10001";

    RelayFixture()
    {
        admin::InitDatabase(store);
        store.InsertRow(u"user", {{QStringLiteral("username"), QString::fromUtf16(Account)},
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
        window = std::make_unique<parlo::RelayWindow>(
            parlo::RelayContext{root.path(), &store, channel, platform.platform(), clock.factory()});
        return *window;
    }

    // The client that started the companion signs the account in.
    void relay(const QString& account = QString::fromUtf16(Account))
    {
        const QString message = relay::LoginMessage(account, relay::PasswordLengthProof(QStringLiteral("6")));
        window->HandleExecute(message, LocalChannel::Seal(channel.runKey(), message));
        settle();
    }

    // The companion checks a login against its store on the store's worker: wait until every
    // check handed there so far has come back.
    void settle()
    {
        bool done = false;
        store.Ask(
            window.get(), [](DataStore&) { return true; },
            [&done](const DataStore::Answer<bool>&) { done = true; });
        if (!QTest::qWaitFor([&done] { return done; }, 15000))
            qWarning("the companion's store did not answer");
    }

    MessageDesk& desk() { return window->messages().desk(); }

    QString user(const QString& field)
    {
        return store.LookupField(u"user", u"username", QString::fromUtf16(Account), field);
    }
    void setUser(const FieldValues& values)
    {
        store.UpdateFields(u"user", u"username", QString::fromUtf16(Account), values);
    }
    void setSettings(const FieldValues& values)
    {
        store.UpdateFields(u"nubo", u"id", QStringLiteral("00000"), values);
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
