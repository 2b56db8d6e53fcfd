#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

class QObject;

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
// both ends check the peer's user as well. Each request is complete on its own (connect, one
// request, one answer) and never waits: the result arrives later, on the caller's thread, within
// the reply timeout, so a stuck peer costs nothing but the time its answer takes.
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

    // What a request's result is handed to. It runs on the thread that asked, after the request
    // returned, and not at all when the request's context object is gone by then.
    using Reply = std::function<void(const ChannelResult& result)>;

    // The channel of the installation at installRoot: both programs run from that folder. It
    // comes with a fresh random run key; copies share it.
    explicit LocalChannel(const QString& installRoot);

    // The full socket path of an endpoint; empty when the program or topic is not a plain name.
    QString serverName(const ChannelEndpoint& endpoint) const;

    // Whether anybody answers on the endpoint (the presence test).
    void probe(const ChannelEndpoint& endpoint, QObject* context, Reply done) const;
    // Sends one execute string; the result says whether the peer accepted it.
    void execute(const ChannelEndpoint& endpoint, const QString& command, QObject* context, Reply done) const;
    // The same, with a seal made from the run key beside the string, so that the peer can tell
    // the string comes from the program that holds the key.
    void executeSealed(const ChannelEndpoint& endpoint, const QString& command, QObject* context,
                       Reply done) const;
    // Whether a program listens on the endpoint's socket at this moment: a live program, even one
    // too busy to answer, keeps it; a socket left by a program that ended does not. Asks nothing of
    // the peer, so it does not wait.
    bool isListenedTo(const ChannelEndpoint& endpoint) const;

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
    void send(const ChannelEndpoint& endpoint, char kind, const QByteArray& payload, QObject* context,
              Reply done) const;

    QString m_prefix;
    QByteArray m_runKey;
    int m_replyTimeoutMs = DefaultReplyTimeoutMs;
};

} // namespace vela
