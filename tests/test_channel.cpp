#include "channel/ChannelServer.h"
#include "channel/LocalChannel.h"
#include "support/ChannelWaits.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLocalServer>
#include <QTemporaryDir>
#include <QTest>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <sys/fsuid.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using vela::ChannelEndpoint;
using vela::ChannelError;
using vela::ChannelServer;
using vela::LocalChannel;

Q_DECLARE_METATYPE(ChannelError)

namespace {

const ChannelEndpoint Topic{u"Probe"_s, u"Topic"_s};

// Leaves a socket file at path with nobody listening, as a program that crashed does.
bool LeaveStaleSocket(const QString& path)
{
    const QByteArray encoded = QFile::encodeName(path);
    sockaddr_un addr = {};
    addr.sun_family = AF_UNIX;
    if (encoded.size() >= static_cast<qsizetype>(sizeof addr.sun_path))
        return false;
    std::memcpy(addr.sun_path, encoded.constData(), encoded.size());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    const bool bound = fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    if (fd >= 0)
        ::close(fd);
    return bound && QFile::exists(path);
}

} // namespace

class TestChannel final : public QObject
{
    Q_OBJECT
private slots:
    void namesKeepUsersAndInstallationsApart()
    {
        QTemporaryDir a, b;
        const LocalChannel first(a.path());
        const QString name = first.serverName(vela::endpoint::RelayAuth());
        QVERIFY(name.contains(u"-"_s + QString::number(::geteuid()) + u"-"_s));
        QVERIFY(name.endsWith(u"-Parlo-ParloAuth"_s));
        QCOMPARE(LocalChannel(a.path() + u"/."_s).serverName(vela::endpoint::RelayAuth()), name);
        QVERIFY(LocalChannel(b.path()).serverName(vela::endpoint::RelayAuth()) != name);
        // A name that could leave the folder or clash is no endpoint.
        QCOMPARE(first.serverName({u"../x"_s, u"t"_s}), QString());
        QCOMPARE(vela::test::Probe(first, {u"Parlo"_s, u""_s}).error, ChannelError::NoAnswer);
    }

    void presenceFollowsPublishing()
    {
        QTemporaryDir root;
        const LocalChannel channel(root.path());
        ChannelServer server(channel, Topic);
        QCOMPARE(vela::test::Probe(channel, Topic).number(), 282);
        QVERIFY2(server.publish(), qPrintable(server.errorString()));
        QVERIFY(vela::test::Probe(channel, Topic).ok());
        // Another topic of the same program is another endpoint.
        QCOMPARE(vela::test::Probe(channel, {Topic.program, u"Other"_s}).number(), 282);
        server.withdraw();
        QCOMPARE(vela::test::Probe(channel, Topic).number(), 282);
        QVERIFY(!QFile::exists(channel.serverName(Topic)));
    }

    void executeResults_data()
    {
        QTest::addColumn<int>("handler"); // 0 none, 1 accepts, 2 refuses, 3 throws, -1 not published
        QTest::addColumn<QString>("command");
        QTest::addColumn<ChannelError>("expected");
        QTest::addColumn<bool>("delivered");

        QTest::newRow("accepted") << 1 << u"3|9906285|48"_s << ChannelError::None << true;
        QTest::newRow("accepted, empty string") << 1 << QString() << ChannelError::None << true;
        QTest::newRow("accepted, non-Latin text") << 1 << u"登录|用户"_s << ChannelError::None << true;
        QTest::newRow("refused by the handler") << 2 << u"x"_s << ChannelError::Refused << true;
        QTest::newRow("handler that throws refuses") << 3 << u"x"_s << ChannelError::Refused << true;
        QTest::newRow("topic without execute handling") << 0 << u"x"_s << ChannelError::Refused << false;
        QTest::newRow("nobody listens") << -1 << u"x"_s << ChannelError::NoAnswer << false;
        QTest::newRow("too long to send")
            << 1 << QString(LocalChannel::MaxCommandBytes + 1, u'x') << ChannelError::Refused << false;
    }

    void executeResults()
    {
        QFETCH(int, handler);
        QFETCH(QString, command);
        QFETCH(ChannelError, expected);
        QFETCH(bool, delivered);

        QTemporaryDir root;
        const LocalChannel channel(root.path());
        ChannelServer server(channel, Topic);
        QStringList received;
        if (handler > 0)
            server.setExecuteHandler([&](const QString& c) {
                received << c;
                if (handler == 3)
                    throw std::runtime_error("handler failed");
                return handler == 1;
            });
        if (handler >= 0)
            QVERIFY(server.publish());

        const vela::ChannelResult result = vela::test::Execute(channel, Topic, command);
        QCOMPARE(result.error, expected);
        QCOMPARE(received, delivered ? QStringList{command} : QStringList{});
        // The server is still there for the next caller.
        if (handler >= 0)
            QVERIFY(vela::test::Probe(channel, Topic).ok());
    }

