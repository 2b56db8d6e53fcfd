/*
 * Stores one account and its login token as a single "account token" line in a state file under
 * the install root, reads it back and deletes it. SaveToken writes through QSaveFile, so the old
 * file stays in place until commit, and it limits the file to owner read and write both before and
 * after the commit.
 */
#include "TokenFile.h"

#include "files/StateFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

using namespace Qt::StringLiterals;

namespace vela::accounts {

namespace {

constexpr char16_t TokenFile[] = u"bin/user/ex/logintoken.txt";

} // namespace

bool SaveToken(const QString& installRoot, const SavedToken& saved)
{
    const StateFiles files(installRoot);
    const QString path = files.path(TokenFile);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    out.write((saved.account + u' ' + saved.token + u"\r\n"_s).toUtf8());
    return out.commit() && QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

SavedToken LoadToken(const QString& installRoot)
{
    const QString line = StateFiles(installRoot).read(TokenFile);
    const QStringList parts = line.split(u' ', Qt::SkipEmptyParts);
    // An empty file, or an account or token that contains a space, splits into other than two
    // parts and yields an empty SavedToken.
    if (parts.size() != 2)
        return {};
    return {parts.at(0), parts.at(1)};
}

void ForgetToken(const QString& installRoot)
{
    QFile::remove(StateFiles(installRoot).path(TokenFile));
}

} // namespace vela::accounts
