#include "UserRoot.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

namespace vela {

namespace userroot {

QString SystemSettingsFile()
{
    const QString named = qEnvironmentVariable("VELA_SYSTEM_SETTINGS");
    return named.isEmpty() ? u"/etc/vela/vela.ini"_s : named;
}

QString UserSettingsFile()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(u"vela/vela.ini"_s);
}

QString UserRootFolder()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)).filePath(u"Vela"_s);
}

bool IsWritable(QStringView relative)
{
    // The state files, the accounts' files and the embedded database (bin), downloaded logos
    // (res/pic/app), the skin centre's pictures and the login banner the client refreshes.
    static const QStringList written = {u"bin"_s, u"res/pic/app"_s, u"res/pic/skin"_s,
                                        u"res/pic/png/loginbanner.png"_s};
    for (const QString& w : written) {
        if (relative == w ||
            (relative.startsWith(w) && relative.size() > w.size() && relative[w.size()] == u'/'))
            return true;
    }
    return false;
}

} // namespace userroot

namespace {

bool Fail(QString* error, const QString& message)
{
    if (error)
        *error = message;
    return false;
}

// Mirrors the program folder into the user's root. Runs at every start of every program, so it
// only looks where nothing needs doing.
bool LayOut(const QString& programFolder, const QString& root, QString* error)
{
    const QDir program(programFolder);
    const QDir target(root);
    if (!QDir().mkpath(root))
        return Fail(error, u"无法建立用户文件夹 %1。"_s.arg(QDir::toNativeSeparators(root)));
    QDirIterator it(programFolder, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo source = it.nextFileInfo();
        const QString rel = program.relativeFilePath(source.filePath());
        const QString dest = target.filePath(rel);
        const QFileInfo existing(dest);
        if (source.isDir()) {
            if (!existing.isDir() && !QDir().mkpath(dest))
                return Fail(error, u"无法建立文件夹 %1。"_s.arg(QDir::toNativeSeparators(dest)));
            continue;
        }
        if (userroot::IsWritable(rel)) {
            // The user's copy is theirs: a skin once applied stays.
            if (!existing.exists() && !existing.isSymLink() && !QFile::copy(source.filePath(), dest))
                return Fail(error, u"无法复制文件 %1。"_s.arg(QDir::toNativeSeparators(dest)));
            if (!existing.exists())
                QFile::setPermissions(dest, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                                QFile::ReadOther);
            continue;
        }
        if (existing.isSymLink() && existing.symLinkTarget() == source.absoluteFilePath())
            continue;
        if (existing.isSymLink() || existing.exists())
            QFile::remove(dest);
        if (!QFile::link(source.absoluteFilePath(), dest))
            return Fail(error, u"无法建立链接 %1。"_s.arg(QDir::toNativeSeparators(dest)));
    }
    // Links to pictures a newer package no longer ships would show broken pictures.
    QDirIterator links(root, QDir::System | QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (links.hasNext()) {
        const QFileInfo link = links.nextFileInfo();
        if (link.isSymLink() && link.symLinkTarget().startsWith(program.absolutePath() + u'/') &&
            !link.exists())
            QFile::remove(link.filePath());
    }
    return true;
}

} // namespace

bool LocateInstallRoot(const QString& programFolder, InstallLocation* location, QString* error)
{
    const QString own = QDir(programFolder).filePath(QString::fromUtf16(InstallSettings::FileName));
    const QString system = userroot::SystemSettingsFile();
    // A package's program folder holds the pictures but no settings of its own; a build folder
    // holds neither and stays as it is even where a package is installed too.
    const bool packaged =
        !QFileInfo::exists(own) && QFileInfo(QDir(programFolder).filePath(u"res"_s)).isDir();
    if (!packaged || !QFileInfo::exists(system)) {
        // A developer's root, or nothing installed at all: the settings loader says what is missing.
        *location = {programFolder, {}, false};
        return true;
    }
    const QString root = userroot::UserRootFolder();
    if (!LayOut(programFolder, root, error))
        return false;
    *location = {root, {system, userroot::UserSettingsFile()}, true};
    return true;
}

std::optional<InstallSettings> LoadSettings(const InstallLocation& location, QString* error)
{
    if (location.settingsFiles.isEmpty())
        return InstallSettings::load(location.root, error);
    return InstallSettings::load(location.root, location.settingsFiles, error);
}

} // namespace vela
