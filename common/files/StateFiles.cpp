/*
 * Reads and writes the installation's one-line state files under the install root, in the system
 * code page. A write stores the value plus CR LF; a read returns only the first line. readOrCreate
 * and ensureDefaults create missing files with the value chosen by defaultFor. isOn interprets a
 * line as a switch.
 */
#include "StateFiles.h"

#include "values/Numbers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>

using namespace Qt::StringLiterals;

namespace vela {

StateFiles::StateFiles(QString installRoot) : m_root(std::move(installRoot)) {}

QString StateFiles::path(QStringView relative) const
{
    QString rel = relative.toString();
    rel.replace(u'\\', u'/');
    return QDir(m_root).filePath(rel);
}

bool StateFiles::write(QStringView relative, const QString& value) const
{
    const QString file = path(relative);
    // The parent directories are made first. QSaveFile replaces the file only on commit, so a
    // failed write leaves the old contents in place.
    QDir().mkpath(QFileInfo(file).absolutePath());
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    QStringEncoder encode(QStringConverter::System);
    const QByteArray bytes = encode(value + u"\r\n"_s);
    if (out.write(bytes) != bytes.size())
        return false;
    return out.commit();
}

QString StateFiles::read(QStringView relative) const
{
    QFile in(path(relative));
    if (!in.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = in.readAll();
    QByteArray line = bytes;
    // Everything after the first LF is dropped, then a trailing CR. "abc\r\nxyz" gives "abc".
    const qsizetype end = line.indexOf('\n');
    if (end >= 0)
        line.truncate(end);
    if (line.endsWith('\r'))
        line.chop(1);
    QStringDecoder decode(QStringConverter::System);
    return decode(line);
}

bool StateFiles::exists(QStringView relative) const
{
    return QFileInfo::exists(path(relative));
}

QString StateFiles::readOrCreate(QStringView relative) const
{
    // The result of write is not checked; if it fails, read returns an empty string.
    if (!exists(relative))
        write(relative, defaultFor(relative));
    return read(relative);
}

QString StateFiles::defaultFor(QStringView relative)
{
    // LastAccount starts empty, the two switches start as "0", and every other file starts as
    // "none".
    if (relative == QStringView(statefile::LastAccount))
        return {};
    if (relative == QStringView(statefile::RememberPassword) || relative == QStringView(statefile::AutoLogin))
        return u"0"_s;
    return u"none"_s;
}

void StateFiles::ensureDefaults() const
{
    for (const char16_t* rel :
         {statefile::LastAccount, statefile::RememberPassword, statefile::AutoLogin, statefile::LastTip,
          statefile::LastMessageTitle, statefile::LastAccountMessageTitle})
        if (!exists(rel))
            write(rel, defaultFor(rel));
}

bool StateFiles::isOn(const QString& line)
{
    // A line is on only when NumericValue gives exactly 1.
    return NumericValue(line) == 1.0;
}

} // namespace vela
