/*
 * Runs the operators' vela-admin command line. Run removes an optional leading --root, finds the
 * command by name in the Commands table, loads the install settings, opens a DataStore, and checks
 * the argument count against the table's bounds before dispatching; a DataStoreError thrown by a
 * command becomes exit code 1. Every command shares one CommandContext holding its own arguments,
 * the settings, the store, the site address and the output streams. Exit codes are 0 for success,
 * 1 for failure and 2 for usage errors. Most commands write the single settings row of table nubo,
 * keyed by SettingsId, so init must run first.
 */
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
    // The row InitDatabase inserts when no settings row exists. The dianshu fields continue the
    // pattern: n=2 gives 100, n=4 gives 600 and n=25 gives 30000.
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

// What a command works with: its arguments, the installation's settings and store, and where it
// says what it did.
struct CommandContext
{
    // The command's own arguments, with the command name already taken off.
    QStringList args;
    QString root;
    const InstallSettings& settings;
    DataStore& store;
    // The settings' site URL without a trailing slash.
    QString site;
    QTextStream& out;
    QTextStream& err;
    // May be empty; initCommand then treats the password as missing.
    const SecretReader& readSecret;
};

// A settings-row update that finds no row asks for init first.
int updateSettingsRow(CommandContext& c, const FieldValues& values, const QString& done)
{
    // A zero count of updated rows is taken to mean that the settings row is missing.
    if (c.store.UpdateFields(u"nubo", u"id", SettingsId, values) == 0) {
        c.err << u"没有设置行，请先运行 vela-admin init。\n"_s;
        return 1;
    }
    c.out << done;
    return 0;
}

int wrongArgumentCount(CommandContext& c, QStringView command);

int initCommand(CommandContext& c)
{
    QString clientRole;
    // Accepts either no arguments or exactly "--client-role name". Any other count allowed by the
    // table, such as a single argument, is a usage error.
    if (c.args.size() == 2 && c.args.first() == u"--client-role"_s)
        clientRole = c.args.at(1);
    else if (!c.args.isEmpty())
        return wrongArgumentCount(c, u"init");
    // Refused before any change to the database.
    if (!clientRole.isEmpty() && c.settings.database.kind != ConnectionSettings::Kind::PostgreSQL) {
        c.err << u"客户端角色只用于 PostgreSQL 数据库。\n"_s;
        return 1;
    }
    c.out << (InitDatabase(c.store) ? u"数据库已建立。\n"_s : u"数据库已存在，没有改动。\n"_s);
    if (clientRole.isEmpty())
        return 0;
    const std::optional<QString> password =
        c.readSecret ? c.readSecret(u"客户端角色 %1 的密码："_s.arg(clientRole)) : std::nullopt;
    // A missing reader, end of input or an empty line all refuse the role. By this point the
    // schema has already been created.
    if (!password || password->isEmpty()) {
        c.err << u"没有读到客户端角色的密码。\n"_s;
        return 1;
    }
    c.store.CreateClientRole(clientRole, *password);
    c.out << u"客户端角色 %1 已建立：各计算机的设置文件 [postgresql] user=%1，password=这个密码。\n"_s.arg(
        clientRole);
    return 0;
}

int seedCatalogue(CommandContext& c, bool world)
{
    // The demo world belongs to one user's embedded database, never to a shared server.
    if (world && c.settings.database.kind != ConnectionSettings::Kind::SQLite) {
        c.out << u"数据库不是内嵌的，没有改动。\n"_s;
        return 0;
    }
    // Without an argument, reads the catalogue shipped under the install root.
    const QString file =
        c.args.isEmpty() ? QDir(c.root).filePath(u"bin/demo/catalogue.json"_s) : c.args.first();
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly)) {
        c.err << u"无法打开目录文件 %1。\n"_s.arg(QDir::toNativeSeparators(file));
        return 1;
    }
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(in.readAll(), &parseError);
    if (!doc.isObject()) {
        c.err << u"目录文件 %1 不是有效的 JSON：%2\n"_s.arg(file, parseError.errorString());
        return 1;
    }
    // Ensures the tables exist before seeding. fresh records whether anything was created, so
    // repeated demo-world runs add the demo account only once.
    const bool fresh = InitDatabase(c.store);
    SeedCatalogue(c.store, doc.object(), c.site);
    c.out << u"演示数据已写入。\n"_s;
    if (!world || !fresh)
        return 0;
    // A demo account with the sample apps on its first two screens, so the first sign-in shows a
    // living desktop.
    const QString account = accounts::RegisterAccount(c.store, u"123456"_s, u"演示用户"_s, c.site);
    // Ids are stored joined without a separator, for example 10 five-character ids make 50
    // characters. The count goes into a separate field.
    const QStringList screens[] = {{u"10001"_s, u"10002"_s, u"10003"_s, u"10004"_s, u"10005"_s, u"10006"_s,
                                    u"10007"_s, u"10008"_s, u"10009"_s, u"10010"_s},
                                   {u"10011"_s, u"10012"_s, u"10013"_s, u"10014"_s}};
    c.store.InTransaction([&] {
        for (int n = 1; n <= 2; ++n) {
            const QStringList& ids = screens[n - 1];
            c.store.UpdateFields(u"userapp", u"username", account, {{AppIdsField(n), ids.join(QString())}});
            c.store.UpdateFields(u"user", u"username", account, {{AppCountField(n), double(ids.size())}});
        }
    });
    c.out << u"演示账号：V号 %1，密码 123456\n"_s.arg(account);
    return 0;
}

