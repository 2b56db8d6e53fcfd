/*
 * Builds request frames for the local channel and checks which user is on the other end of a
 * socket. Request writes the magic, the kind byte, the payload length as big-endian bytes, then
 * the payload. PeerIsSameUser asks the kernel for the peer's user and compares it with this
 * process's effective user.
 */
#include "ChannelWire.h"

#include <QtEndian>

#if defined(Q_OS_UNIX)
#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>
#endif

namespace vela::wire {

QByteArray Request(char kind, const QByteArray& payload)
{
    QByteArray frame;
    frame.reserve(HeaderBytes + payload.size());
    frame.append(Magic, sizeof Magic);
    frame.append(kind);
    char length[4];
    // The length counts payload bytes only, so a 3-byte payload gives 00 00 00 03. The server
    // compares that value with its command limit before it reads on.
    qToBigEndian(static_cast<quint32>(payload.size()), length);
    frame.append(length, sizeof length);
    frame.append(payload);
    return frame;
}

bool PeerIsSameUser(qintptr socketDescriptor)
{
    if (socketDescriptor < 0)
        return false;
#if defined(Q_OS_LINUX)
    struct ucred cred = {};
    socklen_t length = sizeof cred;
    if (::getsockopt(static_cast<int>(socketDescriptor), SOL_SOCKET, SO_PEERCRED, &cred, &length) != 0 ||
        length != sizeof cred)
        return false;
    return cred.uid == ::geteuid();
#elif defined(Q_OS_UNIX)
    uid_t uid = 0;
    gid_t gid = 0;
    if (::getpeereid(static_cast<int>(socketDescriptor), &uid, &gid) != 0)
        return false;
    return uid == ::geteuid();
#else
    // Named pipes created with user-only access admit the owner alone.
    return true;
#endif
}

} // namespace vela::wire
