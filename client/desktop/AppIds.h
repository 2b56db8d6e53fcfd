#pragma once

#include <QString>

namespace vela::appids {

// A screen's apps are stored as one text of fixed-width app ids in their order on the screen
// ([userapp] appid1 … appid5). Loading, adding and deleting an app all go through these.
inline constexpr int IdLength = 5;

// The id of app k (1 is the first); empty past the end of the text.
QString At(const QString& ids, int k);
// Whether id is one of the apps: whole ids only, so an id that happens to appear across the joint
// of two others does not count.
bool Contains(const QString& ids, const QString& id);
// The text with id added after the last app.
QString Appended(const QString& ids, const QString& id);
// The text without app k; the apps after it move forward. Unchanged when there is no app k.
QString Removed(const QString& ids, int k);

} // namespace vela::appids
