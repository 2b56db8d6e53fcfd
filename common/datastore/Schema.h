#pragma once

#include "ConnectionSettings.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace vela {

enum class FieldKind
{
    Key,      // short text that rows are looked up by
    Text,     // ordinary Unicode text
    LongText, // message bodies and id lists
    Number,   // counters and balances: changed in the database, never by read-modify-write
};

struct FieldDef
{
    QString name;
    FieldKind kind;
};

struct TableDef
{
    QString name;
    QList<FieldDef> fields;
    QStringList uniqueFields; // one unique index each
    QStringList indexedFields;

    const FieldDef* field(QStringView fieldName) const;
};

// Every table and field the programs use. Table and field names in statements come only from here.
// The fields of desktop screen n (1–5): its ids in [userapp] and its count in [user].
QString AppIdsField(int n);
QString AppCountField(int n);

const QList<TableDef>& Tables();
const TableDef* FindTable(QStringView name);

// What the programs do to a table, and so all a computer's role on a shared server may do: read
// it, add rows where they add them, change only the fields they change, delete rows only where
// they delete them. Tables they never touch are not listed.
struct TableRights
{
    QString table;
    bool insert = false;
    bool remove = false;
    QStringList updated;
};
const QList<TableRights>& ClientRights();

// The settings row.
inline constexpr char16_t SettingsRowId[] = u"00000";

// CREATE TABLE / CREATE INDEX statements for one database kind, with identifiers already quoted
// through quote().
template <typename Quote> QStringList CreateStatements(ConnectionSettings::Kind kind, Quote quote);

QString ColumnType(ConnectionSettings::Kind kind, FieldKind field);

template <typename Quote> QStringList CreateStatements(ConnectionSettings::Kind kind, Quote quote)
{
    QStringList out;
    for (const TableDef& t : Tables()) {
        QStringList cols;
        for (const FieldDef& f : t.fields) {
            QString col = quote(f.name, false) + u' ' + ColumnType(kind, f.kind);
            if (f.kind == FieldKind::Number)
                col += QStringLiteral(" DEFAULT 0");
            cols << col;
        }
        out << QStringLiteral("CREATE TABLE ") + quote(t.name, true) + QStringLiteral(" (") +
                   cols.join(QStringLiteral(", ")) + u')';
        for (const QString& u : t.uniqueFields)
            out << QStringLiteral("CREATE UNIQUE INDEX ") +
                       quote(QStringLiteral("ux_") + t.name + u'_' + u, false) + QStringLiteral(" ON ") +
                       quote(t.name, true) + u'(' + quote(u, false) + u')';
        for (const QString& i : t.indexedFields)
            out << QStringLiteral("CREATE INDEX ") + quote(QStringLiteral("ix_") + t.name + u'_' + i, false) +
                       QStringLiteral(" ON ") + quote(t.name, true) + u'(' + quote(i, false) + u')';
    }
    return out;
}

} // namespace vela
