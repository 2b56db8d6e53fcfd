#include "FileNames.h"

using namespace Qt::StringLiterals;

namespace vela {

bool IsSafeFileName(const QString& name)
{
    if (name.isEmpty() || name.contains(u".."_s))
        return false;
    for (const QChar c : name) {
        if (c == u'/' || c == u'\\' || c == u':' || c.unicode() < 0x20 || c.unicode() == 0x7f)
            return false;
    }
    // A name of spaces or dots alone is no name on every file system we meet.
    return !name.trimmed().isEmpty() && name != u"."_s;
}

} // namespace vela
