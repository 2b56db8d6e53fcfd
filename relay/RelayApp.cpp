#include "RelayApp.h"

#include "RelayWindow.h"
#include "datastore/DataStore.h"
#include "files/InstallSettings.h"
#include "files/StateFiles.h"
#include "files/UserRoot.h"
#include "platform/Platform.h"
#include "ui/DesignFont.h"
#include "ui/HiddenWindows.h"

#include <QApplication>
#include <QTextStream>
#include <cstdlib>
#include <cstring>

namespace parlo {

namespace {
// The run key the client handed over in the environment. It is wiped from the environment
// block as well, so it cannot be read back from this process's environment later.
QByteArray TakeRunKey()
{
    char* handed = std::getenv(vela::LocalChannel::RunKeyVariable);
    if (!handed)
        return {};
    const QByteArray key = QByteArray::fromHex(QByteArray(handed));
    std::memset(handed, '0', std::strlen(handed));
    qunsetenv(vela::LocalChannel::RunKeyVariable);
    // A key of another length is nobody's key.
    return key.size() == vela::LocalChannel::RunKeyBytes ? key : QByteArray();
}

// The key and the number of the next string the client would seal when it started us.
struct HandedChannel
{
    QByteArray key;
    quint64 nextSequence = 0;
};

HandedChannel TakeHandedChannel()
{
    HandedChannel handed{TakeRunKey()};
    bool read = false;
    handed.nextSequence = qEnvironmentVariable(vela::LocalChannel::NextSequenceVariable).toULongLong(&read);
    qunsetenv(vela::LocalChannel::NextSequenceVariable);
    // Without the number, strings the client sealed before we started would pass as new: the key
    // alone is worth nothing.
    if (!read || handed.nextSequence == 0)
        handed.key.clear();
    return handed;
}
} // namespace

int RunRelay(const QString& programFolder)
{
    vela::InstallDesignFonts();
    vela::ReleaseBuffersOfHiddenWindows(*QCoreApplication::instance());
    QString error;
    vela::InstallLocation location;
    std::optional<vela::InstallSettings> settings;
    if (vela::LocateInstallRoot(programFolder, &location, &error))
        settings = vela::LoadSettings(location, &error);
    const QString& installRoot = location.root;
    if (!settings) {
        QTextStream(stderr) << error << Qt::endl;
        return 1;
    }
    vela::StateFiles(installRoot).ensureDefaults();

    vela::DataStore store(settings->database);
    // The connection opens in the background at the start, not when the first login arrives.
    store.Connect();
    vela::LocalChannel channel(installRoot);
    // Started by hand, without a key, the companion still shows the messages to everybody but
    // acts for no account.
    const HandedChannel handed = TakeHandedChannel();
    channel.setRunKey(handed.key);
    channel.setNextSequence(handed.nextSequence);
    RelayWindow window({installRoot, &store, channel, vela::SystemPlatform()});
    // One companion per installation: when another already answers, this one has nothing to do.
    if (!window.Publish()) {
        QTextStream(stderr) << window.publishError() << Qt::endl;
        return 0;
    }
    return QApplication::exec();
}

} // namespace parlo
