#include "siteroots.h"

#include <QFileInfo>
#include <QHash>

using namespace Qt::StringLiterals;

namespace {

// A path that tries to climb or hides a separator is refused outright rather
// than cleaned up, so nobody mistakes a cleaned path for what was asked.
bool isSafePath(const QString& path)
{
    if (!path.startsWith(u'/') || path.contains(u'\\') || path.contains(QChar(0)))
        return false;
    const QStringList segments = path.split(u'/');
    for (const QString& segment : segments) {
        if (segment == u".."_s || segment == u"."_s)
            return false;
    }
    return true;
}

bool isInside(const QString& file, const QString& root)
{
    return file.startsWith(root + u'/');
}

} // namespace

SiteRoots::SiteRoots(const QStringList& roots)
{
    for (const QString& root : roots) {
        const QString canonical = QFileInfo(root).canonicalFilePath();
        if (!canonical.isEmpty())
            m_roots.append(canonical);
    }
}

SiteRoots::Lookup SiteRoots::resolve(const QString& path) const
{
    if (!isSafePath(path))
        return {Outcome::Refused, {}};

    for (const QString& root : m_roots) {
        const QString base = root + path;
        // "/go" and "/" are pages, not files: try the usual page names too.
        const QStringList candidates = {base, base + u".html"_s, base + u"/index.html"_s};
        for (const QString& candidate : candidates) {
            const QFileInfo info(candidate);
            if (!info.isFile())
                continue;
            // Symbolic links must not lead out of the root either.
            const QString canonical = info.canonicalFilePath();
            if (isInside(canonical, root))
                return {Outcome::Found, canonical};
            return {Outcome::Refused, {}};
        }
    }
    return {Outcome::NotFound, {}};
}

QByteArray SiteRoots::contentType(const QString& fileName)
{
    static const QHash<QString, QByteArray> types = {
        {u"html"_s, "text/html; charset=utf-8"},
        {u"htm"_s, "text/html; charset=utf-8"},
        {u"css"_s, "text/css; charset=utf-8"},
        {u"js"_s, "text/javascript; charset=utf-8"},
        {u"json"_s, "application/json; charset=utf-8"},
        {u"txt"_s, "text/plain; charset=utf-8"},
        {u"png"_s, "image/png"},
        {u"jpg"_s, "image/jpeg"},
        {u"jpeg"_s, "image/jpeg"},
        {u"gif"_s, "image/gif"},
        {u"webp"_s, "image/webp"},
        {u"svg"_s, "image/svg+xml"},
        {u"ico"_s, "image/x-icon"},
    };
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    return types.value(suffix, "application/octet-stream");
}
