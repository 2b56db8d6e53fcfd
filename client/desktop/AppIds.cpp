#include "AppIds.h"

namespace vela::appids {

QString At(const QString& ids, int k)
{
    if (k < 1)
        return {};
    return ids.mid(qsizetype(k - 1) * IdLength, IdLength);
}

QString Appended(const QString& ids, const QString& id)
{
    return ids + id;
}

QString Removed(const QString& ids, int k)
{
    if (At(ids, k).isEmpty())
        return ids;
    QString rest = ids;
    return rest.remove(qsizetype(k - 1) * IdLength, IdLength);
}

} // namespace vela::appids
