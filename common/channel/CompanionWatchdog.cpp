/*
 * Probes the companion's relay endpoint on a timer and starts the companion when nothing answers
 * there. Each timeout runs CheckCompanion, which keeps only one probe in flight. Its reply clears
 * the busy flag, starts the companion only when there was no answer, and reports through
 * companionStarted and checked. StartCompanion passes the channel's run key and next sequence
 * number to the new process.
 */
#include "CompanionWatchdog.h"

#include "platform/Platform.h"

#include <QDir>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace vela {

CompanionWatchdog::CompanionWatchdog(const LocalChannel& channel, ProgramStarter& starter,
                                     QString installRoot, QObject* parent)
    : QObject(parent), m_channel(channel), m_starter(starter), m_installRoot(std::move(installRoot)),
      m_timer(new QTimer(this))
{
    m_timer->setObjectName(u"companionwatchdog"_s);
    m_timer->setInterval(IntervalMs);
    connect(m_timer, &QTimer::timeout, this, &CompanionWatchdog::CheckCompanion);
}

void CompanionWatchdog::start()
{
    m_timer->start();
}

void CompanionWatchdog::stop()
{
    m_timer->stop();
}

bool CompanionWatchdog::isRunning() const
{
    return m_timer->isActive();
}

QString CompanionWatchdog::companionPath() const
{
#if defined(Q_OS_WIN)
    return QDir(m_installRoot).filePath(u"Parlo.exe"_s);
#else
    return QDir(m_installRoot).filePath(u"Parlo"_s);
#endif
}

void CompanionWatchdog::CheckCompanion()
{
    // A tick that comes while a probe still waits is dropped, so a slow answer never leads to a
    // second start.
    if (m_checking)
        return;
    m_checking = true;
    m_channel.probe(endpoint::RelayAuth(), this, [this](const ChannelResult& present) {
        m_checking = false;
        // Timeout or Refused means something holds the endpoint, so neither starts the companion.
        // started is false when the start request fails.
        const bool started = present.error == ChannelError::NoAnswer && StartCompanion();
        if (started)
            emit companionStarted();
        emit checked(started);
    });
}

bool CompanionWatchdog::StartCompanion()
{
    // With the number of the next string the client will seal: nothing sealed before the
    // companion started was meant for it.
    return m_starter.start(
        companionPath(), {},
        {{QString::fromLatin1(LocalChannel::RunKeyVariable), QString::fromLatin1(m_channel.runKey().toHex())},
         {QString::fromLatin1(LocalChannel::NextSequenceVariable),
          QString::number(m_channel.nextSequence())}});
}

} // namespace vela