// A field of the settings row that an operator may name.
bool isSettingsField(CommandContext& c, const QString& field)
{
    // id is excluded because every update finds the row by it.
    if (FindTable(u"nubo")->field(field) && field != u"id"_s)
        return true;
    c.err << u"设置行没有字段“%1”。\n"_s.arg(field);
    return false;
}

int setCommand(CommandContext& c)
{
    const QString field = c.args.at(0);
    if (!isSettingsField(c, field))
        return 1;
    return updateSettingsRow(c, {{field, c.args.at(1)}}, field + u" = "_s + c.args.at(1) + u'\n');
}

int getCommand(CommandContext& c)
{
    const QString field = c.args.at(0);
    if (!isSettingsField(c, field))
        return 1;
    c.out << c.store.LookupField(u"nubo", u"id", SettingsId, field) << u'\n';
    return 0;
}

int tipCommand(CommandContext& c)
{
    // A missing link becomes "none", the same placeholder the defaults use.
    return updateSettingsRow(c, {{u"topis"_s, c.args.at(0)}, {u"topisurl"_s, c.args.value(1, u"none"_s)}},
                             u"提示已发布。\n"_s);
}

int messageCommand(CommandContext& c)
{
    return updateSettingsRow(c,
                             {{u"rightfootname"_s, c.args.at(0)},
                              {u"rightfootbiaoti"_s, c.args.at(1)},
                              {u"rightfootneirong"_s, c.args.at(2)},
                              {u"rightfooturl"_s, c.args.value(3, u"none"_s)}},
                             u"消息已发布。\n"_s);
}

int userMessageCommand(CommandContext& c)
{
    const QString account = c.args.at(0);
    const FieldValues v = {{u"userrightfootname"_s, c.args.at(1)},
                           {u"userrightfootbiaoti"_s, c.args.at(2)},
                           {u"userrightfootneirong"_s, c.args.at(3)},
                           {u"userrightfooturl"_s, c.args.value(4, u"none"_s)}};
    // A zero count of updated rows means no user row has that account.
    if (c.store.UpdateFields(u"user", u"username", account, v) == 0) {
        c.err << u"账号 %1 不存在。\n"_s.arg(account);
        return 1;
    }
    c.out << u"消息已发给 %1。\n"_s.arg(account);
    return 0;
}

int addAccountCommand(CommandContext& c)
{
    const QString password = c.args.at(0);
    // Compiled once. "123456" passes, while "12" and "12a4" fail. A missing nickname becomes an
    // empty string through value(1).
    static const QRegularExpression digits(u"^[0-9]{3,10}$"_s);
    if (!digits.match(password).hasMatch()) {
        c.err << u"密码必须是 3 到 10 位数字。\n"_s;
        return 1;
    }
    c.out << accounts::RegisterAccount(c.store, password, c.args.value(1), c.site) << u'\n';
    return 0;
}

int userAppsCommand(CommandContext& c)
{
    QStringList ids = c.args;
    const QString account = ids.takeFirst();
    // The table guarantees at least two arguments, so both takeFirst calls are safe. A non-numeric
    // screen becomes 0 and fails the range check. An empty id list clears the screen.
    const int screen = ids.takeFirst().toInt();
    if (screen < 1 || screen > 5) {
        c.err << u"桌面号必须是 1 到 5。\n"_s;
        return 1;
    }
    for (const QString& id : std::as_const(ids)) {
        // Every id is checked before anything is written.
        if (id.size() != 5 || !c.store.RowExists(u"app", u"appid", id)) {
            c.err << u"目录里没有 ID 为“%1”的应用（ID 是 5 个字符）。\n"_s.arg(id);
            return 1;
        }
    }
    int changed = 0;
    c.store.InTransaction([&] {
        changed = c.store.UpdateFields(u"userapp", u"username", account,
                                       {{AppIdsField(screen), ids.join(QString())}});
        changed += c.store.UpdateFields(u"user", u"username", account,
                                        {{AppCountField(screen), double(ids.size())}});
    });
    // The two update counts are summed, so fewer than two means at least one table has no row for
    // the account.
    if (changed < 2) {
        c.err << u"账号 %1 不存在。\n"_s.arg(account);
        return 1;
    }
    c.out << u"账号 %1 的桌面 %2 现有 %3 个应用。\n"_s.arg(account, QString::number(screen)).arg(ids.size());
    return 0;
}

