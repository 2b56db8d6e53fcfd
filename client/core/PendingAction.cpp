/*
 * Tracks one pending action per window. begin marks it pending and starts a single-shot timer. If
 * end has not come when the timer fires, showBusy puts the busy cursor on the window and on each
 * child that has a cursor of its own, recording what each had. Both end and the destructor call
 * restoreCursors, which puts those cursors back and clears the record, so a second end changes
 * nothing.
 */
#include "PendingAction.h"

namespace vela {

PendingAction::PendingAction(QWidget* window) : QObject(window), m_window(window)
{
    m_busyDelay.setSingleShot(true);
    m_busyDelay.setInterval(BusyDelayMs);
    connect(&m_busyDelay, &QTimer::timeout, this, &PendingAction::showBusy);
}

PendingAction* PendingAction::of(QWidget* window)
{
    // Only direct children are searched, so a nested widget's own action is never taken for this
    // window's.
    if (auto* found = window->findChild<PendingAction*>(QString(), Qt::FindDirectChildrenOnly))
        return found;
    return new PendingAction(window);
}

PendingAction::~PendingAction()
{
    restoreCursors();
}

bool PendingAction::begin()
{
    if (m_pending)
        return false;
    m_pending = true;
    m_busyDelay.start();
    return true;
}

void PendingAction::end()
{
    if (!m_pending)
        return;
    m_pending = false;
    m_busyDelay.stop();
    restoreCursors();
    emit ended();
}

void PendingAction::showBusy()
{
    if (!m_window || m_busyShown)
        return;
    m_busyShown = true;
    // The window and every control of it that has a cursor of its own (an icon's pointing hand
    // would otherwise hide the sign over the very control that was pressed).
    QList<QWidget*> widgets{m_window};
    const QList<QWidget*> children = m_window->findChildren<QWidget*>();
    for (QWidget* child : children)
        if (child->testAttribute(Qt::WA_SetCursor))
            widgets << child;
    for (QWidget* w : widgets) {
        std::optional<QCursor> own;
        if (w->testAttribute(Qt::WA_SetCursor))
            own = w->cursor();
        // The widget's own cursor is recorded before it is overwritten, so restoreCursors can tell
        // a set cursor from an inherited one.
        m_cursors.append({w, own});
        w->setCursor(Qt::BusyCursor);
    }
}

void PendingAction::restoreCursors()
{
    for (const auto& [widget, own] : std::as_const(m_cursors)) {
        if (!widget)
            continue;
        if (own)
            widget->setCursor(*own);
        else
            widget->unsetCursor();
    }
    m_cursors.clear();
    m_busyShown = false;
}

} // namespace vela
