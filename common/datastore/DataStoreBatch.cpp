// The store's operations: each builds its statement from the schema's names and reads its rows.
// They queue on a batch, which sends them together; an operation called on the store alone is a
// batch of one.
#include "DataStore.h"
#include "Schema.h"

using namespace Qt::StringLiterals;

namespace vela {

// Builds the error that every read or change raises when its key matches no row, with the
// NoCurrentRow code and a message naming the table, the key field and the key value the caller
// gave.
DataStoreError DataStore::NoRowError(QStringView table, QStringView keyField, const QString& keyValue)
{
    return DataStoreError(DataStoreError::NoCurrentRow,
                          u"找不到记录：[%1] 中 %2 为 '%3' 的行不存在"_s.arg(table, keyField, keyValue));
}

DataStore::Batch::Batch(DataStore& store) : m_store(store)
{
    // The operation name passed here is "Batch", so a thread check that fails on construction
    // names the batch and not the operation that made it.
    store.requireWorkerThread("Batch");
    // The names are quoted by this thread's connection's driver.
    store.connection();
}

// Queues one statement whose result is read into a Value of type T, so read must return something
// assignable to T.
template <typename T, typename Read>
DataStore::Batch::Value<T> DataStore::Batch::queue(QString sql, QVariantList binds, Read read)
{
    // Until send runs the queued callback, this slot stays unfilled.
    Value<T> value;
    // The callback holds a copy of the value's slot and writes through it, so the Value returned
    // to the caller receives read's result when send runs it. If read throws, the slot stays
    // unfilled.
    m_queued.push_back(
        {{std::move(sql), std::move(binds)},
         [slot = value.m_value, read = std::move(read)](const Rows& rows) { *slot = read(rows); }});
    return value;
}

// Queues a statement that yields no value; check runs only for its effect, which is to throw when
// the rows or affected count show the change found nothing.
void DataStore::Batch::queueChange(QString sql, QVariantList binds, std::function<void(const Rows&)> check)
{
    m_queued.push_back({{std::move(sql), std::move(binds)}, std::move(check)});
}

void DataStore::Batch::send()
{
    // With nothing queued no round trip is made, so a batch that is sent twice costs nothing the
    // second time.
    if (m_queued.empty())
        return;
    // The queue is moved out before anything runs, so the batch is already empty when execAll or a
    // callback throws, and a later send does not repeat these statements.
    std::vector<Queued> queued;
    queued.swap(m_queued);
    QList<Statement> statements;
    statements.reserve(qsizetype(queued.size()));
    for (const Queued& q : queued)
        statements << q.statement;
    // Callbacks run in queue order, and rows are matched to statements by position, which relies
    // on execAll returning one Rows per statement in the order given. The first callback that
    // throws stops the loop, so later slots stay unfilled.
    const QList<Rows> rows = m_store.execAll(std::move(statements));
    for (size_t i = 0; i < queued.size(); ++i)
        queued[i].take(rows.at(qsizetype(i)));
}

// Reads the named fields of the first row whose key matches, returned in the order the fields were
// given, each trimmed. A missing row throws NoRowError when the batch is sent.
DataStore::Batch::Value<QStringList> DataStore::Batch::LookupFields(QStringView table, QStringView keyField,
                                                                    const QString& keyValue,
                                                                    const QStringList& fields,
                                                                    KeyCase keyCase)
{
    QStringList cols;
    for (const QString& f : fields)
        cols << m_store.quoteField(table, f);
    const QString key = m_store.quoteField(table, keyField);
    // With KeyCase::Ignored both sides are upper-cased, so a key value "abc" also finds a row
    // stored as "ABC". Otherwise the key must match exactly.
    const QString match = keyCase == KeyCase::Ignored ? QString(u"UPPER("_s + key + u") = UPPER(?)"_s)
                                                      : QString(key + u" = ?"_s);
    const QString sql =
        u"SELECT "_s + cols.join(u", "_s) + u" FROM "_s + m_store.quoteTable(table) + u" WHERE "_s + match;
    return queue<QStringList>(sql, {keyValue},
                              [table = table.toString(), keyField = keyField.toString(), keyValue,
                               count = fields.size()](const Rows& r) {
                                  if (r.rows.isEmpty())
                                      throw NoRowError(table, keyField, keyValue);
                                  QStringList out;
                                  // The values are read by position because the SELECT lists the
                                  // columns in the order of fields. Any further matching rows are
                                  // ignored.
                                  for (qsizetype i = 0; i < count; ++i)
                                      out << FieldText(r.rows.constFirst().value(i)).trimmed();
                                  return out;
                              });
}

// Reuses LookupFields with one field and then wraps the callback it just queued, so both share one
// statement and one round trip.
DataStore::Batch::Value<QString> DataStore::Batch::LookupField(QStringView table, QStringView keyField,
                                                               const QString& keyValue, QStringView field)
{
    const Value<QStringList> row = LookupFields(table, keyField, keyValue, {field.toString()});
    Value<QString> value;
    // The single field follows from the row once the row is in.
    auto& take = m_queued.back().take;
    // The wrapped callback runs first and fills the row; only then is its single value copied. If
    // that callback throws NoRowError, the copy never runs and this value stays unfilled.
    take = [take = std::move(take), row, slot = value.m_value](const Rows& r) {
        take(r);
        *slot = row->constFirst();
    };
    return value;
}

// Reads one row of table by key, together with the row of other that has the same key value,
// through a LEFT JOIN. A missing row in table throws, while a missing row in other only leaves
// otherFields unset.
DataStore::Batch::Value<DataStore::JoinedRow>
DataStore::Batch::LookupJoined(QStringView table, QStringView other, QStringView keyField,
                               const QString& keyValue, const QStringList& fields,
                               const QStringList& otherFields)
{
    const QString t = m_store.quoteTable(table);
    const QString o = m_store.quoteTable(other);
    const QString tk = m_store.quoteField(table, keyField);
    const QString ok = m_store.quoteField(other, keyField);
    // The other table's key comes first, so a missing row there shows as a null.
    QStringList cols = {o + u'.' + ok};
    for (const QString& f : fields)
        cols << t + u'.' + m_store.quoteField(table, f);
    for (const QString& f : otherFields)
        cols << o + u'.' + m_store.quoteField(other, f);
    // keyField must name a column in both tables, because the join and the WHERE clause use the
    // same field name on each side.
    const QString sql = u"SELECT "_s + cols.join(u", "_s) + u" FROM "_s + t + u" LEFT JOIN "_s + o +
                        u" ON "_s + o + u'.' + ok + u" = "_s + t + u'.' + tk + u" WHERE "_s + t + u'.' + tk +
                        u" = ?"_s;
    return queue<JoinedRow>(sql, {keyValue},
                            [table = table.toString(), keyField = keyField.toString(), keyValue,
                             count = fields.size(), otherCount = otherFields.size()](const Rows& r) {
                                if (r.rows.isEmpty())
                                    throw NoRowError(table, keyField, keyValue);
                                // The column layout is the other table's key, then fields, then
                                // otherFields. For example, with two fields and one other field
                                // the row is [other key, f1, f2, g1], so the fields come from
                                // columns 1 and 2 and the other field from column 3.
                                const QVariantList& row = r.rows.constFirst();
                                JoinedRow out;
                                for (qsizetype i = 0; i < count; ++i)
                                    out.fields << FieldText(row.value(1 + i)).trimmed();
                                // A null in column 0 means the join found no row in other. The
                                // other fields are then null as well, and they are not read.
                                if (!row.value(0).isNull()) {
                                    QStringList more;
                                    for (qsizetype i = 0; i < otherCount; ++i)
                                        more << FieldText(row.value(1 + count + i)).trimmed();
                                    out.otherFields = more;
                                }
                                return out;
                            });
}

// Reads one row from each of several tables in a single statement. Each result is in the order of
// the lookups, and a table without a matching row gives nullopt rather than an error.
DataStore::Batch::Value<QList<std::optional<QStringList>>>
DataStore::Batch::LookupRows(const QList<RowLookup>& lookups)
{
    // Every table joins one row of its own to a row that is always there, so a missing row shows
    // as nulls in its place and the others still come.
    QStringList cols;
    // The one-row derived table gives the joins a row to attach to, so the SELECT returns one row
    // even when every lookup misses.
    QString from = u"(SELECT 1 AS one) base"_s;
    QVariantList binds;
    QList<qsizetype> counts;
    for (qsizetype i = 0; i < lookups.size(); ++i) {
        const RowLookup& l = lookups.at(i);
        // The aliases t0, t1, … keep the columns apart when the same table appears in more than
        // one lookup.
        const QString alias = u"t"_s + QString::number(i);
        const QString key = alias + u'.' + m_store.quoteField(l.table, l.keyField);
        cols << key;
        for (const QString& f : l.fields)
            cols << alias + u'.' + m_store.quoteField(l.table, f);
        // The key test is in the ON clause, not in a WHERE clause, so a miss turns that table's
        // columns to null instead of removing the whole row. Binds follow the joins in the same
        // order as the placeholders.
        from += u" LEFT JOIN "_s + m_store.quoteTable(l.table) + u' ' + alias + u" ON "_s + key + u" = ?"_s;
        binds << l.keyValue;
        counts << l.fields.size();
    }
    return queue<QList<std::optional<QStringList>>>(
        u"SELECT "_s + cols.join(u", "_s) + u" FROM "_s + from, binds, [counts](const Rows& r) {
            QList<std::optional<QStringList>> out;
            // An empty result yields an empty list. value() then returns null variants, so every
            // lookup comes out as nullopt.
            const QVariantList row = r.rows.isEmpty() ? QVariantList() : r.rows.constFirst();
            qsizetype column = 0;
            // Each lookup takes its key column plus count field columns. For example, counts [2,
            // 1] read t0 from columns 0 to 2, then move column to 3 and read t1 from columns 3 and
            // 4.
            for (qsizetype count : counts) {
                std::optional<QStringList> fields;
                if (!row.value(column).isNull()) {
                    fields.emplace();
                    for (qsizetype i = 1; i <= count; ++i)
                        *fields << FieldText(row.value(column + i)).trimmed();
                }
                out << fields;
                column += 1 + count;
            }
            return out;
        });
}

// Reads the fields of every row whose key is in keyValues with one IN query. The result is keyed
// by the key as it was read back, and keys with no row are absent from it.
DataStore::Batch::Value<QHash<QString, QStringList>>
DataStore::Batch::LookupManyFields(QStringView table, QStringView keyField, const QStringList& keyValues,
                                   const QStringList& fields)
{
    // An empty list returns an already-filled empty hash and queues nothing. This avoids sending
    // an empty IN (), and LookupMany relies on it by testing isSet.
    if (keyValues.isEmpty()) {
        Value<QHash<QString, QStringList>> none;
        *none.m_value = QHash<QString, QStringList>();
        return none;
    }
    QStringList unique = keyValues;
    // Duplicates are removed so each key is bound once. For example, ["a", "b", "a"] becomes IN
    // (?,?) with binds a and b.
    unique.removeDuplicates();
    QStringList marks;
    QVariantList binds;
    for (const QString& k : std::as_const(unique)) {
        marks << u"?"_s;
        binds << k;
    }
    const QString key = m_store.quoteField(table, keyField);
    QStringList cols = {key};
    for (const QString& f : fields)
        cols << m_store.quoteField(table, f);
    const QString sql = u"SELECT "_s + cols.join(u", "_s) + u" FROM "_s + m_store.quoteTable(table) +
                        u" WHERE "_s + key + u" IN ("_s + marks.join(u',') + u')';
    return queue<QHash<QString, QStringList>>(sql, binds, [count = fields.size()](const Rows& r) {
        QHash<QString, QStringList> out;
        for (const QVariantList& row : r.rows) {
            const QString k = FieldText(row.value(0));
            // When several rows share a key, only the first row returned is kept. Keys are not
            // trimmed, but the values are.
            if (out.contains(k))
                continue;
            QStringList values;
            for (qsizetype i = 0; i < count; ++i)
                values << FieldText(row.value(1 + i)).trimmed();
            out.insert(k, values);
        }
        return out;
    });
}

// A single-field form of LookupManyFields that maps each key to its one trimmed value.
DataStore::Batch::Value<QHash<QString, QString>> DataStore::Batch::LookupMany(QStringView table,
                                                                              QStringView keyField,
                                                                              const QStringList& keyValues,
                                                                              QStringView field)
{
    const auto rows = LookupManyFields(table, keyField, keyValues, {field.toString()});
    Value<QHash<QString, QString>> value;
    const auto pick = [rows, slot = value.m_value] {
        QHash<QString, QString> out;
        for (auto it = rows->constBegin(); it != rows->constEnd(); ++it)
            out.insert(it.key(), it.value().constFirst());
        *slot = out;
    };
    // When LookupManyFields queued nothing (an empty key list), m_queued.back() belongs to some
    // other operation or does not exist, so the result is built at once instead.
    if (rows.isSet()) {
        pick();
        return value;
    }
    // The wrapped callback of the just-queued IN query fills rows first, then pick builds this map
    // from it. This relies on no other entry being queued in between.
    auto& take = m_queued.back().take;
    take = [take = std::move(take), pick](const Rows& r) {
        take(r);
        pick();
    };
    return value;
}

DataStore::Batch::Value<bool> DataStore::Batch::RowExists(QStringView table, QStringView keyField,
                                                          const QString& keyValue)
{
    const QString key = m_store.quoteField(table, keyField);
    // The result is true when at least one row has the exact key; a missing row is not an error
    // here.
    return queue<bool>(u"SELECT "_s + key + u" FROM "_s + m_store.quoteTable(table) + u" WHERE "_s + key +
                           u" = ?"_s,
                       {keyValue}, [](const Rows& r) { return !r.rows.isEmpty(); });
}

// Sets several fields of the rows with the key and returns the affected count, which is 0 rather
// than an error when no row matches.
DataStore::Batch::Value<int> DataStore::Batch::UpdateFields(QStringView table, QStringView keyField,
                                                            const QString& keyValue,
                                                            const FieldValues& values)
{
    // With no fields there is no valid SET clause, so 0 is returned without queuing anything.
    if (values.isEmpty()) {
        Value<int> none;
        *none.m_value = 0;
        return none;
    }
    QStringList sets;
    QVariantList binds;
    for (const auto& [field, value] : values) {
        sets << m_store.quoteField(table, field) + u" = ?"_s;
        // Each value goes through bindValue with its table and field, so the store can convert it
        // for that column before it is bound.
        binds << m_store.bindValue(table, field, value);
    }
    // The key is bound last because its placeholder follows all the SET placeholders.
    binds << keyValue;
    return queue<int>(u"UPDATE "_s + m_store.quoteTable(table) + u" SET "_s + sets.join(u", "_s) +
                          u" WHERE "_s + m_store.quoteField(table, keyField) + u" = ?"_s,
                      binds, [](const Rows& r) { return r.affected; });
}

// Adds delta to a numeric field and returns the new value from the same statement. A null field
// counts as 0, so a null field plus a delta of 5 returns 5.
DataStore::Batch::Value<double> DataStore::Batch::AddToField(QStringView table, QStringView keyField,
                                                             const QString& keyValue, QStringView field,
                                                             double delta)
{
    const QString f = m_store.quoteField(table, field);
    const QString t = m_store.quoteTable(table);
    const QString k = m_store.quoteField(table, keyField);
    // The new value comes back with the change itself: one round trip.
    const bool sqlServer = m_store.m_settings.kind == ConnectionSettings::Kind::SqlServer;
    // On SQL Server the OUTPUT clause comes before WHERE and elsewhere RETURNING comes after it.
    // In both forms the delta placeholder precedes the key placeholder, which matches the bind
    // order.
    const QString sql = u"UPDATE "_s + t + u" SET "_s + f + u" = COALESCE("_s + f + u", 0) + ?"_s +
                        (sqlServer ? QString(u" OUTPUT inserted."_s + f + u" WHERE "_s + k + u" = ?"_s)
                                   : QString(u" WHERE "_s + k + u" = ? RETURNING "_s + f));
    return queue<double>(sql, {delta, keyValue},
                         [table = table.toString(), keyField = keyField.toString(), keyValue](const Rows& r) {
                             if (r.rows.isEmpty())
                                 throw NoRowError(table, keyField, keyValue);
                             // A matched row returns the updated value, so no returned row means
                             // no row has the key.
                             return r.rows.constFirst().value(0).toDouble();
                         });
}

// Adds delta only when guardField equals guardValue as well as the key matching. It returns the
// affected count, so a 0 means the key was missing or the guard failed, and nothing is thrown.
DataStore::Batch::Value<int> DataStore::Batch::AddToFieldIf(QStringView table, QStringView keyField,
                                                            const QString& keyValue, QStringView field,
                                                            double delta, QStringView guardField,
                                                            const QVariant& guardValue)
{
    const QString f = m_store.quoteField(table, field);
    return queue<int>(u"UPDATE "_s + m_store.quoteTable(table) + u" SET "_s + f + u" = COALESCE("_s + f +
                          u", 0) + ? WHERE "_s + m_store.quoteField(table, keyField) + u" = ? AND "_s +
                          m_store.quoteField(table, guardField) + u" = ?"_s,
                      {delta, keyValue, m_store.bindValue(table, guardField, guardValue)},
                      [](const Rows& r) { return r.affected; });
}

// Appends text to a text field in place. A null field is treated as empty text, and a key that
// matches no row throws NoRowError when the batch is sent.
void DataStore::Batch::AppendToField(QStringView table, QStringView keyField, const QString& keyValue,
                                     QStringView field, const QString& text)
{
    const QString f = m_store.quoteField(table, field);
    // SQL Server joins texts with +, the others with ||.
    const QString joined = m_store.m_settings.kind == ConnectionSettings::Kind::SqlServer
                               ? u"COALESCE("_s + f + u", '') + ?"_s
                               : u"COALESCE("_s + f + u", '') || ?"_s;
    queueChange(u"UPDATE "_s + m_store.quoteTable(table) + u" SET "_s + f + u" = "_s + joined + u" WHERE "_s +
                    m_store.quoteField(table, keyField) + u" = ?"_s,
                {text, keyValue},
                [table = table.toString(), keyField = keyField.toString(), keyValue](const Rows& r) {
                    if (r.affected == 0)
                        throw NoRowError(table, keyField, keyValue);
                });
}

// Adds delta to a field (a null field counts as 0) without reading the result back. Unlike
// AddToField, it checks only the affected count and throws when it is zero.
void DataStore::Batch::RaiseField(QStringView table, QStringView keyField, const QString& keyValue,
                                  QStringView field, double delta)
{
    const QString f = m_store.quoteField(table, field);
    queueChange(u"UPDATE "_s + m_store.quoteTable(table) + u" SET "_s + f + u" = COALESCE("_s + f +
                    u", 0) + ? WHERE "_s + m_store.quoteField(table, keyField) + u" = ?"_s,
                {delta, keyValue},
                [table = table.toString(), keyField = keyField.toString(), keyValue](const Rows& r) {
                    if (r.affected == 0)
                        throw NoRowError(table, keyField, keyValue);
                });
}

// Adds delta only while a row with otherKeyValue exists in other, tested inside the same UPDATE.
// It returns the affected count, which is 0 when either row is missing.
DataStore::Batch::Value<int>
DataStore::Batch::RaiseFieldWhileRowExists(QStringView table, QStringView keyField, const QString& keyValue,
                                           QStringView field, double delta, QStringView other,
                                           QStringView otherKeyField, const QString& otherKeyValue)
{
    const QString f = m_store.quoteField(table, field);
    const QString ok = m_store.quoteField(other, otherKeyField);
    return queue<int>(u"UPDATE "_s + m_store.quoteTable(table) + u" SET "_s + f + u" = COALESCE("_s + f +
                          u", 0) + ? WHERE "_s + m_store.quoteField(table, keyField) +
                          u" = ? AND EXISTS (SELECT "_s + ok + u" FROM "_s + m_store.quoteTable(other) +
                          u" WHERE "_s + ok + u" = ?)"_s,
                      {delta, keyValue, otherKeyValue}, [](const Rows& r) { return r.affected; });
}

// Queues a row lock for the rest of the transaction the batch runs in, and throws NoRowError when
// the key matches nothing.
void DataStore::Batch::LockRow(QStringView table, QStringView keyField, const QString& keyValue)
{
    const QString k = m_store.quoteField(table, keyField);
    const QString t = m_store.quoteTable(table);
    // PostgreSQL locks a row it reads for an update, which needs no right to change its key; the
    // others take the lock with an update that changes nothing.
    const bool select = m_store.m_settings.kind == ConnectionSettings::Kind::PostgreSQL;
    queueChange(
        select ? QString(u"SELECT "_s + k + u" FROM "_s + t + u" WHERE "_s + k + u" = ? FOR UPDATE"_s)
               : QString(u"UPDATE "_s + t + u" SET "_s + k + u" = "_s + k + u" WHERE "_s + k + u" = ?"_s),
        {keyValue},
        [table = table.toString(), keyField = keyField.toString(), keyValue, select](const Rows& r) {
            // The two statements report a match differently. The SELECT returns rows, while the
            // no-op UPDATE reports an affected count.
            if (select ? r.rows.isEmpty() : r.affected == 0)
                throw NoRowError(table, keyField, keyValue);
        });
}

// Compare-and-set: the field is replaced only when its current value matches expected, and the
// result tells whether a row changed.
DataStore::Batch::Value<bool> DataStore::Batch::ReplaceField(QStringView table, QStringView keyField,
                                                             const QString& keyValue, QStringView field,
                                                             const QString& expected,
                                                             const QString& replacement)
{
    // For example, a stored "  ab " matches an expected "ab", and a null matches an expected "".
    // The replacement is stored as given, untrimmed.
    const QString f = m_store.quoteField(table, field);
    // Compared as the programs read it: trimmed, with no text the same as an empty one.
    return queue<bool>(u"UPDATE "_s + m_store.quoteTable(table) + u" SET "_s + f + u" = ? WHERE "_s +
                           m_store.quoteField(table, keyField) + u" = ? AND LTRIM(RTRIM(COALESCE("_s + f +
                           u", ''))) = ?"_s,
                       {replacement, keyValue, expected}, [](const Rows& r) { return r.affected > 0; });
}

// Inserts one row with the given fields, each value converted through bindValue. The check is
// empty, so no outcome is tested here beyond what execAll itself reports.
void DataStore::Batch::InsertRow(QStringView table, const FieldValues& values)
{
    QStringList cols;
    QStringList marks;
    QVariantList binds;
    for (const auto& [field, value] : values) {
        cols << m_store.quoteField(table, field);
        marks << u"?"_s;
        binds << m_store.bindValue(table, field, value);
    }
    queueChange(u"INSERT INTO "_s + m_store.quoteTable(table) + u" ("_s + cols.join(u", "_s) +
                    u") VALUES ("_s + marks.join(u", "_s) + u')',
                binds, [](const Rows&) {});
}

// Deletes every row with the exact key and returns how many went, which is 0 rather than an error
// when none matched.
DataStore::Batch::Value<int> DataStore::Batch::DeleteRows(QStringView table, QStringView keyField,
                                                          const QString& keyValue)
{
    return queue<int>(u"DELETE FROM "_s + m_store.quoteTable(table) + u" WHERE "_s +
                          m_store.quoteField(table, keyField) + u" = ?"_s,
                      {keyValue}, [](const Rows& r) { return r.affected; });
}

// Deletes every row of the table without a WHERE clause and returns the affected count.
DataStore::Batch::Value<int> DataStore::Batch::DeleteAllRows(QStringView table)
{
    return queue<int>(u"DELETE FROM "_s + m_store.quoteTable(table), {},
                      [](const Rows& r) { return r.affected; });
}

// Raises zaixian by one on the nubo row with SettingsRowId and raises zuigao to match when it
// falls below the new count. For example, 4/4 becomes 5/5, while 4/9 becomes 5/9.
void DataStore::Batch::IncrementOnlineCount()
{
    const QString z = m_store.quoteField(u"nubo", u"zaixian");
    const QString g = m_store.quoteField(u"nubo", u"zuigao");
    // Both columns are set from the row as it was, so the peak follows the raised count.
    queueChange(u"UPDATE "_s + m_store.quoteTable(u"nubo") + u" SET "_s + z + u" = COALESCE("_s + z +
                    u", 0) + 1, "_s + g + u" = CASE WHEN COALESCE("_s + g + u", 0) < COALESCE("_s + z +
                    u", 0) + 1 THEN COALESCE("_s + z + u", 0) + 1 ELSE "_s + g + u" END WHERE "_s +
                    m_store.quoteField(u"nubo", u"id") + u" = ?"_s,
                {QString::fromUtf16(SettingsRowId)}, [](const Rows&) {});
}

// Lowers zaixian by one on the same row, with a null counting as 0. Neither change checks that the
// row exists.
void DataStore::Batch::DecrementOnlineCount()
{
    const QString z = m_store.quoteField(u"nubo", u"zaixian");
    queueChange(u"UPDATE "_s + m_store.quoteTable(u"nubo") + u" SET "_s + z + u" = COALESCE("_s + z +
                    u", 0) - 1 WHERE "_s + m_store.quoteField(u"nubo", u"id") + u" = ?"_s,
                {QString::fromUtf16(SettingsRowId)}, [](const Rows&) {});
}

// One operation on its own: a batch of one, sent at once.
template <typename Queue> auto DataStore::one(const char* operation, Queue queue)
{
    // The operation name comes from the caller's __func__, so a failed thread check names the
    // store method that was called.
    requireWorkerThread(operation);
    Batch batch(*this);
    // A queue lambda that returns nothing is a change. The else branch returns the Value's
    // contents after send, and it is only reached when no callback threw.
    if constexpr (std::is_void_v<decltype(queue(batch))>) {
        queue(batch);
        batch.send();
    } else {
        auto value = queue(batch);
        batch.send();
        return *value;
    }
}

QString DataStore::LookupField(QStringView table, QStringView keyField, const QString& keyValue,
                               QStringView field)
{
    // A missing row throws from send, so the caller gets NoRowError rather than an empty string.
    return one(__func__, [&](Batch& b) { return b.LookupField(table, keyField, keyValue, field); });
}

QString DataStore::LookupFieldOrEmpty(QStringView table, QStringView keyField, const QString& keyValue,
                                      QStringView field) noexcept
{
    // Every exception is swallowed, including NoRowError and any failure from execAll, so an empty
    // result cannot tell a missing row from an empty field.
    try {
        return LookupField(table, keyField, keyValue, field);
    } catch (...) {
        return {};
    }
}

QStringList DataStore::LookupFields(QStringView table, QStringView keyField, const QString& keyValue,
                                    const QStringList& fields)
{
    // One round trip that returns the trimmed fields in the given order, or throws when no row has
    // the key.
    return one(__func__, [&](Batch& b) { return b.LookupFields(table, keyField, keyValue, fields); });
}

DataStore::JoinedRow DataStore::LookupJoined(QStringView table, QStringView other, QStringView keyField,
                                             const QString& keyValue, const QStringList& fields,
                                             const QStringList& otherFields)
{
    // The join and all the reads travel in one statement. A missing row in table throws, and a
    // missing row in other leaves otherFields unset.
    return one(__func__, [&](Batch& b) {
        return b.LookupJoined(table, other, keyField, keyValue, fields, otherFields);
    });
}

QHash<QString, QStringList> DataStore::LookupManyFields(QStringView table, QStringView keyField,
                                                        const QStringList& keyValues,
                                                        const QStringList& fields)
{
    // An empty keyValues list returns an empty hash without sending anything, because the batch
    // sees no queued statement.
    return one(__func__, [&](Batch& b) { return b.LookupManyFields(table, keyField, keyValues, fields); });
}

QHash<QString, QString> DataStore::LookupMany(QStringView table, QStringView keyField,
                                              const QStringList& keyValues, QStringView field)
{
    // The result has one trimmed value per key found. Keys with no row are simply absent, and
    // nothing is thrown for them.
    return one(__func__, [&](Batch& b) { return b.LookupMany(table, keyField, keyValues, field); });
}

bool DataStore::RowExists(QStringView table, QStringView keyField, const QString& keyValue)
{
    // Only an exact key match counts, with no key-case option.
    return one(__func__, [&](Batch& b) { return b.RowExists(table, keyField, keyValue); });
}

int DataStore::UpdateFields(QStringView table, QStringView keyField, const QString& keyValue,
                            const FieldValues& values)
{
    // An empty values list returns 0 without a round trip; otherwise the result is the affected
    // count.
    return one(__func__, [&](Batch& b) { return b.UpdateFields(table, keyField, keyValue, values); });
}

double DataStore::AddToField(QStringView table, QStringView keyField, const QString& keyValue,
                             QStringView field, double delta)
{
    // Returns the field's value after the addition, read back in the same statement, and throws
    // NoRowError when the key matches no row.
    return one(__func__, [&](Batch& b) { return b.AddToField(table, keyField, keyValue, field, delta); });
}

int DataStore::AddToFieldIf(QStringView table, QStringView keyField, const QString& keyValue,
                            QStringView field, double delta, QStringView guardField,
                            const QVariant& guardValue)
{
    // A zero result covers both a missing key and a guard value that did not match, and the caller
    // cannot tell which.
    return one(__func__, [&](Batch& b) {
        return b.AddToFieldIf(table, keyField, keyValue, field, delta, guardField, guardValue);
    });
}

bool DataStore::ReplaceField(QStringView table, QStringView keyField, const QString& keyValue,
                             QStringView field, const QString& expected, const QString& replacement)
{
    // Returns false, without throwing, when the key is missing or the trimmed current value
    // differs from expected.
    return one(__func__, [&](Batch& b) {
        return b.ReplaceField(table, keyField, keyValue, field, expected, replacement);
    });
}

int DataStore::DeleteRows(QStringView table, QStringView keyField, const QString& keyValue)
{
    // Returns the number of rows deleted, which may be more than one when several rows share the
    // key.
    return one(__func__, [&](Batch& b) { return b.DeleteRows(table, keyField, keyValue); });
}

int DataStore::DeleteAllRows(QStringView table)
{
    // Returns the number of rows removed from the whole table.
    return one(__func__, [&](Batch& b) { return b.DeleteAllRows(table); });
}

void DataStore::AppendToField(QStringView table, QStringView keyField, const QString& keyValue,
                              QStringView field, const QString& text)
{
    // Throws NoRowError after the round trip when no row took the appended text.
    one(__func__, [&](Batch& b) { b.AppendToField(table, keyField, keyValue, field, text); });
}

void DataStore::RaiseField(QStringView table, QStringView keyField, const QString& keyValue,
                           QStringView field, double delta)
{
    // Throws NoRowError when no row has the key; the new value is not returned.
    one(__func__, [&](Batch& b) { b.RaiseField(table, keyField, keyValue, field, delta); });
}

void DataStore::LockRow(QStringView table, QStringView keyField, const QString& keyValue)
{
    // The lock is held only as long as the transaction execAll runs this batch in.
    one(__func__, [&](Batch& b) { b.LockRow(table, keyField, keyValue); });
}

void DataStore::InsertRow(QStringView table, const FieldValues& values)
{
    // The empty check means that only execAll itself can report a failed insert.
    one(__func__, [&](Batch& b) { b.InsertRow(table, values); });
}

void DataStore::IncrementOnlineCount()
{
    // Sent on its own, so the count and the peak change together in the single statement.
    one(__func__, [&](Batch& b) { b.IncrementOnlineCount(); });
}

void DataStore::DecrementOnlineCount()
{
    // There is no check that the nubo row exists, so a missing row passes silently.
    one(__func__, [&](Batch& b) { b.DecrementOnlineCount(); });
}

} // namespace vela
