#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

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

// The two pollers of the operators' messages: one for everybody (the tip and the global
// message of the settings row), one for the relayed account. Each poll is one statement on the
// store's worker; what it read is shown when the answer arrives. A poll asked while the previous
// one of its kind still waits for its answer starts nothing, so a slow store never has polls
// queue up behind each other, and each answer is weighed once against what was shown so far.
// A store that cannot be read shows nothing; the next tick tries again. Each outage is logged
// once, when it begins.
class MessagePollers final : public QObject
{
    Q_OBJECT
public:
    MessagePollers(vela::DataStore& store, RelayMessages& messages, QObject* parent = nullptr);

    // jiance: the tip to everybody, then the message to everybody.
    void PollGlobal();
    // jiance1: the message to the account.
    void PollAccount(const QString& account);

    // Whether a poll of that kind waits for the store's answer.
    bool isPollingGlobal() const { return m_globalPending; }
    bool isPollingAccount() const { return m_accountPending; }

private:
    void showGlobal(const QStringList& row);
    void showAccount(const QStringList& row);
    void reportFailure(bool& down, const char* what, const vela::DataStoreError& error);
    void reportRecovery(bool& down, const char* what);

    vela::DataStore& m_store;
    RelayMessages& m_messages;
    bool m_globalPending = false;
    bool m_accountPending = false;
    bool m_globalDown = false;
    bool m_accountDown = false;
};

} // namespace parlo
