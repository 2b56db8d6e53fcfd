#pragma once

#include "datastore/ConnectionSettings.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <optional>

namespace vela {

// What an installation configures, read from bin/vela.ini under the install root.
struct InstallSettings
{
    static constexpr char16_t FileName[] = u"bin/vela.ini";

    ConnectionSettings database;
    QUrl site;       // the maker's web server; paths such as /appstore are appended
    QUrl dateServer; // answers HEAD with a Date header
    QStringList blockedAdHosts;
    // The share services' addresses ([share]: xinlang, qqweibo, qqkongjian, renren, kaixin), so an
    // operator can replace a service that has closed. Defaults are the services' own hosts.
    QMap<QString, QUrl> shareHosts = DefaultShareHosts();
    static QMap<QString, QUrl> DefaultShareHosts();
    // What the client shares with the outside companion program "nuboz" ([nuboz]: weight1,
    // weight2, tag): the two weights of the account's check value and the six-character tag
    // (lower-case letters and digits) at the end of the message.
    struct Companion
    {
        int weight1 = 37;
        int weight2 = 53;
        QString tag = QStringLiteral("nbz7q1");
    };
    Companion companion;

    // The settings of the installation at installRoot; nullopt with a message the user can act on.
    static std::optional<InstallSettings> load(const QString& installRoot, QString* error);
    // The same from settings files other than the root's own (an installed package's system-wide
    // file and the user's own); relative paths stay relative to installRoot.
    static std::optional<InstallSettings> load(const QString& installRoot, const QStringList& files,
                                               QString* error);

    // The address of a path on the maker's web server ("/appstore" -> "http://host/appstore").
    QString siteAddress(QStringView path) const;
};

} // namespace vela
