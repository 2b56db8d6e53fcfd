#pragma once

#include "Admin.h"
#include "core/Client.h"
#include "desktop/ScreenWindow.h"
#include "login/LoginPanel.h"
#include "shell/Shell.h"
#include "support/FakePlatform.h"
#include "support/Fixtures.h"

#include <QDir>
#include <QSignalSpy>
#include <QTest>
#include <memory>

namespace vela::test {

// A client and the shell of its windows on a fresh install root and database, on an offscreen platform that
// records what it is asked (programs started, addresses opened, the process ended).
struct ClientFixture
{
    TempInstallRoot root;
    QTemporaryDir home;
    FakePlatform fake;
    // The test's own way into the database, beside the client's: the client's store runs on its
    // worker and answers only there.
    std::unique_ptr<DataStore> direct;
    std::unique_ptr<Client> client;
    std::unique_ptr<Shell> shell;

    // Another client with its own shell on the same install root and database.
    struct Instance
    {
        std::unique_ptr<Client> client;
        std::unique_ptr<Shell> shell;
        Client* operator->() { return client.get(); }
    };

    explicit ClientFixture(int width = 1024, int height = 768, int taskbar = 40)
        : fake(width, height, taskbar)
    {
        {
            DataStore store(root.sqlite());
            admin::InitDatabase(store);
        }
        direct = std::make_unique<DataStore>(root.sqlite());
        restart();
    }

    // The fixture's own client made anew (after a change of its settings, say).
    void restart()
    {
        shell.reset();
        client = makeClient();
        shell = std::make_unique<Shell>(*client);
    }

    Instance make()
    {
        Instance made{makeClient(), nullptr};
        made.shell = std::make_unique<Shell>(*made.client);
        return made;
    }

    std::unique_ptr<Client> makeClient()
    {
        ClientConfig config;
        config.installRoot = root.path();
        config.settings = *InstallSettings::load(root.path(), nullptr);
        config.platform = fake.platform();
        config.markerPath = QDir(home.path()).filePath(QStringLiteral("nubo.txt"));
        config.instanceLockPath = QDir(home.path()).filePath(QStringLiteral("vela.lock"));
        return std::make_unique<Client>(std::move(config));
    }

    DataStore& store() { return *direct; }
    // Waits until the client's store has answered all the work handed to it so far (answers come
    // in the order asked, so the answer to this last one comes last).
    bool settle()
    {
        QObject context;
        bool answered = false;
        client->store().Ask(
            &context, [](DataStore&) {},
            [&answered](const DataStore::Answer<std::monostate>&) { answered = true; });
        return QTest::qWaitFor([&answered] { return answered; }, 15000);
    }
    // Statements the client has sent.
    quint64 clientStatements() const { return client->store().StatementCount(); }
    QString nubo(QStringView field)
    {
        return store().LookupField(u"nubo", u"id", QStringLiteral("00000"), field);
    }
};

// The store answers on its worker: these wait for the states that follow, never for a time.
constexpr int SettleMs = 15000;

// True once no load of the screen's apps is under way.
inline bool AppsSettled(ScreenWindow* s)
{
    return QTest::qWaitFor([s] { return !s->isLoadingApps(); }, SettleMs);
}

// Loads the screen's apps (after a load under way has ended) and waits for the end; the load's
// result.
inline bool LoadApps(ScreenWindow* s)
{
    if (!AppsSettled(s))
        return false;
    QSignalSpy done(s, &ScreenWindow::appsLoaded);
    s->LoadScreenApps();
    if (!QTest::qWaitFor([&done] { return !done.isEmpty(); }, SettleMs))
        return false;
    return done.constFirst().constFirst().toBool();
}

// True once the sign-in under way has ended (signed in, or refused with the panel restored).
inline bool SignInSettled(LoginPanel* panel)
{
    return QTest::qWaitFor([panel] { return !panel->isSigningIn(); }, SettleMs);
}

// Pre-fills the panel from the state files and waits until it is filled (an automatic sign-in it
// starts is under way then).
inline bool Prefill(LoginPanel* panel)
{
    QSignalSpy filled(panel, &LoginPanel::prefilled);
    panel->PrefillFromState();
    return QTest::qWaitFor([&filled] { return !filled.isEmpty(); }, SettleMs);
}

// True once a started session has loaded screen 1 (or, signed out, at once).
inline bool SessionSettled(Shell& shell)
{
    Client& c = shell.client();
    if (LoginPanel* panel = shell.loginPanel(); !SignInSettled(panel))
        return false;
    if (!c.isSignedIn())
        return true;
    ScreenWindow* main = shell.screen(1);
    // The session's store work comes first; then screen 1 loads.
    return QTest::qWaitFor([&c, main] { return c.isSignedIn() && !main->isLoadingApps(); }, SettleMs) &&
           QTest::qWaitFor([&shell] { return shell.sessionStarted(); }, SettleMs) && AppsSettled(main);
}

} // namespace vela::test
