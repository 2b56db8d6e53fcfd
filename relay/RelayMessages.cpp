/*
 * Builds the companion's toast and its message desk on the platform's screen and browser, and
 * passes each show request to one of them. Every pop-up comes from the one message() builder, so
 * account messages and the companion's own notices get the same addressee line. That line reads
 * the account from the desk's shared state at build time, so the account should be set there
 * before a kind 2 message is built.
 */
#include "RelayMessages.h"

#include "platform/Platform.h"

using namespace Qt::StringLiterals;

namespace parlo {

RelayMessages::RelayMessages(const vela::Platform& platform, const QString& installRoot,
                             vela::DataStore& store)
    : m_toaster(*platform.screen), m_desk(*platform.screen, *platform.browser, installRoot, store)
{
    // The pop-ups stand just above the taskbar, measured as the client's service form does.
    const QRect screen = platform.screen->screenTwips();
    const QRect work = platform.screen->workAreaTwips();
    // The taskbar height is the gap between the screen's bottom edge and the work area's bottom
    // edge, in twips: a 768 px screen with a 728 px work area gives 40 px. It is clamped at zero,
    // so a work area reaching below the screen gives no negative height.
    m_desk.setTaskbarHeightTwips(std::max(0, screen.y() + screen.height() - (work.y() + work.height())));
}

void RelayMessages::ShowToast(const QString& text) noexcept
{
    // Any exception from the toaster stops here: with noexcept, an exception escaping this
    // function would end the program.
    try {
        m_toaster.ShowToast(text);
    } catch (...) {
    }
}

void RelayMessages::ShowTip(const QString& text)
{
    m_desk.ShowTip(text);
}

void RelayMessages::KeepOnTop()
{
    // The pop-ups are raised after the tip bar, so they end up above it.
    if (vela::TipBar* bar = m_desk.tipBar())
        bar->raise();
    for (vela::MessagePopup* popup : m_desk.popups())
        popup->raise();
}

vela::PopupMessage RelayMessages::message(const QString& sender, const QString& title, const QString& text,
                                          int kind, const QString& link)
{
    vela::PopupMessage m;
    m.kind = kind;
    m.sender = sender;
    m.title = title;
    m.text = text;
    m.link = link;
    // Only kind 2 gets the addressee line, built from state().account as it is at this call.
    if (kind == 2)
        m.addressee = u"亲爱的 "_s + state().account + u" ，"_s;
    return m;
}

vela::MessagePopup* RelayMessages::ShowPopup(const QString& sender, const QString& title, const QString& text,
                                             int kind, const QString& link)
{
    return m_desk.OpenMessagePopup(message(sender, title, text, kind, link));
}

vela::MessagePopup* RelayMessages::ShowAccountNotice(const QString& sender, const QString& title,
                                                     const QString& text)
{
    // This is built as kind 2 so it gets the addressee line, then marked as not from the
    // operators, which sets it apart from messages shown through ShowPopup.
    vela::PopupMessage notice = message(sender, title, text, 2, u"none"_s);
    notice.fromOperators = false;
    return m_desk.OpenMessagePopup(notice);
}

} // namespace parlo
