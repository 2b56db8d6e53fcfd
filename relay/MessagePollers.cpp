#include "MessagePollers.h"

#include "RelayMessages.h"
#include "RelayWindow.h"
#include "datastore/DataStore.h"
#include "datastore/Schema.h"

using namespace Qt::StringLiterals;

namespace parlo {

bool IsNewMessage(const QString& current, const QString& lastShown)
{
    if (current.isEmpty() || current.contains(u"none"_s))
        return false;
    return lastShown.isEmpty() || !current.contains(lastShown);
}

MessagePollers::MessagePollers(vela::DataStore& store, RelayMessages& messages)
    : m_store(store), m_messages(messages)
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
    QStringList row;
    try {
        // What one tick needs, in one statement.
        row = m_store.LookupFields(u"nubo", u"id", QString::fromUtf16(vela::SettingsRowId),
                                   {u"topis"_s, u"topisurl"_s, u"rightfootbiaoti"_s, u"rightfooturl"_s,
                                    u"rightfootname"_s, u"rightfootneirong"_s});
    } catch (const vela::DataStoreError& e) {
        reportFailure(m_globalDown, "the messages to everybody", e);
        return;
    }
    reportRecovery(m_globalDown, "the messages to everybody");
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
    if (account.isEmpty())
        return;
    QStringList row;
    try {
        row = m_store.LookupFields(u"user", u"username", account,
                                   {u"userrightfootbiaoti"_s, u"userrightfooturl"_s, u"userrightfootname"_s,
                                    u"userrightfootneirong"_s});
    } catch (const vela::DataStoreError& e) {
        reportFailure(m_accountDown, "the account's messages", e);
        return;
    }
    reportRecovery(m_accountDown, "the account's messages");
    vela::MessageState& state = m_messages.state();

    const QString& title = row.at(0);
    state.currentAccountTitle = title;
    if (!IsNewMessage(title, state.lastAccountTitle))
        return;
    m_messages.ShowPopup(row.at(2), title, row.at(3), 2, row.at(1));
    state.lastAccountTitle = title;
}

} // namespace parlo
