#pragma once

#include <QUrl>
#include <QWidget>

namespace vela {

// The advert banner: a small web view without scroll bars or context menu.
QWidget* CreateAdBanner(QWidget* parent, const QUrl& address);

} // namespace vela
