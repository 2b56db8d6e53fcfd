/*
 * Loads the demo catalogue JSON and hands out its tables as lists of rows. fromJson accepts a root
 * object whose every value is either one row object or an array of row objects, and whose every
 * field value is a string; anything else fails with a message naming the table, the row index or
 * the field. Once loaded, rows, settings and apps read the stored root without further checks, and
 * apps turns each app row into a CatalogueApp with {site} replaced by the given address.
 */
#include "catalogue.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

using namespace Qt::StringLiterals;

namespace {

// The seeder writes every value as text, so a number or null here would seed
// differently from what the store page shows; reject it early.
bool allStrings(const QJsonObject& row, const QString& where, QString* error)
{
    // Stops at the first field that is not a string; for example a number in the fourth app row
    // reports app[3]: field "appwidth" is not a string.
    for (auto it = row.begin(); it != row.end(); ++it) {
        if (!it.value().isString()) {
            if (error)
                *error = u"%1: field \"%2\" is not a string"_s.arg(where, it.key());
            return false;
        }
    }
    return true;
}

} // namespace

std::optional<Catalogue> Catalogue::load(const QString& fileName, QString* error)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = u"cannot read %1: %2"_s.arg(fileName, file.errorString());
        return std::nullopt;
    }
    // Only a read error is reported here; all checks on the content are left to fromJson.
    return fromJson(file.readAll(), error);
}

std::optional<Catalogue> Catalogue::fromJson(const QByteArray& json, QString* error)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    // Both invalid JSON and a valid document whose top level is an array end here.
    if (!document.isObject()) {
        if (error)
            *error = u"catalogue is not a JSON object: %1"_s.arg(parseError.errorString());
        return std::nullopt;
    }
    Catalogue catalogue;
    catalogue.m_root = document.object();
    for (auto it = catalogue.m_root.begin(); it != catalogue.m_root.end(); ++it) {
        if (it.value().isObject()) {
            if (!allStrings(it.value().toObject(), it.key(), error))
                return std::nullopt;
        } else if (it.value().isArray()) {
            const QJsonArray array = it.value().toArray();
            for (qsizetype i = 0; i < array.size(); ++i) {
                // The table name with the row index, used in every error about that row.
                const QString where = u"%1[%2]"_s.arg(it.key()).arg(i);
                if (!array.at(i).isObject()) {
                    if (error)
                        *error = where + u": not an object"_s;
                    return std::nullopt;
                }
                if (!allStrings(array.at(i).toObject(), where, error))
                    return std::nullopt;
            }
        } else {
            if (error)
                *error = u"table \"%1\" is neither a row nor a list of rows"_s.arg(it.key());
            return std::nullopt;
        }
    }
    return catalogue;
}

QString Catalogue::withSite(const QString& value, const QString& siteAddress)
{
    QString result = value;
    // Replaces every occurrence of {site}, not just a leading one.
    return result.replace(u"{site}"_s, siteAddress);
}

QList<QJsonObject> Catalogue::rows(const QString& table) const
{
    QList<QJsonObject> result;
    // A missing table yields an undefined value whose toArray is empty, so the result is an empty
    // list.
    const QJsonValue value = m_root.value(table);
    if (value.isObject()) {
        // A table stored as a single object comes back as a one-row list, so callers treat both
        // shapes alike.
        result.append(value.toObject());
    } else {
        const QJsonArray array = value.toArray();
        for (const QJsonValue& row : array)
            result.append(row.toObject());
    }
    return result;
}

QJsonObject Catalogue::settings() const
{
    // Settings come from the nubo table; if it is missing or a list, the result is an empty
    // object.
    return m_root.value(u"nubo"_s).toObject();
}

QList<CatalogueApp> Catalogue::apps(const QString& siteAddress) const
{
    QList<CatalogueApp> result;
    const QList<QJsonObject> appRows = rows(u"app"_s);
    for (const QJsonObject& row : appRows) {
        CatalogueApp app;
        app.id = row.value(u"appid"_s).toString();
        app.name = row.value(u"appname"_s).toString();
        app.url = withSite(row.value(u"appurl"_s).toString(), siteAddress);
        app.logo = withSite(row.value(u"applogo"_s).toString(), siteAddress);
        // Width and height are strings in the catalogue; text that is not a whole number gives 0.
        app.width = row.value(u"appwidth"_s).toString().toInt();
        app.height = row.value(u"appheight"_s).toString().toInt();
        result.append(app);
    }
    return result;
}
