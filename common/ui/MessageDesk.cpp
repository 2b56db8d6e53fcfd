#include "MessageDesk.h"

#include "platform/Platform.h"

#include <algorithm>
#include <utility>

namespace vela {

MessageDesk::MessageDesk(const ScreenMetrics& screen, BrowserOpener& browser, QString installRoot,
                         DataStore& store)
    : m_screen(screen), m_browser(browser), m_installRoot(std::move(installRoot)), m_store(store)
{
}

MessageDesk::~MessageDesk()
{
    delete m_tipBar.data();
    // Taken out first: a pop-up's end would otherwise stack the others again.
    for (const Stacked& p : std::exchange(m_popups, {}))
        delete p.popup.data();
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
    m_popups.removeIf([](const Stacked& p) { return p.popup.isNull(); });
    auto* popup =
        new MessagePopup(m_screen, m_taskbarHeight, m_browser, m_installRoot, m_state, m_store, message);
    m_popups.append(Stacked{popup, QPointer<MessagePopup>(popup)});
    // A pop-up keeps its place while it fades out; once it is gone the others close up.
    QObject::connect(popup, &QObject::destroyed, &m_popupEnds, [this](QObject* gone) { stackPopups(gone); });
    stackPopups();
    popup->show();
    return popup;
}

void MessageDesk::stackPopups(const QObject* gone)
{
    // A pop-up on its way out is no pop-up any more while it tells of its end: it is known by the
    // object it was, never looked at as a pop-up.
    m_popups.removeIf([gone](const Stacked& p) { return p.popup.isNull() || p.identity == gone; });
    const QRect screen = m_screen.screenTwips();
    const int bottom = screen.y() + screen.height() - m_taskbarHeight;
    const int perColumn = std::max(1, (bottom - screen.y()) / MessagePopup::HeightTwips);
    const int columns = std::max(1, screen.width() / MessagePopup::WidthTwips);
    for (qsizetype i = 0; i < m_popups.size(); ++i) {
        // A screen full of pop-ups starts again at the corner rather than leave it.
        const int place = int(i % (qsizetype(perColumn) * columns));
        const int column = place / perColumn;
        const int row = place % perColumn;
        m_popups.at(i).popup->moveToTwips(
            {screen.x() + screen.width() - (column + 1) * MessagePopup::WidthTwips,
             bottom - (row + 1) * MessagePopup::HeightTwips});
    }
}

QList<MessagePopup*> MessageDesk::popups() const
{
    QList<MessagePopup*> up;
    for (const Stacked& p : m_popups) {
        if (!p.popup.isNull())
            up << p.popup.data();
    }
    return up;
}

} // namespace vela