// The operators' commands: the help lists them in this order.
struct Command
{
    QStringView name;
    QStringView arguments; // as the help shows them
    QStringView help;
    // Run checks these bounds before calling run. For user-apps, the maximum caps the ids at 998.
    qsizetype minArguments;
    qsizetype maxArguments;
    int (*run)(CommandContext&);
};

// Lambdas without captures convert to the run function pointer.
const Command Commands[] = {
    {u"init", u"[--client-role 角色名]",
     u"建立数据库的表和设置行（已有则不变）；在 PostgreSQL "
     u"上再建立各计算机使用的客户端角色，只有程序所需的权限（密码从标准输入读）",
     0, 2, initCommand},
    {u"seed-demo", u"[目录文件.json]", u"写入演示目录（应用、新闻、导航、皮肤），可重复运行", 0, 1,
     [](CommandContext& c) { return seedCatalogue(c, false); }},
    {u"set", u"字段 值", u"修改设置行 [nubo] 的一个字段", 2, 2, setCommand},
    {u"get", u"字段", u"显示设置行 [nubo] 的一个字段", 1, 1, getCommand},
    {u"tip", u"内容 [链接]", u"发布给所有人的提示条", 1, 2, tipCommand},
    {u"message", u"发送者 标题 内容 [链接]", u"发布给所有人的消息", 3, 4, messageCommand},
    {u"user-message", u"V号 发送者 标题 内容 [链接]", u"发给一个账号的消息", 4, 5, userMessageCommand},
    {u"add-account", u"密码 [昵称]", u"注册一个账号（密码为 3–10 位数字），输出它的 V号", 1, 2,
     addAccountCommand},
    {u"user-apps", u"V号 桌面号 应用ID...", u"把应用放到一个账号的桌面（1–5）上，替换原有的", 2, 1000,
     userAppsCommand},
    {u"demo-world", u"", u"内嵌数据库：写入演示目录，新建的数据库再加一个演示账号", 0, 0,
     [](CommandContext& c) { return seedCatalogue(c, true); }},
};

// Exact, case-sensitive match; returns null for an unknown name.
const Command* findCommand(QStringView name)
{
    for (const Command& command : Commands)
        if (command.name == name)
            return &command;
    return nullptr;
}

QString usage()
{
    QString text = u"用法: vela-admin [--root 安装目录] 命令 [参数]\n\n命令:\n"_s;
    for (const Command& command : Commands) {
        QString line = u"  "_s + command.name.toString();
        if (!command.arguments.isEmpty())
            line += u' ' + command.arguments.toString();
        // Pads each name and its arguments to 36 columns so the help texts line up. Longer entries
        // are not cut, only pushed right.
        text += line.leftJustified(36) + u' ' + command.help.toString() + u'\n';
    }
    text +=
        u"\n设置文件: 安装目录/bin/vela.ini；安装的软件包读 /etc/vela/vela.ini，再读 ~/.config/vela/vela.ini\n"_s;
    return text;
}

int wrongArgumentCount(CommandContext& c, QStringView command)
{
    // Returns 2 so that usage errors differ from command failures.
    c.err << u"“%1”的参数个数不对。\n\n"_s.arg(command) << usage();
    return 2;
}

} // namespace

// Each step runs only when needed, so repeated calls are harmless. Returns true if the schema or
// the settings row was created.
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

// All changes happen in one transaction. Tables absent from the catalogue keep their rows; a
// present table is emptied and refilled. Every value is written as text.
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
            // Skipped so the row keeps the key that every lookup uses.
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
    // --root is recognised only as the first argument. It clears the given settings files so that
    // the root's own file is loaded.
    if (args.size() >= 2 && args.first() == u"--root"_s) {
        root = args.at(1);
        files.clear();
        args.remove(0, 2);
    }
    // With no arguments the usage goes to err with exit code 2; --help or -h writes it to out with
    // exit code 0.
    if (args.isEmpty() || args.first() == u"--help"_s || args.first() == u"-h"_s) {
        (args.isEmpty() ? err : out) << usage();
        return args.isEmpty() ? 2 : 0;
    }
    const QString name = args.takeFirst();
    const Command* command = findCommand(name);
    if (!command) {
        err << u"未知的命令“%1”。\n\n"_s.arg(name) << usage();
        return 2;
    }

    QString error;
    // Settings load before the argument count is checked, so a settings error is reported first.
    const auto settings =
        files.isEmpty() ? InstallSettings::load(root, &error) : InstallSettings::load(root, files, &error);
    if (!settings) {
        err << error << u'\n';
        return 1;
    }
    DataStore store(settings->database);
    CommandContext context{args, root, *settings, store, settings->site.toString(QUrl::StripTrailingSlash),
                           out,  err,  readSecret};
    if (args.size() < command->minArguments || args.size() > command->maxArguments)
        return wrongArgumentCount(context, command->name);
    // Only DataStoreError is caught; any other exception propagates.
    try {
        return command->run(context);
    } catch (const DataStoreError& e) {
        err << u"数据库错误 "_s << e.toText() << u'\n';
        return 1;
    }
}

} // namespace vela::admin
