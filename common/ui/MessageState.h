#pragma once

#include <QString>

namespace vela {

// Which operators' messages a program is showing and which the user has closed. The tip bar
// and the message pop-ups read and write it; the program fills it in.
struct MessageState
{
    QString currentTipName = QStringLiteral("none");
    QString lastTipName;
    QString tipLink;
    QString currentGlobalTitle;
    QString lastGlobalTitle;
    QString currentAccountTitle;
    QString lastAccountTitle;
    // Kind of the pop-up shown last: 1 to everybody, 2 to the signed-in account.
    int lastShownKind = 0;
    // The signed-in account, for account messages.
    QString account;
};

// A link of "none" (or none at all) opens nothing.
inline bool HasLink(const QString& link)
{
    return !link.trimmed().isEmpty() && link.trimmed() != QStringLiteral("none");
}

} // namespace vela
