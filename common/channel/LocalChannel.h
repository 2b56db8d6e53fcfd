#pragma once

#include <QByteArray>
#include <QString>

namespace vela {

// A named place on the local channel: the program that offers it and one of its topics.
struct ChannelEndpoint
{
    QString program;
    QString topic;
};

// The endpoints the two programs and the outside companion use.
namespace endpoint {
// Vela's presence: answers while the client runs, accepts no execute string.
inline ChannelEndpoint ClientPresence()
{
    return {QStringLiteral("Vela"), QStringLiteral("nuboapis")};
}
// Parlo's login relay: accepts the login message.
inline ChannelEndpoint RelayAuth()
{
    return {QStringLiteral("Parlo"), QStringLiteral("ParloAuth")};
}
// The points centre's presence while it is open: answers, accepts no execute string.
inline ChannelEndpoint PointsCentre()
{
    return {QStringLiteral("Vela"), QStringLiteral("goldcenter")};
}
// The outside companion program that shows the activity centre and the points mall.
inline ChannelEndpoint CompanionActivities()
{
    return {QStringLiteral("nuboz"), QStringLiteral("huodongzhongxin")};
}
inline ChannelEndpoint CompanionMall()
{
    return {QStringLiteral("nuboz"), QStringLiteral("jifenshangcheng")};
}
} // namespace endpoint

// The error numbers callers branch on. The numbers are the ones the programs have always reported.
enum class ChannelError : int
{
    None = 0,
    NoAnswer = 282, // nobody answered on that program and topic
    Refused = 285,  // the peer answered but refused the execute string
    Timeout = 286,  // the peer is there but did not answer in time
};

struct ChannelResult
{
    ChannelError error = ChannelError::None;
    QString description;

    bool ok() const { return error == ChannelError::None; }
    int number() const { return static_cast<int>(error); }
};

// The client end of the local channel between the programs of one installation, for one user.
//
// Every endpoint is a local socket named after the user (uid), the installation and the program
// and topic, in the user's private runtime folder; the socket is reachable by its owner only, and
// both ends check the peer's user as well. Each operation is complete on its own (connect, one
// request, one answer) and waits at most the reply timeout in a local event loop that excludes user
// input, so a stuck peer never freezes a window for long and a server in the same thread still
// answers.
class LocalChannel final
{
public:
    static constexpr int DefaultReplyTimeoutMs = 1000;
    // Longest execute string accepted, in bytes of UTF-8.
    static constexpr int MaxCommandBytes = 64 * 1024;

    // The environment variable through which the client hands its run key to the companion it
    // starts.
    static constexpr char RunKeyVariable[] = "VELA_CHANNEL_KEY";
    static constexpr int RunKeyBytes = 32;

    // The channel of the installation at installRoot: both programs run from that folder. It
    // comes with a fresh random run key; copies share it.
    explicit LocalChannel(const QString& installRoot);

    // The full socket path of an endpoint; empty when the program or topic is not a plain name.
    QString serverName(const ChannelEndpoint& endpoint) const;

    // Whether anybody answers on the endpoint (the presence test).
    ChannelResult probe(const ChannelEndpoint& endpoint) const;
    // Sends one execute string and reports whether the peer accepted it.
    ChannelResult execute(const ChannelEndpoint& endpoint, const QString& command) const;
    // The same, with a seal made from the run key beside the string, so that the peer can tell
    // the string comes from the program that holds the key.
    ChannelResult executeSealed(const ChannelEndpoint& endpoint, const QString& command) const;

    // The key of this run: the client makes it, and hands it to the companion it starts, which
    // takes it over with setRunKey. Whoever has not been handed it cannot seal a string.
    const QByteArray& runKey() const { return m_runKey; }
    void setRunKey(const QByteArray& key) { m_runKey = key; }

    // HMAC-SHA256 of the string's UTF-8 under the key.
    static QByteArray Seal(const QByteArray& key, const QString& command);
    // Whether seal was made from command with key. An empty key never matches.
    static bool SealMatches(const QByteArray& key, const QString& command, const QByteArray& seal);

    void setReplyTimeoutMs(int ms) { m_replyTimeoutMs = ms; }

private:
    ChannelResult transact(const ChannelEndpoint& endpoint, char kind, const QByteArray& payload) const;

    QString m_prefix;
    QByteArray m_runKey;
    int m_replyTimeoutMs = DefaultReplyTimeoutMs;
};

} // namespace vela
