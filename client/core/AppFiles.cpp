/*
 * Builds the relative paths of an account's desktop files and the logo path of an app, and creates
 * the account's folders on a first sign-in. Account and app names that fail IsSafeFileName are
 * refused before any path is made from them, so no folder or file is touched for them.
 */
#include "AppFiles.h"

#include "files/StateFiles.h"
#include "net/FileNames.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace vela {

bool PrepareAccountFolders(const QString& installRoot, const QString& account)
{
    if (!IsSafeFileName(account))
        return false;
    const StateFiles files(installRoot);
    const QString folder = u"bin/app/"_s + account;
    if (!QFileInfo::exists(files.path(folder)) && !QDir().mkpath(files.path(folder)))
        return false;
    // Each step ANDs its result into ok and the loop goes on after a failure, so one screen that
    // cannot be made does not stop the others. Because ok comes last in each expression, a step is
    // still attempted after an earlier failure.
    bool ok = true;
    const QString title = folder + u"/userrightfootbiaoti.txt"_s;
    if (!files.exists(title))
        ok = files.write(title, u"none"_s) && ok;
    for (int n = 2; n <= 5; ++n) {
        const QString screen = folder + u'/' + QString::number(n);
        // A folder that exists is left alone, even without its count file.
        if (files.exists(screen))
            continue;
        ok = QDir().mkpath(files.path(screen)) &&
             files.write(QString(screen + u"/yingyongshu.txt"_s), u"0"_s) && ok;
    }
    return ok;
}

// The account is not checked here. For example, account "a", n = 1, i = 3 gives bin/app/a/3.txt,
// and n = 2 gives bin/app/a/2/3.txt.
QString AppRecordFile(const QString& account, int n, int i)
{
    QString path = u"bin/app/"_s + account + u'/';
    if (n != 1)
        path += QString::number(n) + u'/';
    return path + QString::number(i) + u".txt"_s;
}

QString AppLogoFile(const QString& installRoot, const QString& appName)
{
    if (!IsSafeFileName(appName))
        return {};
    return QDir(installRoot).filePath(u"res/pic/app/applogo/"_s + appName + u".png"_s);
}

} // namespace vela
