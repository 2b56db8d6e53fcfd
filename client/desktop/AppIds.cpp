/*
 * Treats an id text as consecutive IdLength-wide slots, where slot k starts at (k-1)×IdLength.
 * With IdLength 5, app 3 is characters 10 to 14.
 */
#include "AppIds.h"

namespace vela::appids {

QString At(const QString& ids, int k)
{
    if (k < 1)
        return {};
    return ids.mid(qsizetype(k - 1) * IdLength, IdLength);
}

bool Contains(const QString& ids, const QString& id)
{
    if (id.size() != IdLength)
        return false;
    // The scan steps a whole slot at a time, so a trailing partial slot is never compared.
    for (qsizetype at = 0; at + IdLength <= ids.size(); at += IdLength)
        if (QStringView(ids).mid(at, IdLength) == id)
            return true;
    return false;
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
