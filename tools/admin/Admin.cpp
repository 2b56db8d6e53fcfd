#include "Admin.h"

#include "datastore/Accounts.h"
#include "datastore/DataStore.h"
#include "datastore/Schema.h"
#include "files/InstallSettings.h"
#include "values/Numbers.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTextStream>

using namespace Qt::StringLiterals;

namespace vela::admin {

namespace {

const QString SettingsId = QString::fromUtf16(SettingsRowId);

FieldValues settingsDefaults()
{
    FieldValues row = {
        {u"id"_s, SettingsId},
        {u"fuwuqi"_s, u"服务正常"_s},
        {u"gengxin"_s, u"0"_s},
        {u"ver"_s, u"3.2"_s},
        {u"zaixian"_s, 0.0},
        {u"zuigao"_s, 0.0},
        {u"idlast"_s, 10000.0},
        {u"yonghu"_s, 0.0},
        {u"anzhuang"_s, 0.0},
        {u"shanchu"_s, 0.0},
        {u"shiyong"_s, 0.0},
        {u"huodongzhuangtai"_s, u"1"_s},
        {u"jifenzhuangtai"_s, u"1"_s},
        {u"zongzushu"_s, 0.0},
        {u"topis"_s, u"none"_s},
        {u"topisurl"_s, u"none"_s},
        {u"rightfootname"_s, u"none"_s},
        {u"rightfootbiaoti"_s, u"none"_s},
        {u"rightfootneirong"_s, u"none"_s},
        {u"rightfooturl"_s, u"none"_s},
    };
    // Each level needs more than the one before: 100, 300, 600, ... (triangular steps of 100).
    for (int n = 2; n <= 25; ++n)
        row.append({u"dianshu"_s + QString::number(n), 100.0 * (n - 1) * n / 2});
    return row;
}

QString substitute(QString value, const QString& site)
{
    value.replace(u"{site}"_s, site);
    return value;
}

QString usage()
{
    return u"用法: vela-admin [--root 安装目录] 命令 [参数]\n"
           "\n"
           "命令:\n"
           "  init [--client-role 角色名]        建立数据库的表和设置行（已有则不变）；在 PostgreSQL "
           "上再建立\n"
           "                                     "
           "各计算机使用的客户端角色，只有程序所需的权限（密码从标准输入读）\n"
           "  seed-demo [目录文件.json]          写入演示目录（应用、新闻、导航、皮肤），可重复运行\n"
           "  set 字段 值                        修改设置行 [nubo] 的一个字段\n"
           "  get 字段                           显示设置行 [nubo] 的一个字段\n"
           "  tip 内容 [链接]                    发布给所有人的提示条\n"
           "  message 发送者 标题 内容 [链接]    发布给所有人的消息\n"
           "  user-message V号 发送者 标题 内容 [链接]  发给一个账号的消息\n"
           "  add-account 密码 [昵称]            注册一个账号（密码为 3–10 位数字），输出它的 V号\n"
           "  user-apps V号 桌面号 应用ID...         把应用放到一个账号的桌面（1–5）上，替换原有的\n"
           "  demo-world                         内嵌数据库：写入演示目录，新建的数据库再加一个演示账号\n"
           "\n"
           "设置文件: 安装目录/bin/vela.ini；安装的软件包读 /etc/vela/vela.ini，再读 ~/.config/vela/vela.ini\n"_s;
}

} // namespace

bool InitDatabase(DataStore& store)
{
    store.CreateDatabaseFile();
    bool changed = false;
    if (!store.SchemaExists()) {
        store.CreateSchema();
        changed = true;
    }
    if (!store.RowExists(u"nubo", u"id", SettingsId)) {
        store.InsertRow(u"nubo", settingsDefaults());
        changed = true;
    }
    return changed;
}

void SeedCatalogue(DataStore& store, const QJsonObject& catalogue, const QString& site)
{
    store.InTransaction([&] {
        for (const QString& table : {u"app"_s, u"news"_s, u"daohang"_s, u"skin"_s}) {
            if (!catalogue.contains(table))
                continue;
            store.DeleteAllRows(table);
            const QJsonArray rows = catalogue.value(table).toArray();
            for (const QJsonValue& rowValue : rows) {
                const QJsonObject row = rowValue.toObject();
                FieldValues values;
                for (auto it = row.begin(); it != row.end(); ++it)
                    values.append({it.key(), substitute(it.value().toVariant().toString(), site)});
                store.InsertRow(table, values);
            }
        }
        const QJsonObject settings = catalogue.value(u"nubo"_s).toObject();
        FieldValues values;
        for (auto it = settings.begin(); it != settings.end(); ++it) {
            if (it.key() == u"id"_s)
                continue;
            values.append({it.key(), substitute(it.value().toVariant().toString(), site)});
        }
        store.UpdateFields(u"nubo", u"id", SettingsId, values);
    });
}

int Run(const QStringList& argsIn, const QString& defaultRoot, QTextStream& out, QTextStream& err,
        const QStringList& settingsFiles, const SecretReader& readSecret)
{
    QStringList args = argsIn;
    QString root = defaultRoot;
    QStringList files = settingsFiles;
    if (args.size() >= 2 && args.first() == u"--root"_s) {
        root = args.at(1);
        files.clear();
        args.remove(0, 2);
    }
    if (args.isEmpty() || args.first() == u"--help"_s || args.first() == u"-h"_s) {
        (args.isEmpty() ? err : out) << usage();
        return args.isEmpty() ? 2 : 0;
    }
    const QString command = args.takeFirst();
    auto needArgs = [&](qsizetype min, qsizetype max) {
        if (args.size() < min || args.size() > max) {
            err << u"“%1”的参数个数不对。\n\n"_s.arg(command) << usage();
            return false;
        }
        return true;
    };
    static const QStringList known = {u"init"_s,        u"seed-demo"_s, u"set"_s,          u"get"_s,
                                      u"tip"_s,         u"message"_s,   u"user-message"_s, u"user-apps"_s,
                                      u"add-account"_s, u"demo-world"_s};
    if (!known.contains(command)) {
        err << u"未知的命令“%1”。\n\n"_s.arg(command) << usage();
        return 2;
    }

    QString error;
    const auto settings =
        files.isEmpty() ? InstallSettings::load(root, &error) : InstallSettings::load(root, files, &error);
    if (!settings) {
        err << error << u'\n';
        return 1;
    }
    DataStore store(settings->database);
    const QString site = settings->site.toString(QUrl::StripTrailingSlash);

    try {
        if (command == u"init"_s) {
            QString clientRole;
            if (args.size() == 2 && args.first() == u"--client-role"_s)
                clientRole = args.at(1);
            else if (!needArgs(0, 0))
                return 2;
            if (!clientRole.isEmpty() && settings->database.kind != ConnectionSettings::Kind::PostgreSQL) {
                err << u"客户端角色只用于 PostgreSQL 数据库。\n"_s;
                return 1;
            }
            out << (InitDatabase(store) ? u"数据库已建立。\n"_s : u"数据库已存在，没有改动。\n"_s);
            if (clientRole.isEmpty())
                return 0;
            const std::optional<QString> password =
                readSecret ? readSecret(u"客户端角色 %1 的密码："_s.arg(clientRole)) : std::nullopt;
            if (!password || password->isEmpty()) {
                err << u"没有读到客户端角色的密码。\n"_s;
                return 1;
            }
            store.CreateClientRole(clientRole, *password);
            out << u"客户端角色 %1 已建立：各计算机的设置文件 [postgresql] user=%1，password=这个密码。\n"_s
                       .arg(clientRole);
            return 0;
        }
        if (command == u"seed-demo"_s || command == u"demo-world"_s) {
            const bool world = command == u"demo-world"_s;
            if (!needArgs(0, world ? 0 : 1))
                return 2;
            // The demo world belongs to one user's embedded database, never to a shared server.
            if (world && settings->database.kind != ConnectionSettings::Kind::SQLite) {
                out << u"数据库不是内嵌的，没有改动。\n"_s;
                return 0;
            }
            const QString file =
                args.isEmpty() ? QDir(root).filePath(u"bin/demo/catalogue.json"_s) : args.first();
            QFile in(file);
            if (!in.open(QIODevice::ReadOnly)) {
                err << u"无法打开目录文件 %1。\n"_s.arg(QDir::toNativeSeparators(file));
                return 1;
            }
            QJsonParseError parseError;
            const QJsonDocument doc = QJsonDocument::fromJson(in.readAll(), &parseError);
            if (!doc.isObject()) {
                err << u"目录文件 %1 不是有效的 JSON：%2\n"_s.arg(file, parseError.errorString());
                return 1;
            }
            const bool fresh = InitDatabase(store);
            SeedCatalogue(store, doc.object(), site);
            out << u"演示数据已写入。\n"_s;
            if (world && fresh) {
                // A demo account with the sample apps on its first two screens, so the first
                // sign-in shows a living desktop.
                const QString account = accounts::RegisterAccount(store, u"123456"_s, u"演示用户"_s, site);
                const QStringList screens[] = {{u"10001"_s, u"10002"_s, u"10003"_s, u"10004"_s, u"10005"_s,
                                                u"10006"_s, u"10007"_s, u"10008"_s, u"10009"_s, u"10010"_s},
                                               {u"10011"_s, u"10012"_s, u"10013"_s, u"10014"_s}};
                store.InTransaction([&] {
                    for (int n = 1; n <= 2; ++n) {
                        const QStringList& ids = screens[n - 1];
                        store.UpdateFields(u"userapp", u"username", account,
                                           {{AppIdsField(n), ids.join(QString())}});
                        store.UpdateFields(u"user", u"username", account,
                                           {{AppCountField(n), double(ids.size())}});
                    }
                });
                out << u"演示账号：V号 %1，密码 123456\n"_s.arg(account);
            }
            return 0;
        }
        if (command == u"set"_s || command == u"get"_s) {
            if (!needArgs(command == u"set"_s ? 2 : 1, command == u"set"_s ? 2 : 1))
                return 2;
            const QString field = args.first();
            if (!FindTable(u"nubo")->field(field) || field == u"id"_s) {
                err << u"设置行没有字段“%1”。\n"_s.arg(field);
                return 1;
            }
            if (command == u"get"_s) {
                out << store.LookupField(u"nubo", u"id", SettingsId, field) << u'\n';
                return 0;
            }
            if (store.UpdateFields(u"nubo", u"id", SettingsId, {{field, args.at(1)}}) == 0) {
                err << u"没有设置行，请先运行 vela-admin init。\n"_s;
                return 1;
            }
            out << field << u" = "_s << args.at(1) << u'\n';
            return 0;
        }
        if (command == u"tip"_s) {
            if (!needArgs(1, 2))
                return 2;
            const FieldValues v = {{u"topis"_s, args.at(0)}, {u"topisurl"_s, args.value(1, u"none"_s)}};
            if (store.UpdateFields(u"nubo", u"id", SettingsId, v) == 0) {
                err << u"没有设置行，请先运行 vela-admin init。\n"_s;
                return 1;
            }
            out << u"提示已发布。\n"_s;
            return 0;
        }
        if (command == u"message"_s) {
            if (!needArgs(3, 4))
                return 2;
            const FieldValues v = {{u"rightfootname"_s, args.at(0)},
                                   {u"rightfootbiaoti"_s, args.at(1)},
                                   {u"rightfootneirong"_s, args.at(2)},
                                   {u"rightfooturl"_s, args.value(3, u"none"_s)}};
            if (store.UpdateFields(u"nubo", u"id", SettingsId, v) == 0) {
                err << u"没有设置行，请先运行 vela-admin init。\n"_s;
                return 1;
            }
            out << u"消息已发布。\n"_s;
            return 0;
        }
        if (command == u"add-account"_s) {
            if (!needArgs(1, 2))
                return 2;
            const QString password = args.at(0);
            static const QRegularExpression digits(u"^[0-9]{3,10}$"_s);
            if (!digits.match(password).hasMatch()) {
                err << u"密码必须是 3 到 10 位数字。\n"_s;
                return 1;
            }
            out << accounts::RegisterAccount(store, password, args.value(1), site) << u'\n';
            return 0;
        }
        if (command == u"user-apps"_s) {
            if (!needArgs(2, 1000))
                return 2;
            const QString account = args.takeFirst();
            const int screen = args.takeFirst().toInt();
            if (screen < 1 || screen > 5) {
                err << u"桌面号必须是 1 到 5。\n"_s;
                return 1;
            }
            QString ids;
            for (const QString& id : args) {
                if (id.size() != 5 || !store.RowExists(u"app", u"appid", id)) {
                    err << u"目录里没有 ID 为“%1”的应用（ID 是 5 个字符）。\n"_s.arg(id);
                    return 1;
                }
                ids += id;
            }
            int changed = 0;
            store.InTransaction([&] {
                changed = store.UpdateFields(u"userapp", u"username", account, {{AppIdsField(screen), ids}});
                changed += store.UpdateFields(u"user", u"username", account,
                                              {{AppCountField(screen), double(args.size())}});
            });
            if (changed < 2) {
                err << u"账号 %1 不存在。\n"_s.arg(account);
                return 1;
            }
            out << u"账号 %1 的桌面 %2 现有 %3 个应用。\n"_s.arg(account, QString::number(screen))
                       .arg(args.size());
            return 0;
        }
        // user-message
        if (!needArgs(4, 5))
            return 2;
        const FieldValues v = {{u"userrightfootname"_s, args.at(1)},
                               {u"userrightfootbiaoti"_s, args.at(2)},
                               {u"userrightfootneirong"_s, args.at(3)},
                               {u"userrightfooturl"_s, args.value(4, u"none"_s)}};
        if (store.UpdateFields(u"user", u"username", args.at(0), v) == 0) {
            err << u"账号 %1 不存在。\n"_s.arg(args.at(0));
            return 1;
        }
        out << u"消息已发给 %1。\n"_s.arg(args.at(0));
        return 0;
    } catch (const DataStoreError& e) {
        err << u"数据库错误 "_s << e.toText() << u'\n';
        return 1;
    }
}

} // namespace vela::admin
