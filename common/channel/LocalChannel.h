#pragma once

#include <QByteArray>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>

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

// What travels beside a sealed execute string: the string's number in the run, one more than the
// sender's string before, and the seal made from the run key over the number and the string.
struct ChannelSeal
{
    quint64 sequence = 0;
    QByteArray mac;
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

    // The environment variables through which the client hands the companion it starts its run
    // key and the number its next sealed string will carry.
    static constexpr char RunKeyVariable[] = "VELA_CHANNEL_KEY";
    static constexpr char NextSequenceVariable[] = "VELA_CHANNEL_SEQUENCE";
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
    // The same, numbered and sealed with the run key (see seal), so that the peer can tell the
    // string comes from the program that holds the key, and is not one it has been sent before.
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

    // The number the next sealed string will carry; copies count together. The client hands it
    // to the companion it starts, which takes it over with setNextSequence and so knows that
    // every string numbered below it was sent before it started.
    quint64 nextSequence() const { return m_sequence->load(); }
    void setNextSequence(quint64 next) { m_sequence->store(next); }

    // Numbers command with the next sequence number and seals it with the run key.
    ChannelSeal seal(const QString& command) const;
    // HMAC-SHA256 under the key of the number (8 bytes, big-endian) followed by the string's UTF-8.
    static ChannelSeal Seal(const QByteArray& key, quint64 sequence, const QString& command);
    // Whether seal was made from command and its number with key. An empty key never matches.
    static bool SealMatches(const QByteArray& key, const QString& command, const ChannelSeal& seal);

    void setReplyTimeoutMs(int ms) { m_replyTimeoutMs = ms; }

private:
    void send(const ChannelEndpoint& endpoint, char kind, const QByteArray& payload, QObject* context,
              Reply done) const;

    QString m_prefix;
    QByteArray m_runKey;
    std::shared_ptr<std::atomic<quint64>> m_sequence = std::make_shared<std::atomic<quint64>>(1);
    int m_replyTimeoutMs = DefaultReplyTimeoutMs;
};

// The receiving end of one sender's sealed strings. A string is taken when it is sealed with the
// run key and numbered above every string taken before: a copy of a string sent earlier, whether
// taken already or overtaken by a later one, is refused, and so is any string numbered below the
// first number this end was told to expect.
class SealCheck final
{
public:
    enum class Verdict
    {
        Taken,
        NotSealed, // no seal, or not one made with the run key (always so without a key)
        Stale,     // sealed, but numbered at or below a string taken already, or before this end began
    };

    SealCheck(QByteArray key, quint64 firstSequence);
    Verdict take(const QString& command, const ChannelSeal& seal);

private:
    QByteArray m_key;
    quint64 m_next;
};

} // namespace vela
