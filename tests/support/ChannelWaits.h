#pragma once

#include "channel/LocalChannel.h"
#include "channel/LoginRelay.h"

#include <QObject>
#include <QTest>
#include <optional>

namespace vela::test {

// The channel's requests answer later; a test waits for the answer (the programs never do).
template <typename Ask> ChannelResult WaitForChannel(Ask ask)
{
    QObject context;
    std::optional<ChannelResult> result;
    ask(&context, [&result](const ChannelResult& r) { result = r; });
    if (!QTest::qWaitFor([&result] { return result.has_value(); }, 15000))
        return {ChannelError::Timeout, QStringLiteral("no answer reached the test")};
    return *result;
}

inline ChannelResult Probe(const LocalChannel& channel, const ChannelEndpoint& endpoint)
{
    return WaitForChannel([&](QObject* context, LocalChannel::Reply done) {
        channel.probe(endpoint, context, std::move(done));
    });
}

inline ChannelResult Execute(const LocalChannel& channel, const ChannelEndpoint& endpoint,
                             const QString& command)
{
    return WaitForChannel([&](QObject* context, LocalChannel::Reply done) {
        channel.execute(endpoint, command, context, std::move(done));
    });
}

inline ChannelResult ExecuteSealed(const LocalChannel& channel, const ChannelEndpoint& endpoint,
                                   const QString& command)
{
    return WaitForChannel([&](QObject* context, LocalChannel::Reply done) {
        channel.executeSealed(endpoint, command, context, std::move(done));
    });
}

// Relays a login and waits until the companion took it or refused; true when it took it.
inline bool RelayLoginAndWait(const QString& account, const QString& storedLength,
                              const LocalChannel& channel)
{
    QObject context;
    std::optional<bool> taken;
    RelayLogin(account, storedLength, channel, &context, [&taken](bool t) { taken = t; });
    return QTest::qWaitFor([&taken] { return taken.has_value(); }, 15000) && *taken;
}

} // namespace vela::test
