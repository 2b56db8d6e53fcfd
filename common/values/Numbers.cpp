#include "Numbers.h"

#include <cmath>
#include <limits>

namespace vela {

double NumericValue(QStringView text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    // Only spaces and tabs are skipped before the number.
    while (i < n && (text[i] == u' ' || text[i] == u'\t'))
        ++i;
    const qsizetype start = i;
    if (i < n && (text[i] == u'+' || text[i] == u'-'))
        ++i;
    bool seenDigit = false;
    bool seenPoint = false;
    while (i < n) {
        const QChar c = text[i];
        // Only ASCII digits count. For " -12.5abc" the span is "-12.5", giving −12.5; for "+." no
        // digit is seen, giving 0.
        if (c.isDigit() && c.unicode() < 128) {
            seenDigit = true;
        } else if (c == u'.' && !seenPoint) {
            seenPoint = true;
        } else {
            break;
        }
        ++i;
    }
    if (!seenDigit)
        return 0.0;
    bool ok = false;
    const double value = text.mid(start, i - start).toDouble(&ok);
    return ok ? value : 0.0;
}

double RoundHalfEven(double value)
{
    // std::nearbyint follows the current rounding mode, which is to-nearest-even by default.
    return std::nearbyint(value);
}

std::int16_t ToInt16Clamped(double value)
{
    if (std::isnan(value))
        return 0;
    const double r = RoundHalfEven(value);
    // 32767.5 rounds to the even 32768 and is clamped to 32767.
    if (r <= std::numeric_limits<std::int16_t>::min())
        return std::numeric_limits<std::int16_t>::min();
    if (r >= std::numeric_limits<std::int16_t>::max())
        return std::numeric_limits<std::int16_t>::max();
    return static_cast<std::int16_t>(r);
}

std::optional<std::int16_t> ToInt16(double value)
{
    if (std::isnan(value))
        return std::nullopt;
    const double r = RoundHalfEven(value);
    if (r < std::numeric_limits<std::int16_t>::min() || r > std::numeric_limits<std::int16_t>::max())
        return std::nullopt;
    return static_cast<std::int16_t>(r);
}

QString NumberText(double value)
{
    // Below 9e15 every integral double is exact, so 3.0 gives "3"; 1e20 takes the 'g' branch and
    // prints as "1e+20".
    if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 9.0e15)
        return QString::number(static_cast<qint64>(value));
    return QString::number(value, 'g', 15);
}

} // namespace vela
