/*
 * Changes an account's coins or points in two halves: the client's running balance, kept as text,
 * moves at once, and the data store adds the same delta to the user row's userebi (coins) or
 * userjifen (points) field and answers with the stored balance. StoreAward and QueueAward are the
 * store half, called directly on the worker or queued on a shared batch. ApplyAward is the client
 * half for callers that ran the store half themselves. The install award first reads the account's
 * anzhuangyingyong field and awards only while that is at most InstallAwardLimit.
 */
#include "AwardPoints.h"

#include "core/Client.h"
#include "values/Numbers.h"

using namespace Qt::StringLiterals;

namespace vela {

namespace {
// Returns a reference into the client; callers copy it before setting the balance anew.
const QString& runningBalance(const Client& client, Award kind)
{
    return kind == Award::Coins ? client.coinBalance() : client.pointsBalance();
}

void setRunningBalance(Client& client, Award kind, const QString& balance)
{
    if (kind == Award::Coins)
        client.setCoinBalance(balance);
    else
        client.setPointsBalance(balance);
}
} // namespace

void AwardPoints(Client& client, Award kind, AwardOperation operation, int amount)
{
    // The values come from callers as numbers too, so ones outside the enums are refused here.
    if (kind != Award::Coins && kind != Award::Points) {
        client.ShowToast(u"无效的基带调用！"_s);
        return;
    }
    const QString running = runningBalance(client, kind);
    // An unknown operation leaves delta at 0 after the toast, so the text is rewritten unchanged
    // and the store is asked to add 0.
    double delta = 0;
    if (operation == AwardOperation::Add)
        delta = amount;
    else if (operation == AwardOperation::Subtract)
        delta = -amount;
    else
        client.ShowToast(u"调用方法错误！"_s);
    // The balance the user sees moves at once, even if the store then fails.
    setRunningBalance(client, kind, NumberText(NumericValue(running) + delta));
    const QString account = client.currentAccount();
    // With nobody signed in, only the running balance moves.
    if (account.isEmpty())
        return;
    // The work lambda holds only copies (account, kind, delta), since it runs on the store's
    // worker and must not touch the client.
    client.store().Ask(
        &client, [account, kind, delta](DataStore& store) { return StoreAward(store, account, kind, delta); },
        [&client, kind, account](const DataStore::Answer<std::optional<double>>& answer) {
            // An answer for an account that has gone since is not this account's balance.
            if (client.currentAccount() != account)
                return;
            if (!answer.ok())
                client.ShowToast(answer.error->toText());
            else if (*answer.value)
                setRunningBalance(client, kind, NumberText(**answer.value));
        });
}

std::optional<double> StoreAward(DataStore& store, const QString& account, Award kind, double delta)
{
    const QStringView field = kind == Award::Coins ? u"userebi" : u"userjifen";
    try {
        // The row is the user row whose username equals account; a negative delta subtracts.
        return store.AddToField(u"user", u"username", account, field, delta);
    } catch (const DataStoreError& e) {
        // An account without a row is left alone; anything else is the caller's to report.
        if (e.number() != DataStoreError::NoCurrentRow)
            throw;
    }
    return std::nullopt;
}

DataStore::Batch::Value<double> QueueAward(DataStore::Batch& batch, const QString& account, Award kind,
                                           double delta)
{
    return batch.AddToField(u"user", u"username", account, kind == Award::Coins ? u"userebi" : u"userjifen",
                            delta);
}

void ApplyAward(Client& client, Award kind, double delta, std::optional<double> stored)
{
    const QString running = runningBalance(client, kind);
    // Example: with a running balance of 50, delta 2 and nothing stored, the result is 52; with 61
    // stored, the running text becomes 61 whatever it was.
    setRunningBalance(client, kind, NumberText(stored ? *stored : NumericValue(running) + delta));
}

InstallAward StoreInstallAward(DataStore& store, const QString& account)
{
    InstallAward award;
    // An empty account awards nothing: awarded stays false and stored stays empty.
    if (account.isEmpty())
        return award;
    const QString limit = store.LookupField(u"user", u"username", account, u"anzhuangyingyong");
    // The limit compares as a number: 15 still awards and 16 does not.
    if (NumericValue(limit) > InstallAwardLimit)
        return award;
    // awarded is set even when StoreAward then finds no row and leaves stored empty.
    award.awarded = true;
    award.stored = StoreAward(store, account, Award::Points, InstallAwardPoints);
    return award;
}

DataStore::Batch::Value<QString> QueueInstallAwardRead(DataStore::Batch& batch, const QString& account)
{
    return batch.LookupField(u"user", u"username", account, u"anzhuangyingyong");
}

std::optional<DataStore::Batch::Value<double>> QueueInstallAward(DataStore::Batch& batch,
                                                                 const QString& limit, const QString& account)
{
    // Same rule as StoreInstallAward, applied to the text that the batch's first send read.
    if (NumericValue(limit) > InstallAwardLimit)
        return std::nullopt;
    return QueueAward(batch, account, Award::Points, InstallAwardPoints);
}

} // namespace vela
