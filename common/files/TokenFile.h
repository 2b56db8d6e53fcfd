#pragma once

#include <QString>

namespace vela::accounts {

// The token file of an install root, readable by its owner only: "account token" on one line.
struct SavedToken
{
    QString account;
    QString token;
};
bool SaveToken(const QString& installRoot, const SavedToken& saved);
SavedToken LoadToken(const QString& installRoot);
void ForgetToken(const QString& installRoot);

} // namespace vela::accounts
