/*
 * Reads one or more INI files as a stack in which a later file's key hides an earlier one. It
 * checks each setting in turn and turns them into an InstallSettings. The first problem ends the
 * load with nullopt and a message that names the file and the key. The order is: every file is
 * checked and added, then the database section chosen by database/driver, then the timeout, then
 * the web addresses and ad hosts, then the share hosts, and last the companion values. Keys that
 * are absent keep the defaults from the struct and from ConnectionSettings.
 */
#include "InstallSettings.h"

#include "values/Addresses.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace vela {

namespace {

std::optional<QUrl> httpUrl(const QString& text)
{
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || (url.scheme() != u"http"_s && url.scheme() != u"https"_s) || url.host().isEmpty())
        return std::nullopt;
    return url;
}

// The settings files in the order they are read: a key of a later file overrides the earlier.
class LayeredSettings
{
public:
    // Each file gets its own QSettings, and a file added later takes precedence.
    void add(const QString& file)
    {
        m_files.push_back(std::make_unique<QSettings>(file, QSettings::IniFormat));
    }
    // Walks from the newest file to the oldest. If both the system-wide file and the user's file
    // set web/site, the user's file is returned.
    const QSettings* holder(const QString& key) const
    {
        for (auto it = m_files.rbegin(); it != m_files.rend(); ++it) {
            if ((*it)->contains(key))
                return it->get();
        }
        return nullptr;
    }
    bool contains(const QString& key) const { return holder(key) != nullptr; }
    // An invalid QVariant when no file has the key, which callers treat as absent through
    // contains().
    QVariant value(const QString& key) const
    {
        const QSettings* s = holder(key);
        return s ? s->value(key) : QVariant();
    }

private:
    std::vector<std::unique_ptr<QSettings>> m_files;
};

// QSettings turns a value with commas into a list; the settings are plain texts.
QString text(const LayeredSettings& ini, const QString& key, const QString& fallback = {})
{
    if (!ini.contains(key))
        return fallback;
    // An unquoted "a,b" comes back from QSettings as the list ["a","b"]. Joining with ',' restores
    // the original "a,b".
    return ini.value(key).toStringList().join(u',');
}

// Digits only, 1–65535: "abc", "-1" or "5432x" are no port.
std::optional<int> PortNumber(const QString& text)
{
    // At most five digits, so toInt cannot overflow. "70000" passes this check but fails the range
    // check, and "0" fails too.
    static const QRegularExpression digits(u"^\\d{1,5}$"_s);
    if (!digits.match(text).hasMatch())
        return std::nullopt;
    const int port = text.toInt();
    if (port < 1 || port > 65535)
        return std::nullopt;
    return port;
}

} // namespace

std::optional<InstallSettings> InstallSettings::load(const QString& installRoot, QString* error)
{
    // The single-file form reads only bin/vela.ini under installRoot.
    return load(installRoot, {QDir(installRoot).filePath(QString::fromUtf16(FileName))}, error);
}

