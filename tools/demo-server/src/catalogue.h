#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

// One app row of the catalogue as the store page needs it, addresses resolved.
struct CatalogueApp
{
    QString id;
    QString name;
    QString url;
    QString logo;
    int width = 0;
    int height = 0;
};

// The demo catalogue: one JSON file whose tables mirror the database's catalogue
// and settings rows. Every value is a string; "{site}" stands for the address of
// the demo server and is filled in by whoever hands the values on.
class Catalogue final
{
public:
    static std::optional<Catalogue> load(const QString& fileName, QString* error);
    static std::optional<Catalogue> fromJson(const QByteArray& json, QString* error);

    static QString withSite(const QString& value, const QString& siteAddress);

    QList<QJsonObject> rows(const QString& table) const;
    QJsonObject settings() const;
    QList<CatalogueApp> apps(const QString& siteAddress) const;

private:
    QJsonObject m_root;
};
