#pragma once

#include "LocalChannel.h"

#include <QObject>
#include <QString>

class QTimer;

namespace vela {

class ProgramStarter;

// The client's side of the tie between the two programs: every five seconds it asks whether the
// companion answers on its relay topic and starts it from the install root when nobody does.
class CompanionWatchdog final : public QObject
{
    Q_OBJECT
public:
    static constexpr int IntervalMs = 5000;

    CompanionWatchdog(const LocalChannel& channel, ProgramStarter& starter, QString installRoot,
                      QObject* parent = nullptr);

    // Runs the check every IntervalMs from now on.
    void start();
    void stop();
    bool isRunning() const;

    // Starts the companion from the install root, handing it the channel's run key and next
    // sequence number (in its environment, never on its command line). True when the start was
    // asked for.
    bool StartCompanion();

    // One check: asks whether the companion answers and starts it when nobody does (then
    // companionStarted). A companion that is there but slow is left alone. While a check waits for
    // its answer, another starts nothing.
    void CheckCompanion();
    bool isChecking() const { return m_checking; }

    // InstallRoot + "/Parlo".
    QString companionPath() const;

signals:
    void companionStarted();
    // A check has ended; started says whether it started the companion.
    void checked(bool started);

private:
    LocalChannel m_channel;
    ProgramStarter& m_starter;
    QString m_installRoot;
    QTimer* m_timer;
    bool m_checking = false;
};

} // namespace vela
