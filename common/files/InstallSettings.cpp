#include "InstallSettings.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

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

// QSettings turns a value with commas into a list; the settings are plain texts.
QString text(const QSettings& ini, const QString& key, const QString& fallback = {})
{
    if (!ini.contains(key))
        return fallback;
    return ini.value(key).toStringList().join(u',');
}

} // namespace

std::optional<InstallSettings> InstallSettings::load(const QString& installRoot, QString* error)
{
    auto failWith = [error](const QString& message) -> std::optional<InstallSettings> {
        if (error)
            *error = message;
        return std::nullopt;
    };
    const QString file = QDir(installRoot).filePath(QString::fromUtf16(FileName));
    if (!QFileInfo(file).isFile())
        return failWith(u"找不到设置文件 %1，请重新安装。"_s.arg(QDir::toNativeSeparators(file)));
    QSettings ini(file, QSettings::IniFormat);
    if (ini.status() != QSettings::NoError)
        return failWith(u"设置文件 %1 已损坏，无法读取。"_s.arg(QDir::toNativeSeparators(file)));

    InstallSettings s;
    const QString driver = text(ini, u"database/driver"_s).trimmed().toLower();
    auto& db = s.database;
    if (driver == u"sqlite"_s) {
        db.kind = ConnectionSettings::Kind::SQLite;
        const QString path = text(ini, u"sqlite/file"_s).trimmed();
        if (path.isEmpty())
            return failWith(u"设置文件缺少 [sqlite] file。"_s);
        db.database = QDir::cleanPath(QDir(installRoot).absoluteFilePath(path));
    } else if (driver == u"postgresql"_s || driver == u"sqlserver"_s) {
        const bool pg = driver == u"postgresql"_s;
        const QString section = pg ? u"postgresql/"_s : u"sqlserver/"_s;
        db.kind = pg ? ConnectionSettings::Kind::PostgreSQL : ConnectionSettings::Kind::SqlServer;
        db.host = text(ini, section + u"host"_s).trimmed();
        db.port = text(ini, section + u"port"_s).toInt();
        db.database = text(ini, section + (pg ? u"name"_s : u"catalogue"_s)).trimmed();
        db.user = text(ini, section + u"user"_s);
        db.password = text(ini, section + u"password"_s);
        if (!pg) {
            db.odbcDriver = text(ini, section + u"odbcdriver"_s, db.odbcDriver);
            db.tdsVersion = text(ini, section + u"tdsversion"_s, db.tdsVersion);
        }
        if (db.host.isEmpty() || db.database.isEmpty())
            return failWith(u"设置文件中数据库服务器的地址或名称为空。"_s);
    } else {
        return failWith(
            u"设置文件中的数据库驱动“%1”无效（可用：sqlite、postgresql、sqlserver）。"_s.arg(driver));
    }

    const auto site = httpUrl(text(ini, u"web/site"_s));
    if (!site)
        return failWith(u"设置文件中的网站地址 [web] site 无效。"_s);
    s.site = *site;
    const QString dateText = text(ini, u"web/dateserver"_s).trimmed();
    const auto date = dateText.isEmpty() ? site : httpUrl(dateText);
    if (!date)
        return failWith(u"设置文件中的时间服务器地址 [web] dateserver 无效。"_s);
    s.dateServer = *date;
    for (const QString& host : text(ini, u"web/adblock"_s).split(u',', Qt::SkipEmptyParts))
        s.blockedAdHosts << host.trimmed();
    for (auto it = s.shareHosts.begin(); it != s.shareHosts.end(); ++it) {
        const QString key = u"share/"_s + it.key();
        if (!ini.contains(key))
            continue;
        const auto host = httpUrl(text(ini, key));
        if (!host)
            return failWith(u"设置文件中的分享地址 [share] %1 无效。"_s.arg(it.key()));
        it.value() = *host;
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
    QString address = site.toString(QUrl::StripTrailingSlash);
    if (!path.startsWith(u'/'))
        address += u'/';
    return address + path;
}

} // namespace vela
