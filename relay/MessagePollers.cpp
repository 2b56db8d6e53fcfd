/*
 * Polls the store for the operators' messages and the relayed account's message. Poll sends one
 * read through DataStore::Ask, and the answer callback shows new messages through RelayMessages,
 * then passes the read to the read handler. m_pending keeps at most one poll outstanding.
 * m_globalDown and m_accountDown mark an ongoing outage, so it is logged when it starts and again
 * when reading resumes. Newness is judged against the last shown values kept in RelayMessages'
 * shared state.
 */
#include "MessagePollers.h"

#include "RelayChecks.h"
#include "RelayMessages.h"
#include "RelayWindow.h"
#include "datastore/DataStore.h"
#include "datastore/Schema.h"

using namespace Qt::StringLiterals;

namespace parlo {

bool IsNewMessage(const QString& current, const QString& lastShown)
{
    // With "Sale" last shown, "Sale 2" contains it and is not new; "News" is new.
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
    // Only the first failure of an outage is logged; later failures just keep the flag set.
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

void MessagePollers::Poll(const QString& account, bool withThresholds)
{
    if (m_pending)
        return;
    // The flag is cleared first thing in the answer, failed or not, so the next tick can poll
    // again.
    m_pending = true;
    m_store.Ask(
        this,
        [account, withThresholds](vela::DataStore& store) {
            return checks::Poll(store, account, withThresholds);
        },
        [this, account](const vela::DataStore::Answer<checks::PollRead>& answer) {
            m_pending = false;
            if (!answer.ok()) {
                // A failed read counts as an outage of both parts when an account was asked for.
                reportFailure(m_globalDown, "the messages to everybody", *answer.error);
                if (!account.isEmpty())
                    reportFailure(m_accountDown, "the account's messages", *answer.error);
                return;
            }
            const checks::PollRead& read = *answer.value;
            // A missing settings row is treated as a read failure, with a missing-row error built
            // here.
            if (!read.global) {
                reportFailure(
                    m_globalDown, "the messages to everybody",
                    vela::DataStore::NoRowError(u"nubo", u"id", QString::fromUtf16(vela::SettingsRowId)));
            } else {
                reportRecovery(m_globalDown, "the messages to everybody");
                showGlobal(*read.global);
            }
            // Another login came in the meantime: this message is not for the account signed in now.
            if (account.isEmpty() || account != m_messages.state().account)
                return;
            if (!read.account) {
                reportFailure(m_accountDown, "the account's messages",
                              vela::DataStore::NoRowError(u"user", u"username", account));
                return;
            }
            reportRecovery(m_accountDown, "the account's messages");
            showAccount(*read.account);
            // The handler only runs when the account row was read and still belongs to the
            // signed-in account.
            if (m_onRead)
                m_onRead(account, read);
        });
}

void MessagePollers::showGlobal(const QStringList& row)
{
    vela::MessageState& state = m_messages.state();

    // Indices follow the field order asked for in checks::Poll: topis, topisurl, rightfootbiaoti,
    // rightfooturl, rightfootname, rightfootneirong.
    const QString& tip = row.at(0);
    // The current value is recorded even when it is not new.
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
    // The last shown title is updated only after the popup call; the account popup passes 2 where
    // this passes 1.
    m_messages.ShowPopup(row.at(4), title, row.at(5), 1, row.at(3));
    state.lastGlobalTitle = title;
}

void MessagePollers::showAccount(const QStringList& row)
{
    vela::MessageState& state = m_messages.state();

    const QString& title = row.at(0);
    state.currentAccountTitle = title;
    if (!IsNewMessage(title, state.lastAccountTitle))
        return;
    // Indices follow the user fields in checks::Poll: userrightfootbiaoti, userrightfooturl,
    // userrightfootname, userrightfootneirong; the level and balances after them are left to the
    // read handler.
    m_messages.ShowPopup(row.at(2), title, row.at(3), 2, row.at(1));
    state.lastAccountTitle = title;
}

} // namespace parlo
