#pragma once

#include "datastore/DataStore.h"

#include <QCursor>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <optional>
#include <utility>

namespace vela {

// A user's action that waits for an answer (the store, a download). While it is pending, the
// same action started again does nothing; from BusyDelayMs on, the window it concerns shows the
// busy cursor until the answer has come. It lives and dies with that window, and so do the
// answers handed to it: a closed window never receives one.
class PendingAction final : public QObject
{
    Q_OBJECT
public:
    static constexpr int BusyDelayMs = 150;

    explicit PendingAction(QWidget* window);
    ~PendingAction() override;
    // The action of window, made on first use.
    static PendingAction* of(QWidget* window);

    // Starts the action; false, and nothing changes, when it is pending already.
    bool begin();
    // The answer has come: the window's cursors are as they were.
    void end();
    bool isPending() const { return m_pending; }
    // Whether the busy cursor shows (for tests).
    bool showsBusy() const { return m_busyShown; }

    // Hands work to the store's worker as this action: nothing when the action is pending, else
    // done(answer) runs on this thread once the answer has come (the action has ended by then).
    // False when the action was pending already.
    template <typename Work, typename Done> bool ask(DataStore& store, Work work, Done done)
    {
        if (!begin())
            return false;
        store.Ask(this, std::move(work), [this, done = std::move(done)](const auto& answer) mutable {
            end();
            done(answer);
        });
        return true;
    }

signals:
    void ended();

private:
    void showBusy();
    void restoreCursors();

    QPointer<QWidget> m_window;
    QTimer m_busyDelay;
    bool m_pending = false;
    bool m_busyShown = false;
    // The widgets given the busy cursor, with the cursor each had of its own (none: it had none).
    QList<QPair<QPointer<QWidget>, std::optional<QCursor>>> m_cursors;
};

} // namespace vela
