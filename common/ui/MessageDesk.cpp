#include "MessageDesk.h"

namespace vela {

MessageDesk::MessageDesk(const ScreenMetrics& screen, BrowserOpener& browser, QString installRoot,
                         DataStore& store)
    : m_screen(screen), m_browser(browser), m_installRoot(std::move(installRoot)), m_store(store)
{
}

MessageDesk::~MessageDesk()
{
    delete m_tipBar.data();
    for (const QPointer<MessagePopup>& p : std::as_const(m_popups))
        delete p.data();
}

void MessageDesk::ShowTip(const QString& text)
{
    if (!m_tipBar)
        m_tipBar = new TipBar(m_screen, m_browser, m_installRoot, m_state);
    m_tipBar->setTip(text);
    m_tipBar->show();
}

MessagePopup* MessageDesk::OpenMessagePopup(const PopupMessage& message)
{
    m_popups.removeAll(nullptr);
    auto* popup =
        new MessagePopup(m_screen, m_taskbarHeight, m_browser, m_installRoot, m_state, m_store, message);
    m_popups << popup;
    popup->show();
    return popup;
}

QList<MessagePopup*> MessageDesk::popups() const
{
    QList<MessagePopup*> up;
    for (const QPointer<MessagePopup>& p : m_popups) {
        if (p)
            up << p.data();
    }
    return up;
}

} // namespace vela