    void sealsTravelBesideTheString()
    {
        QTemporaryDir root;
        const LocalChannel channel(root.path());
        ChannelServer server(channel, Topic);
        QList<QPair<QString, vela::ChannelSeal>> received;
        server.setSealedExecuteHandler([&](const QString& c, const vela::ChannelSeal& seal) {
            received.append({c, seal});
            return true;
        });
        QVERIFY(server.publish());

        // Copies of a channel share its key and count its sealed strings together.
        const LocalChannel copy = channel;
        QVERIFY(vela::test::ExecuteSealed(channel, Topic, u"3|甲|48"_s).ok());
        QVERIFY(vela::test::ExecuteSealed(copy, Topic, u"3|甲|48"_s).ok());
        QVERIFY(vela::test::Execute(channel, Topic, u"3|甲|48"_s).ok());
        QCOMPARE(received.size(), 3);
        QCOMPARE(received.at(0).first, u"3|甲|48"_s);
        QCOMPARE(received.at(0).second.sequence, quint64(1));
        QCOMPARE(received.at(1).second.sequence, quint64(2));
        QCOMPARE(channel.nextSequence(), quint64(3));
        for (int i = 0; i < 2; ++i)
            QVERIFY(LocalChannel::SealMatches(channel.runKey(), received.at(i).first, received.at(i).second));
        QVERIFY(received.at(0).second.mac != received.at(1).second.mac);
        QVERIFY(received.at(2).second.mac.isEmpty());

        // Each channel comes with a key of its own. A seal fits one string, one number and one key.
        const LocalChannel other(root.path());
        QCOMPARE(channel.runKey().size(), LocalChannel::RunKeyBytes);
        QCOMPARE(copy.runKey(), channel.runKey());
        QVERIFY(other.runKey() != channel.runKey());
        const vela::ChannelSeal seal = received.at(0).second;
        QVERIFY(!LocalChannel::SealMatches(other.runKey(), u"3|甲|48"_s, seal));
        QVERIFY(!LocalChannel::SealMatches(channel.runKey(), u"3|甲|49"_s, seal));
        QVERIFY(!LocalChannel::SealMatches(channel.runKey(), u"3|甲|48"_s, {2, seal.mac}));
        QVERIFY(!LocalChannel::SealMatches(channel.runKey(), u"3|甲|48"_s, {1, seal.mac.left(31)}));
        QVERIFY(
            !LocalChannel::SealMatches(QByteArray(), u"3|甲|48"_s, LocalChannel::Seal({}, 1, u"3|甲|48"_s)));
    }

    // The receiving end takes each of its sender's strings once, in the order they were sealed.
    void sealedStringsAreTakenOnceInOrder_data()
    {
        QTest::addColumn<quint64>("first");            // the number the receiving end began at
        QTest::addColumn<QList<quint64>>("sequences"); // the numbers of the strings as they come
        QTest::addColumn<QList<bool>>("taken");
        QTest::newRow("in order") << quint64(1) << QList<quint64>{1, 2, 3} << QList<bool>{true, true, true};
        QTest::newRow("a gap") << quint64(1) << QList<quint64>{1, 5, 6} << QList<bool>{true, true, true};
        QTest::newRow("the same twice") << quint64(1) << QList<quint64>{1, 1} << QList<bool>{true, false};
        QTest::newRow("an older after a newer")
            << quint64(1) << QList<quint64>{2, 1, 3} << QList<bool>{true, false, true};
        QTest::newRow("sent before the end began")
            << quint64(4) << QList<quint64>{3, 4} << QList<bool>{false, true};
        QTest::newRow("the last number there is")
            << quint64(1) << QList<quint64>{std::numeric_limits<quint64>::max(), 2}
            << QList<bool>{false, true};
    }
    void sealedStringsAreTakenOnceInOrder()
    {
        QFETCH(quint64, first);
        QFETCH(QList<quint64>, sequences);
        QFETCH(QList<bool>, taken);
        QTemporaryDir root;
        const LocalChannel channel(root.path());
        vela::SealCheck check(channel.runKey(), first);
        for (qsizetype i = 0; i < sequences.size(); ++i) {
            const QString command = u"3|甲|"_s + QString::number(i);
            QCOMPARE(check.take(command, LocalChannel::Seal(channel.runKey(), sequences.at(i), command)) ==
                         vela::SealCheck::Verdict::Taken,
                     taken.at(i));
        }
    }

