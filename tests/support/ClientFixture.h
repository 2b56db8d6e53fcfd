#pragma once

#include "Admin.h"
#include "core/Client.h"
#include "shell/Shell.h"
#include "support/FakePlatform.h"
#include "support/Fixtures.h"

#include <QDir>
#include <memory>

namespace vela::test {

// A client and the shell of its windows on a fresh install root and database, on an offscreen platform that
// records what it is asked (programs started, addresses opened, the process ended).
struct ClientFixture
{
    TempInstallRoot root;
    QTemporaryDir home;
    FakePlatform fake;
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

    DataStore& store() { return client->store(); }
    QString nubo(QStringView field)
    {
        return store().LookupField(u"nubo", u"id", QStringLiteral("00000"), field);
    }
};

} // namespace vela::test
