/*
 * Holds the single static description of every table and field, built once on first use. FindTable
 * and TableDef::field search it by exact, case-sensitive name, and ColumnType, through
 * CreateStatements, turns it into column types for each database kind. A field's place in its list
 * is its column's place in CREATE TABLE. ClientRights lists, per table, whether clients may insert
 * or delete rows and which fields they may update. Pointers returned by the lookups point into the
 * static lists, so they stay valid for the rest of the program.
 */
#include "Schema.h"

#include "values/SkinPictures.h"

using namespace Qt::StringLiterals;

namespace vela {

// No range check: for example, n = 3 gives "appid3". Only 1–5 name fields that buildTables
// creates, so any other n gives a name that no lookup finds.
QString AppIdsField(int n)
{
    return u"appid"_s + QString::number(n);
}

// n = 2 gives "useryingyongshu2". As with AppIdsField, only 1–5 exist in the user table.
QString AppCountField(int n)
{
    return u"useryingyongshu"_s + QString::number(n);
}

namespace {

// These helpers pair a field name with its kind so that the table lists below stay short.
FieldDef key(const QString& n)
{
    return {n, FieldKind::Key};
}
FieldDef text(const QString& n)
{
    return {n, FieldKind::Text};
}
FieldDef longText(const QString& n)
{
    return {n, FieldKind::LongText};
}
FieldDef number(const QString& n)
{
    return {n, FieldKind::Number};
}

QList<TableDef> buildTables()
{
    QList<TableDef> tables;

    // The members are name, fields, uniqueFields and indexedFields. The fields are filled in
    // afterwards so that the loop can append to them.
    TableDef nubo{u"nubo"_s, {}, {u"id"_s}, {}};
    nubo.fields = {key(u"id"_s),
                   text(u"fuwuqi"_s),
                   text(u"gengxin"_s),
                   text(u"ver"_s),
                   number(u"zaixian"_s),
                   number(u"zuigao"_s),
                   number(u"idlast"_s),
                   number(u"yonghu"_s),
                   number(u"anzhuang"_s),
                   number(u"shanchu"_s),
                   number(u"shiyong"_s),
                   text(u"huodongzhuangtai"_s),
                   text(u"jifenzhuangtai"_s),
                   number(u"zongzushu"_s),
                   longText(u"topis"_s),
                   text(u"topisurl"_s),
                   text(u"rightfootname"_s),
                   text(u"rightfootbiaoti"_s),
                   longText(u"rightfootneirong"_s),
                   text(u"rightfooturl"_s)};
    // Appends dianshu2 through dianshu25, which is 24 Number fields. There is no dianshu1.
    for (int n = 2; n <= 25; ++n)
        nubo.fields << number(u"dianshu"_s + QString::number(n));
    tables << nubo;

    TableDef user{u"user"_s, {}, {u"username"_s}, {}};
    // username carries the table's only unique index. id is added last as a Key field and is
    // neither unique nor indexed.
    user.fields = {key(u"username"_s),      text(u"userpwd"_s),     number(u"pwdweishu"_s),
                   text(u"usernickname"_s), number(u"userlevel"_s), number(u"userebi"_s),
                   number(u"userjifen"_s),  text(u"userwall"_s),    text(u"uservip"_s)};
    for (int n = 1; n <= 5; ++n)
        user.fields << number(AppCountField(n));
    user.fields << text(u"userrightfootname"_s) << text(u"userrightfootbiaoti"_s)
                << longText(u"userrightfootneirong"_s) << text(u"userrightfooturl"_s) << text(u"lastdate"_s)
                << number(u"sanxiaoshi"_s) << number(u"meixiaoshi"_s) << number(u"anzhuangyingyong"_s)
                << number(u"dakaiyingyong"_s) << key(u"id"_s);
    tables << user;

    // Holds one row per username, which the unique index enforces. It gets the LongText fields
    // appid1 to appid5.
    TableDef userapp{u"userapp"_s, {key(u"username"_s)}, {u"username"_s}, {}};
    for (int n = 1; n <= 5; ++n)
        userapp.fields << longText(AppIdsField(n));
    tables << userapp;

    // Remember-me tokens: only their hashes, one row per computer that holds one.
    tables << TableDef{u"usertoken"_s,
                       {key(u"username"_s), key(u"tokenhash"_s), text(u"created"_s)},
                       {u"tokenhash"_s},
                       {u"username"_s}};

    // appid and appname are indexed but not unique, so the database accepts duplicate apps.
    tables << TableDef{u"app"_s,
                       {key(u"appid"_s), key(u"appname"_s), text(u"applogo"_s), text(u"appurl"_s),
                        number(u"appheight"_s), number(u"appwidth"_s)},
                       {},
                       {u"appid"_s, u"appname"_s}};
    // Has neither a unique nor an indexed field, so no index is created for it.
    tables << TableDef{u"news"_s, {key(u"id"_s), key(u"newname"_s), text(u"newurl"_s)}, {}, {}};
    tables << TableDef{u"daohang"_s, {key(u"urlname"_s), text(u"url"_s)}, {}, {u"urlname"_s}};

    // The columns are zushu, picshu and pid, then every SmallPictures name, then every
    // ScreenPictures name, then the seven font fields. Only pid is indexed.
    TableDef skin{u"skin"_s, {key(u"zushu"_s), text(u"picshu"_s), key(u"pid"_s)}, {}, {u"pid"_s}};
    for (const char16_t* f : skin::SmallPictures)
        skin.fields << text(QString::fromUtf16(f));
    for (const char16_t* f : skin::ScreenPictures)
        skin.fields << text(QString::fromUtf16(f));
    for (const char16_t* f : {u"ziti1", u"ziti2", u"ziti3", u"ziti4", u"ziti5", u"daohangziti", u"findziti"})
        skin.fields << text(QString::fromUtf16(f));
    tables << skin;
    return tables;
}

} // namespace

// A linear scan that returns the first field whose name matches exactly, or nullptr.
const FieldDef* TableDef::field(QStringView fieldName) const
{
    for (const FieldDef& f : fields)
        if (f.name == fieldName)
            return &f;
    return nullptr;
}

const QList<TableDef>& Tables()
{
    // A function-local static is initialised once, even with concurrent first calls, and then
    // shared by every caller.
    static const QList<TableDef> tables = buildTables();
    return tables;
}

const TableDef* FindTable(QStringView name)
{
    for (const TableDef& t : Tables())
        if (t.name == name)
            return &t;
    return nullptr;
}

const QList<TableRights>& ClientRights()
{
    // The lambda is invoked once, and its list is kept for later calls.
    static const QList<TableRights> rights = [] {
        QStringList accountFields = {u"usernickname"_s,
                                     u"userlevel"_s,
                                     u"userebi"_s,
                                     u"userjifen"_s,
                                     u"lastdate"_s,
                                     u"userrightfootname"_s,
                                     u"userrightfootbiaoti"_s,
                                     u"userrightfootneirong"_s,
                                     u"userrightfooturl"_s};
        QStringList screens;
        // Each pass adds the count field of screen n (useryingyongshu1 to useryingyongshu5) to the
        // user rights and its id list (appid1 to appid5) to the userapp rights.
        for (int n = 1; n <= 5; ++n) {
            accountFields << AppCountField(n);
            screens << AppIdsField(n);
        }
        return QList<TableRights>{
            // The counters; the service status, the messages to everybody and the level thresholds
            // are the operators' to set.
            {u"nubo"_s,
             false,
             false,
             {u"zaixian"_s, u"zuigao"_s, u"idlast"_s, u"yonghu"_s, u"anzhuang"_s, u"shanchu"_s,
              u"shiyong"_s}},
            // A new account's row; later its balances, level, nickname, screens and message, never
            // its password or the caps of its awards.
            {u"user"_s, true, false, accountFields},
            {u"userapp"_s, true, false, screens},
            // Signing out on a computer takes its token away.
            {u"usertoken"_s, true, true, {}},
            {u"app"_s, false, false, {}},
            {u"news"_s, false, false, {}},
            {u"daohang"_s, false, false, {}},
            {u"skin"_s, false, false, {}},
        };
    }();
    return rights;
}

// Maps a field kind to a column type. Number becomes FLOAT on SqlServer, DOUBLE PRECISION on
// PostgreSQL and REAL otherwise. SqlServer texts are NVARCHAR(200) for Key, NVARCHAR(1000) for
// Text and NVARCHAR(MAX) for LongText. Other kinds use TEXT for all three.
QString ColumnType(ConnectionSettings::Kind kind, FieldKind field)
{
    using K = ConnectionSettings::Kind;
    switch (field) {
    case FieldKind::Number:
        return kind == K::SqlServer ? u"FLOAT"_s : kind == K::PostgreSQL ? u"DOUBLE PRECISION"_s : u"REAL"_s;
    case FieldKind::Key:
        return kind == K::SqlServer ? u"NVARCHAR(200)"_s : u"TEXT"_s;
    case FieldKind::Text:
        return kind == K::SqlServer ? u"NVARCHAR(1000)"_s : u"TEXT"_s;
    case FieldKind::LongText:
        return kind == K::SqlServer ? u"NVARCHAR(MAX)"_s : u"TEXT"_s;
    }
    // Reached only when field holds a value outside the four enumerators.
    return u"TEXT"_s;
}

} // namespace vela
