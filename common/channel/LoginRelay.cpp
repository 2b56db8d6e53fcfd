#include "LoginRelay.h"

#include "values/Numbers.h"

#include <cmath>

namespace vela {

namespace relay {

namespace {
// Larger numbers would no longer come back exactly through 15 significant digits.
constexpr double LargestAccount = 1e11;
} // namespace

QString EncodeAccount(const QString& account)
{
    const double value = NumericValue(account);
    return QString::number((value * Multiplier + Addend) / Divisor, 'g', 15);
}

std::optional<QString> DecodeAccount(const QString& accountField)
{
    const double account = RoundHalfEven((NumericValue(accountField) * Divisor - Addend) / Multiplier);
    if (!std::isfinite(account) || account < 1 || account >= LargestAccount)
        return std::nullopt;
    return NumberText(account);
}

QString PasswordLengthProof(const QString& storedLength)
{
    return NumberText(NumericValue(storedLength) * Divisor);
}

QString LoginMessage(const QString& account, const QString& proof)
{
    return QString::fromUtf16(LoginKind) + u'|' + EncodeAccount(account) + u'|' + proof;
}

std::optional<LoginClaim> ParseLoginMessage(const QString& message)
{
    // Field 1 is the kind; field 3 is everything after the second separator.
    const qsizetype first = message.indexOf(u'|');
    const qsizetype second = first < 0 ? -1 : message.indexOf(u'|', first + 1);
    if (second < 0 || QStringView(message).left(first) != QStringView(LoginKind))
        return std::nullopt;
    const std::optional<QString> account = DecodeAccount(message.mid(first + 1, second - first - 1));
    if (!account)
        return std::nullopt;
    return LoginClaim{*account, message.mid(second + 1)};
}

bool ProofMatches(const QString& proof, const QString& storedLength)
{
    const double length = NumericValue(storedLength);
    if (proof.trimmed().isEmpty() || length < 1)
        return false;
    return NumericValue(proof) == length * Divisor;
}

} // namespace relay

void RelayLogin(const QString& account, const QString& storedLength, const LocalChannel& channel,
                QObject* context, std::function<void(bool taken)> done)
{
    // No account, or a length that could not be read, proves nothing: the proof stays empty.
    QString proof;
    if (!account.isEmpty() && !storedLength.trimmed().isEmpty())
        proof = relay::PasswordLengthProof(storedLength);
    // Sealed with the run key the companion was handed when it was started: nobody else can tell
    // it which account to act for, nor send it again a message the client sent before.
    channel.executeSealed(endpoint::RelayAuth(), relay::LoginMessage(account, proof), context,
                          [done = std::move(done)](const ChannelResult& result) {
                              if (done)
                                  done(result.ok());
                          });
}

} // namespace vela
