#pragma once

#include <QImage>

namespace Leaf {

constexpr int frameCount = 36;

// One frame of the login panel's leaf: it sways, turns over and comes back,
// so the frames loop without a jump.
QImage frame(int index);

} // namespace Leaf
