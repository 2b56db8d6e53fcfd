#pragma once

#include "MessagePopup.h"
#include "MessageState.h"
#include "TipBar.h"

#include <QList>
#include <QObject>
#include <QPointer>

namespace vela {

class BrowserOpener;
class DataStore;
class ScreenMetrics;

// Owns a program's operators' message windows: the one tip bar and the pop-ups that are up,
// and the message state they share. The pop-ups hand their writes to the store's worker, so the
// store must outlive the desk.
class MessageDesk final
{
public:
    MessageDesk(const ScreenMetrics& screen, BrowserOpener& browser, QString installRoot, DataStore& store);
    ~MessageDesk();
    MessageDesk(const MessageDesk&) = delete;
    MessageDesk& operator=(const MessageDesk&) = delete;

    MessageState& state() { return m_state; }
    // The taskbar's height in twips; pop-ups sit just above it.
    void setTaskbarHeightTwips(int twips) { m_taskbarHeight = twips; }

    // Creates the tip bar if it is not up, puts text into it and shows it; a bar that is up
    // keeps its place and takes the new text. Set the tip's name and link beforehand.
    void ShowTip(const QString& text);
    TipBar* tipBar() const { return m_tipBar; }

    // A new pop-up for one message, fading in. Several may be up at once: like desktop
    // notifications they stack upwards from the corner above the taskbar, the newest on top, in a
    // further column to the left when the screen's top is reached, and when one has faded out
    // and gone, those above it move down into its place.
    MessagePopup* OpenMessagePopup(const PopupMessage& message);
    // The pop-ups that are up, oldest first.
    QList<MessagePopup*> popups() const;

private:
    // Places the pop-ups that are up, leaving out gone, which is being destroyed.
    void stackPopups(const QObject* gone = nullptr);

    const ScreenMetrics& m_screen;
    BrowserOpener& m_browser;
    QString m_installRoot;
    DataStore& m_store;
    MessageState m_state;
    int m_taskbarHeight = 0;
    QPointer<TipBar> m_tipBar;
    struct Stacked
    {
        const QObject* identity; // taken while the pop-up was whole
        QPointer<MessagePopup> popup;
    };
    QList<Stacked> m_popups;
    // Receives the pop-ups' ends while the desk lives.
    QObject m_popupEnds;
};

} // namespace vela
