#pragma once

#include "catalogue.h"

#include <QByteArray>
#include <QString>
#include <functional>

// The app store page. Each app's "添加" link navigates to "NUBO:" + its name,
// which the client's app window turns into an install request.
namespace StorePage {

// Returns a one-line blurb for an app, or empty text.
using Blurb = std::function<QString(const CatalogueApp&)>;

QByteArray render(const QList<CatalogueApp>& apps, const Blurb& blurb);

QString escapeHtml(const QString& text);

} // namespace StorePage
