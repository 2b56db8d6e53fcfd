#pragma once

#include <QImage>

namespace Banners {

// The picture above the login panel.
QImage loginBanner();

} // namespace Banners
