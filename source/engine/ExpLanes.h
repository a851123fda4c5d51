#pragma once

#include "Lanes.h"

#include <array>
#include <cmath>

// The pieces that the voices' pitch ratio (2^x) and the soft clip (e^x) share, in pairs of lanes: an
// exponent split into whole 64ths of an octave k and a small remainder r, e^r by its Taylor series,
// and the product with 2^(k / 64) from a table and the exponent bits.
namespace explanes
{
constexpr int steps = 64;

// 2^(j / 64); filled while the program (or plug-in) loads, never on first use, so the audio thread
// neither computes it nor waits on the guard of a function-local static.
inline const std::array<double, steps> table = []
{
    std::array<double, steps> t{};
    for (int j = 0; j < steps; ++j)
        t[(size_t)j] = std::exp2 ((double)j / steps);
    return t;
}();

// x rounded to the nearest whole number (ties to even), lane by lane, for |x| below 2^51.
inline lanes::Doubles nearestWhole (lanes::Doubles x)
{
    const lanes::Doubles roundingShift = 6755399441055744.0; // 1.5 x 2^52: adding it rounds
    return (x + roundingShift) - roundingShift;
}

// e^r for |r| <= ln 2 / 128, by its Taylor series to the fifth power (the next term lies below
// 4e-17).
inline lanes::Doubles expOfSmall (lanes::Doubles r)
{
    lanes::Doubles series = 1.0 / 120.0;
    for (const double c : { 1.0 / 24.0, 1.0 / 6.0, 0.5, 1.0, 1.0 })
        series = lanes::Doubles (c) + r * series;
    return series;
}

// 2^(k / 64) lane by lane, for whole numbers k whose octaves stay within a double's exponent range.
// Any k gives a table entry, so a lane whose result is not used may hold anything.
inline lanes::Doubles twoTo (lanes::Doubles k)
{
    const lanes::Ints whole = lanes::nearest (k);
    const auto step0 = (size_t)(whole.first() & (steps - 1));
    const auto step1 = (size_t)(whole.second() & (steps - 1));
    return lanes::Doubles::of (table[step0], table[step1]) * lanes::powerOfTwo (whole >> 6);
}

// value x 2^(k / 64) lane by lane. The octave's power of two scales exactly, so this is the table
// entry times value, rounded once.
inline lanes::Doubles timesTwoTo (lanes::Doubles value, lanes::Doubles k)
{
    return value * twoTo (k);
}
} // namespace explanes
