#pragma once

#include "LocalChannel.h"

#include <QString>
#include <functional>
#include <optional>

namespace vela {

// The login message the client sends to the companion: "3|" + account field + "|" + proof field.
//
// The account field is (account * M + A) / D written in decimal, which keeps the account number
// out of plain sight on the way; the proof field is the account's stored password length times D,
// which only a sender that could read the account's row knows. D is a power of two so that every
// account field is a terminating decimal well inside 15 significant digits, and decoding gives the
// account back exactly for any account number below 10^11.
namespace relay {
inline constexpr double Multiplier = 7919; // M
inline constexpr double Addend = 52361;    // A
inline constexpr double Divisor = 8;       // D

inline constexpr char16_t LoginKind[] = u"3";

// Field 2 for an account given as text (an empty or non-numeric account counts as 0).
QString EncodeAccount(const QString& account);
// The account number (as text) that field 2 stands for; nullopt when it is no positive whole number.
std::optional<QString> DecodeAccount(const QString& accountField);
// Field 3 for a stored password length.
QString PasswordLengthProof(const QString& storedLength);
// The whole message; an empty proof is sent when no account is signed in.
QString LoginMessage(const QString& account, const QString& proof);

struct LoginClaim
{
    QString account; // decoded account number, as text
    QString proof;   // field 3 as sent
};

// Splits and decodes a login message; nullopt when it is not a login message at all.
std::optional<LoginClaim> ParseLoginMessage(const QString& message);

// Whether the proof matches the stored password length. An empty or zero stored length (no row,
// store unreachable) and an empty proof never match.
bool ProofMatches(const QString& proof, const QString& storedLength);
} // namespace relay

// Tells the companion which account has signed in (an empty account: nobody), with the account's
// stored password length (an empty length sends the empty proof), numbered and sealed with the
// channel's run key, which the companion must have been handed at its start, so it takes each
// message once and none that is older than one it took. Nothing here is an error for the
// session: when the companion is not running the message is lost. Never waits; done, when given,
// learns later whether the companion took the message, unless context is gone by then.
void RelayLogin(const QString& account, const QString& storedLength, const LocalChannel& channel,
                QObject* context, std::function<void(bool taken)> done = {});

} // namespace vela
