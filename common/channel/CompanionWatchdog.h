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

    // Starts the companion from the install root, handing it the channel's run key (in its
    // environment, never on its command line). True when the start was asked for.
    bool StartCompanion();

    // One check: starts the companion when nobody answers. A companion that is there but slow is
    // left alone. True when a start was asked for.
    bool CheckCompanion();

    // InstallRoot + "/Parlo".
    QString companionPath() const;

signals:
    void companionStarted();

private:
    LocalChannel m_channel;
    ProgramStarter& m_starter;
    QString m_installRoot;
    QTimer* m_timer;
    bool m_checking = false;
};

} // namespace vela
