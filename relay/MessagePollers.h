#pragma once

#include "RelayChecks.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

namespace vela {
class DataStore;
class DataStoreError;
} // namespace vela

namespace parlo {

class RelayMessages;

// Whether a value read from the store is a message not shown yet, by the contains rules: the
// current value is no message when it is empty or contains "none", and was shown when it contains
// the last value shown. An empty last value means nothing has been shown yet.
bool IsNewMessage(const QString& current, const QString& lastShown);

// The poll of the operators' messages and of the relayed account: one statement on the store's
// worker every tick reads the tip and the message to everybody, the account's message and its
// balances (and, when asked, the level thresholds); what it read is shown when the answer arrives
// and handed on to whoever watches the balances. A poll asked while the previous one still waits
// for its answer starts nothing, so a slow store never has polls queue up behind each other, and
// each answer is weighed once against what was shown so far. A store that cannot be read shows
// nothing; the next tick tries again. Each outage is logged once, when it begins.
class MessagePollers final : public QObject
{
    Q_OBJECT
public:
    // What a poll read for the account it was asked for, once shown.
    using ReadHandler = std::function<void(const QString& account, const checks::PollRead& read)>;

    MessagePollers(vela::DataStore& store, RelayMessages& messages, QObject* parent = nullptr);

    void setReadHandler(ReadHandler handler) { m_onRead = std::move(handler); }

    // pollTicks: the tip to everybody, the message to everybody, then, with an account, its message.
    void Poll(const QString& account, bool withThresholds);

    // Whether a poll waits for the store's answer.
    bool isPolling() const { return m_pending; }

private:
    void showGlobal(const QStringList& row);
    void showAccount(const QStringList& row);
    void reportFailure(bool& down, const char* what, const vela::DataStoreError& error);
    void reportRecovery(bool& down, const char* what);

    vela::DataStore& m_store;
    RelayMessages& m_messages;
    ReadHandler m_onRead;
    bool m_pending = false;
    bool m_globalDown = false;
    bool m_accountDown = false;
};

} // namespace parlo
