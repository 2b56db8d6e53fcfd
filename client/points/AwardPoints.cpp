#include "AwardPoints.h"

#include "core/Client.h"
#include "values/Numbers.h"

using namespace Qt::StringLiterals;

namespace vela {

void AwardPoints(Client& client, Award kind, AwardOperation operation, int amount)
{
    // The values come from callers as numbers too, so ones outside the enums are refused here.
    if (kind != Award::Coins && kind != Award::Points) {
        client.ShowToast(u"无效的基带调用！"_s);
        return;
    }
    QString& running = kind == Award::Coins ? client.CoinBalance : client.PointsBalance;
    double delta = 0;
    if (operation == AwardOperation::Add)
        delta = amount;
    else if (operation == AwardOperation::Subtract)
        delta = -amount;
    else
        client.ShowToast(u"调用方法错误！"_s);
    // The balance the user sees moves at once, even if the store then fails.
    running = NumberText(NumericValue(running) + delta);
    if (client.CurrentAccount.isEmpty())
        return;
    if (const auto stored = StoreAward(client.store(), client.CurrentAccount, kind, delta))
        running = NumberText(*stored);
}

std::optional<double> StoreAward(DataStore& store, const QString& account, Award kind, double delta)
{
    const QStringView field = kind == Award::Coins ? u"userebi" : u"userjifen";
    try {
        return store.AddToField(u"user", u"username", account, field, delta);
    } catch (const DataStoreError& e) {
        // An account without a row is left alone; anything else is the caller's to report.
        if (e.number() != DataStoreError::NoCurrentRow)
            throw;
    }
    return std::nullopt;
}

void AwardInstallRequest(Client& client)
{
    if (client.CurrentAccount.isEmpty())
        return;
    const QString limit =
        client.store().LookupField(u"user", u"username", client.CurrentAccount, u"anzhuangyingyong");
    if (NumericValue(limit) <= 15)
        AwardPoints(client, Award::Points, AwardOperation::Add, 2);
}

} // namespace vela
