#pragma once

#include <QString>
#include <QStringView>

namespace vela {

// Every address on the maker's web server is built here: one slash between the site and the
// path, whatever slashes each brings ("http://host/" + "/go" -> "http://host/go"); an empty
// path is the site's root ("http://host/").
QString JoinAddress(QStringView site, QStringView path);

} // namespace vela
