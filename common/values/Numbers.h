#pragma once

#include <QString>
#include <QStringView>
#include <cstdint>
#include <optional>

namespace vela {

// The numeric value of a text as the stored data means it: leading spaces, an optional sign,
// digits with at most one decimal point; reading stops at the first character that cannot
// belong to the number. A text without a leading number is 0.
double NumericValue(QStringView text);

// Rounded to nearest, ties to even, as every 16-bit quantity of the screens and timers is.
double RoundHalfEven(double value);

// A value meant for a 16-bit integer: rounded half to even, then clamped into range.
std::int16_t ToInt16Clamped(double value);

// The same, but refusing (nullopt) a value outside the 16-bit range instead of clamping.
std::optional<std::int16_t> ToInt16(double value);

// Numbers that go back into the store as text: integral values without exponent or decimals.
QString NumberText(double value);

} // namespace vela
