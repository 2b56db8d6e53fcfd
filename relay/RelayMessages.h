#pragma once

#include "ui/MessageDesk.h"
#include "ui/Toast.h"

#include <QString>

namespace vela {
class DataStore;
struct Platform;
} // namespace vela

namespace parlo {

// What the companion shows the user: its toast, its tip bar and its message pop-ups, and the
// memory of which messages were shown and closed that those windows share.
class RelayMessages final
{
public:
    RelayMessages(const vela::Platform& platform, const QString& installRoot, vela::DataStore& store);

    vela::MessageState& state() { return m_desk.state(); }
    vela::MessageDesk& desk() { return m_desk; }
    vela::Toaster& toaster() { return m_toaster; }

    // Nothing that goes wrong in a toast concerns the companion.
    void ShowToast(const QString& text) noexcept;
    // The tip bar with text; set the tip's link in state() beforehand.
    void ShowTip(const QString& text);
    // A new pop-up for one message. Kind 2 (to the account) carries the addressee line.
    vela::MessagePopup* ShowPopup(const QString& sender, const QString& title, const QString& text, int kind,
                                  const QString& link);
    // A pop-up of the companion's own to the account (the level-up): it looks like an account
    // message, addressee line included, but has no link and closing it records nothing.
    vela::MessagePopup* ShowAccountNotice(const QString& sender, const QString& title, const QString& text);

    // Puts the tip bar and the pop-ups back on top, the newest pop-up uppermost. Window managers
    // keep topmost windows up by themselves; without one, the client's full-screen windows,
    // mapped later, would cover them.
    void KeepOnTop();

private:
    vela::PopupMessage message(const QString& sender, const QString& title, const QString& text, int kind,
                               const QString& link);

    vela::Toaster m_toaster;
    vela::MessageDesk m_desk;
};

} // namespace parlo
