#pragma once

#include <QByteArray>
#include <QtGlobal>

// What travels on one connection of the local channel. Internal to common/channel.
namespace vela::wire {

// A request: the magic, one kind byte, the payload length (4 bytes, big-endian), the payload
// (UTF-8). A sealed execute's payload is the seal (SealBytes), the string's number in the run
// (SequenceBytes, big-endian) and the string. The answer is one byte.
inline constexpr char Magic[4] = {'V', 'L', 'C', '1'};
inline constexpr int HeaderBytes = 9;
inline constexpr char Probe = 'P';
inline constexpr char Execute = 'X';
inline constexpr char SealedExecute = 'S';
inline constexpr int SealBytes = 32;
inline constexpr int SequenceBytes = 8;
inline constexpr char Accepted = 'A';
inline constexpr char Refused = 'R';

// A connection that has not sent its whole request by then is dropped.
inline constexpr int ServerRequestTimeoutMs = 2000;

QByteArray Request(char kind, const QByteArray& payload);

// True when the caller of the socket runs as the same user as this process. Sockets whose peer
// cannot be told are treated as foreign.
bool PeerIsSameUser(qintptr socketDescriptor);

} // namespace vela::wire
