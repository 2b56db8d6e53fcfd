/*
 * Drops every trailing slash from the site and every leading slash from the path, then joins them
 * with one slash.
 */
#include "Addresses.h"

namespace vela {

QString JoinAddress(QStringView site, QStringView path)
{
    while (site.endsWith(u'/'))
        site.chop(1);
    while (path.startsWith(u'/'))
        path = path.mid(1);
    QString address;
    address.reserve(site.size() + 1 + path.size());
    address += site;
    address += u'/';
    address += path;
    return address;
}

} // namespace vela