std::optional<InstallSettings> InstallSettings::load(const QString& installRoot, const QStringList& files,
                                                     QString* error)
{
    // The message is stored only when the caller passed a non-null error.
    auto failWith = [error](const QString& message) -> std::optional<InstallSettings> {
        if (error)
            *error = message;
        return std::nullopt;
    };
    // The first file must be there; later ones (a user's own) may be missing.
    LayeredSettings ini;
    for (qsizetype i = 0; i < files.size(); ++i) {
        const QString shown = QDir::toNativeSeparators(files[i]);
        const QFileInfo info(files[i]);
        if (!info.isFile()) {
            if (i == 0)
                return failWith(u"找不到设置文件 %1，请重新安装。"_s.arg(shown));
            continue;
        }
        // The system-wide file holds the database password, so only a group may read it.
        if (!info.isReadable())
            return failWith(u"无权读取设置文件 %1，请让管理员把您加入 users 组。"_s.arg(shown));
        // A temporary QSettings is used only to test that the file parses; ini.add opens it again.
        if (QSettings(files[i], QSettings::IniFormat).status() != QSettings::NoError)
            return failWith(u"设置文件 %1 已损坏，无法读取。"_s.arg(shown));
        ini.add(files[i]);
    }
    const QString shownFile = QDir::toNativeSeparators(files.value(0));
    // A value that is there but cannot be used is reported like a missing one: a silent default
    // would connect somewhere the operator never chose.
    auto badValue = [&](const QString& what, const QString& key) {
        // Splits the key at its first '/': "sqlite/file" fills %3 with "sqlite" and %4 with
        // "file".
        return failWith(u"设置文件 %1 中的%2 [%3] %4 缺少或无效。"_s.arg(
            shownFile, what, key.section(u'/', 0, 0), key.section(u'/', 1)));
    };

    InstallSettings s;
    // Trimmed and lower-cased, so " SQLite " selects SQLite. A missing driver becomes "" and takes
    // the invalid-driver branch.
    const QString driver = text(ini, u"database/driver"_s).trimmed().toLower();
    auto& db = s.database;
    if (driver == u"sqlite"_s) {
        db.kind = ConnectionSettings::Kind::SQLite;
        const QString path = text(ini, u"sqlite/file"_s).trimmed();
        if (path.isEmpty())
            return badValue(u"数据库文件"_s, u"sqlite/file"_s);
        // A relative path is resolved against installRoot. "data/vela.db" becomes
        // "<root>/data/vela.db", and an absolute path stays as it is.
        db.database = QDir::cleanPath(QDir(installRoot).absoluteFilePath(path));
    } else if (driver == u"postgresql"_s || driver == u"sqlserver"_s) {
        const bool pg = driver == u"postgresql"_s;
        const QString section = pg ? u"postgresql/"_s : u"sqlserver/"_s;
        // The database name key is postgresql/name for PostgreSQL but sqlserver/catalogue for SQL
        // Server.
        const QString nameKey = section + (pg ? u"name"_s : u"catalogue"_s);
        db.kind = pg ? ConnectionSettings::Kind::PostgreSQL : ConnectionSettings::Kind::SqlServer;
        db.host = text(ini, section + u"host"_s).trimmed();
        db.database = text(ini, nameKey).trimmed();
        // The user and password are neither trimmed nor required, so surrounding spaces are kept.
        db.user = text(ini, section + u"user"_s);
        db.password = text(ini, section + u"password"_s);
        if (db.host.isEmpty())
            return badValue(u"数据库服务器地址"_s, section + u"host"_s);
        if (db.database.isEmpty())
            return badValue(u"数据库名称"_s, nameKey);
        // No port means the driver's own; anything else must be a port number.
        const QString port = text(ini, section + u"port"_s).trimmed();
        if (!port.isEmpty()) {
            const auto number = PortNumber(port);
            if (!number)
                return badValue(u"数据库服务器端口"_s, section + u"port"_s);
            db.port = *number;
        }
        if (!pg) {
            // An absent key keeps ConnectionSettings' default, but a key that is present with an
            // empty value fails below.
            db.odbcDriver = text(ini, section + u"odbcdriver"_s, db.odbcDriver).trimmed();
            db.tdsVersion = text(ini, section + u"tdsversion"_s, db.tdsVersion).trimmed();
            if (db.odbcDriver.isEmpty())
                return badValue(u"ODBC 驱动"_s, section + u"odbcdriver"_s);
        }
    } else {
        return failWith(
            u"设置文件中的数据库驱动“%1”无效（可用：sqlite、postgresql、sqlserver）。"_s.arg(driver));
    }

    const QString timeout = text(ini, u"database/timeout"_s).trimmed();
    // An empty or absent timeout keeps the default. Otherwise the value must be a whole number of
    // seconds from 1 to 3600.
    if (!timeout.isEmpty()) {
        bool ok = false;
        const int seconds = timeout.toInt(&ok);
        if (!ok || seconds < 1 || seconds > 3600)
            return badValue(u"数据库应答时限"_s, u"database/timeout"_s);
        db.timeoutSeconds = seconds;
    }

    const auto site = httpUrl(text(ini, u"web/site"_s));
    if (!site)
        return badValue(u"网站地址"_s, u"web/site"_s);
    s.site = *site;
    const QString dateText = text(ini, u"web/dateserver"_s).trimmed();
    // An empty dateserver reuses the site address.
    const auto date = dateText.isEmpty() ? site : httpUrl(dateText);
    if (!date)
        return badValue(u"时间服务器地址"_s, u"web/dateserver"_s);
    s.dateServer = *date;
    for (const QString& host : text(ini, u"web/adblock"_s).split(u',', Qt::SkipEmptyParts))
        s.blockedAdHosts << host.trimmed();
    // Only the keys already in the default map are looked up, so an unknown key under [share] is
    // ignored and an absent one keeps its default.
    for (auto it = s.shareHosts.begin(); it != s.shareHosts.end(); ++it) {
        const QString key = u"share/"_s + it.key();
        if (!ini.contains(key))
            continue;
        const auto host = httpUrl(text(ini, key));
        if (!host)
            return failWith(u"设置文件中的分享地址 [share] %1 无效。"_s.arg(it.key()));
        it.value() = *host;
    }
    // The companion's weights and tag must match what it expects, so a bad value stops the start
    // rather than sending messages it would refuse.
    static const QRegularExpression weight(u"^\\d{1,6}$"_s);
    static const QRegularExpression tag(u"^[a-z0-9]{6}$"_s);
    // A weight is 1–6 digits, so 0 to 999999. Absent keys keep 37 and 53.
    for (auto [key, target] : {std::pair{u"nuboz/weight1"_s, &s.companion.weight1},
                               std::pair{u"nuboz/weight2"_s, &s.companion.weight2}}) {
        if (!ini.contains(key))
            continue;
        const QString value = text(ini, key).trimmed();
        if (!weight.match(value).hasMatch())
            return badValue(u"权重"_s, key);
        *target = value.toInt();
    }
    // The tag must be exactly six lower-case letters or digits: "NBZ7Q1" and "nbz7q" are both
    // refused.
    if (ini.contains(u"nuboz/tag"_s)) {
        const QString value = text(ini, u"nuboz/tag"_s).trimmed();
        if (!tag.match(value).hasMatch())
            return badValue(u"标记"_s, u"nuboz/tag"_s);
        s.companion.tag = value;
    }
    return s;
}

QMap<QString, QUrl> InstallSettings::DefaultShareHosts()
{
    return {{u"xinlang"_s, QUrl(u"https://service.weibo.com"_s)},
            {u"qqweibo"_s, QUrl(u"https://share.v.t.qq.com"_s)},
            {u"qqkongjian"_s, QUrl(u"https://sns.qzone.qq.com"_s)},
            {u"renren"_s, QUrl(u"https://widget.renren.com"_s)},
            {u"kaixin"_s, QUrl(u"https://www.kaixin001.com"_s)}};
}

QString InstallSettings::siteAddress(QStringView path) const
{
    return JoinAddress(site.toString(), path);
}

} // namespace vela
