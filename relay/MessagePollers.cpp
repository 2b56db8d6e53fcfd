#include "MessagePollers.h"

#include "RelayChecks.h"
#include "RelayMessages.h"
#include "RelayWindow.h"
#include "datastore/DataStore.h"

using namespace Qt::StringLiterals;

namespace parlo {

bool IsNewMessage(const QString& current, const QString& lastShown)
{
    if (current.isEmpty() || current.contains(u"none"_s))
        return false;
    return lastShown.isEmpty() || !current.contains(lastShown);
}

MessagePollers::MessagePollers(vela::DataStore& store, RelayMessages& messages, QObject* parent)
    : QObject(parent), m_store(store), m_messages(messages)
{
}

void MessagePollers::reportFailure(bool& down, const char* what, const vela::DataStoreError& error)
{
    if (!down)
        qCWarning(lcRelay).noquote() << "cannot read" << what << "- will try again:" << error.toText();
    down = true;
}

void MessagePollers::reportRecovery(bool& down, const char* what)
{
    if (down)
        qCInfo(lcRelay).noquote() << "reading" << what << "again";
    down = false;
}

void MessagePollers::PollGlobal()
{
    if (m_globalPending)
        return;
    m_globalPending = true;
    m_store.Ask(
        this, [](vela::DataStore& store) { return checks::ReadGlobalMessages(store); },
        [this](const vela::DataStore::Answer<QStringList>& answer) {
            m_globalPending = false;
            if (!answer.ok()) {
                reportFailure(m_globalDown, "the messages to everybody", *answer.error);
                return;
            }
            reportRecovery(m_globalDown, "the messages to everybody");
            showGlobal(*answer.value);
        });
}

void MessagePollers::showGlobal(const QStringList& row)
{
    vela::MessageState& state = m_messages.state();

    const QString& tip = row.at(0);
    state.currentTipName = tip;
    if (IsNewMessage(tip, state.lastTipName)) {
        state.lastTipName = tip;
        state.tipLink = row.at(1);
        m_messages.ShowTip(tip);
    }

    const QString& title = row.at(2);
    state.currentGlobalTitle = title;
    if (!IsNewMessage(title, state.lastGlobalTitle))
        return;
    m_messages.ShowPopup(row.at(4), title, row.at(5), 1, row.at(3));
    state.lastGlobalTitle = title;
}

void MessagePollers::PollAccount(const QString& account)
{
    if (account.isEmpty() || m_accountPending)
        return;
    m_accountPending = true;
    m_store.Ask(
        this, [account](vela::DataStore& store) { return checks::ReadAccountMessage(store, account); },
        [this, account](const vela::DataStore::Answer<QStringList>& answer) {
            m_accountPending = false;
            // Another login came in the meantime: this message is not for the account signed in now.
            if (account != m_messages.state().account)
                return;
            if (!answer.ok()) {
                reportFailure(m_accountDown, "the account's messages", *answer.error);
                return;
            }
            reportRecovery(m_accountDown, "the account's messages");
            showAccount(*answer.value);
        });
}

void MessagePollers::showAccount(const QStringList& row)
{
    vela::MessageState& state = m_messages.state();

    const QString& title = row.at(0);
    state.currentAccountTitle = title;
    if (!IsNewMessage(title, state.lastAccountTitle))
        return;
    m_messages.ShowPopup(row.at(2), title, row.at(3), 2, row.at(1));
    state.lastAccountTitle = title;
}

} // namespace parlo
