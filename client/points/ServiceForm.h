#pragma once

#include "datastore/DataStore.h"

#include <QTimer>
#include <QWidget>
#include <memory>

namespace vela {

class Client;
class ChannelServer;
class CompanionWatchdog;

// The hidden service form ("apis"): the client's start-up services and, afterwards, its presence
// on the local channel and the watchdog that keeps the companion running.
class ServiceForm final : public QWidget
{
    Q_OBJECT
public:
    explicit ServiceForm(Client& client);
    ~ServiceForm() override;

    // The start-up steps, in their order. The steps after the pre-filling wait while the
    // start-up is held.
    void Load();
    // A handler of prefillRequested that starts work the later steps must wait for (an automatic
    // sign-in) holds the start-up, and releases it once that work has ended.
    void HoldStartUp();
    void ReleaseStartUp();
    // Every five seconds: stay hidden, and start the companion again when it does not answer.
    void onWatchdogTick();
    // Whether the start-up has run to its end (the version check answered, well or not).
    bool startedUp() const { return m_startedUp; }

    QTimer watchdogTimer;

signals:
    // The start-up steps that belong to the login panel: pre-filling it, and its banner picture.
    void prefillRequested();
    void loginBannerReady(const QString& file);
    void startUpFinished();

private:
    void finishStartUp();
    void refreshLoginBanner();
    void checkVersion();
    void offerNewerVersion(const DataStore::Answer<QStringList>& answer);

    Client& m_client;
    std::unique_ptr<ChannelServer> m_topic;
    std::unique_ptr<CompanionWatchdog> m_watchdog;
    int m_holds = 0;
    bool m_prefilled = false;
    bool m_startedUp = false;
};

} // namespace vela