    void sealedStringsNeedTheKey()
    {
        QTemporaryDir root;
        const LocalChannel channel(root.path());
        const QString command = u"3|甲|48"_s;
        // A string sealed with another key is refused, and counts for nothing: the client's own
        // with the same number is taken afterwards.
        vela::SealCheck check(channel.runKey(), 1);
        QCOMPARE(check.take(command, LocalChannel::Seal(LocalChannel(root.path()).runKey(), 1, command)),
                 vela::SealCheck::Verdict::NotSealed);
        QCOMPARE(check.take(command, {}), vela::SealCheck::Verdict::NotSealed);
        QCOMPARE(check.take(command, LocalChannel::Seal(channel.runKey(), 1, command)),
                 vela::SealCheck::Verdict::Taken);
        // An end that was handed no key takes nothing, not even a string sealed with no key.
        vela::SealCheck keyless({}, 1);
        QCOMPARE(keyless.take(command, LocalChannel::Seal({}, 1, command)),
                 vela::SealCheck::Verdict::NotSealed);
    }

    void staleSocketDoesNotBlockNewServer()
    {
        QTemporaryDir root;
        const LocalChannel channel(root.path());
        QVERIFY(LeaveStaleSocket(channel.serverName(Topic)));
        QCOMPARE(vela::test::Probe(channel, Topic).error, ChannelError::NoAnswer);

        ChannelServer server(channel, Topic);
        QVERIFY2(server.publish(), qPrintable(server.errorString()));
        QVERIFY(vela::test::Probe(channel, Topic).ok());
    }

    void liveOrSlowPeerKeepsItsEndpoint()
    {
        QTemporaryDir root;
        LocalChannel channel(root.path());
        ChannelServer first(channel, Topic);
        QVERIFY(first.publish());
        ChannelServer second(channel, Topic);
        QVERIFY(!second.publish());
        QVERIFY(first.isPublished());
        QVERIFY(vela::test::Probe(channel, Topic).ok());
        first.withdraw();

        // A program that accepts connections but never answers: the sender waits no longer than
        // the timeout, reports a timeout (not "nobody"), and the name is not taken from it.
        QLocalServer silent;
        QVERIFY(silent.listen(channel.serverName(Topic)));
        channel.setReplyTimeoutMs(300);
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(vela::test::Execute(channel, Topic, u"x"_s).number(), 286);
        // It gave up instead of hanging (the bound leaves room for a busy machine).
        QVERIFY2(clock.elapsed() < 2500, qPrintable(QString::number(clock.elapsed())));
        ChannelServer third(channel, Topic);
        QVERIFY(!third.publish());
    }

    void anotherUserIsRefused()
    {
        if (::geteuid() != 0)
            QSKIP("acting as another user needs root");
        QTemporaryDir root;
        const LocalChannel channel(root.path());
        ChannelServer server(channel, Topic);
        QStringList received;
        server.setExecuteHandler([&](const QString& c) {
            received << c;
            return true;
        });
        QVERIFY(server.publish());
        const QByteArray path = QFile::encodeName(channel.serverName(Topic));
        // Exactly what the channel sends for the execute string "x".
        const QByteArray request = QByteArrayLiteral("VLC1X\0\0\0\1x");

        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            // Connect as user "nobody" while still able to reach the owner-only socket file, so
            // only the server's check of the peer stands in the way. Plain system calls only.
            ::alarm(5);
            if (::seteuid(65534) != 0)
                ::_exit(3);
            ::setfsuid(0);
            sockaddr_un addr = {};
            addr.sun_family = AF_UNIX;
            std::memcpy(addr.sun_path, path.constData(), path.size());
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0)
                ::_exit(2);
            if (::write(fd, request.constData(), request.size()) < 0)
                ::_exit(0); // already hung up on
            char answer = 0;
            ::_exit(::read(fd, &answer, 1) == 1 ? 1 : 0);
        }
        int status = -1;
        pid_t reaped = 0;
        QTRY_VERIFY_WITH_TIMEOUT(reaped == child || (reaped = ::waitpid(child, &status, WNOHANG)) == child,
                                 6000);
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), 0); // 1: answered, 2: could not even connect
        QVERIFY(received.isEmpty());
        QVERIFY(vela::test::Probe(channel, Topic).ok()); // the owner is still served
    }
};

QTEST_GUILESS_MAIN(TestChannel)
#include "test_channel.moc"
