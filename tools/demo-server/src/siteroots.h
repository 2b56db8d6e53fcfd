#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Maps a request path onto files below a list of root folders (the hand-written
// site first, then the generated pictures) and never outside them.
class SiteRoots final
{
public:
    enum class Outcome
    {
        Found,
        NotFound,
        Refused
    };
    struct Lookup
    {
        Outcome outcome = Outcome::NotFound;
        QString file;
    };

    explicit SiteRoots(const QStringList& roots);

    // path is the decoded path of the request, starting with "/".
    Lookup resolve(const QString& path) const;

    static QByteArray contentType(const QString& fileName);

private:
    QStringList m_roots; // canonical, without trailing separator
};
