#pragma once

// Values of one voice or of four side by side, so that a step written once serves both: a float or
// lanes::Floats, a double or FourDoubles, lane l holding voice l's value. The operators of the lane
// types round each lane as the scalar operation does.

#include "../Lanes.h"
#include "VoiceState.h"
#include <array>
#include <cmath>
#include <type_traits>

// Voices.cpp is the one file that includes this: internal linkage lets the compiler see every
// call, as it needs to for the renderers' inlining.
namespace voicerender
{
namespace
{
// Four doubles side by side: voices 0 and 1 in `low`, voices 2 and 3 in `high`.
struct FourDoubles
{
    lanes::Doubles low, high;

    FourDoubles() = default;
    FourDoubles (double x) : low (x), high (x) {} // every lane x
    FourDoubles (lanes::Doubles first, lanes::Doubles second) : low (first), high (second) {}

    [[gnu::always_inline]] static FourDoubles load (const double* p)
    {
        return { lanes::Doubles::load (p), lanes::Doubles::load (p + 2) };
    }
    [[gnu::always_inline]] void store (double* p) const
    {
        low.store (p);
        high.store (p + 2);
    }

    [[gnu::always_inline]] friend FourDoubles operator+ (FourDoubles a, FourDoubles b)
    {
        return { a.low + b.low, a.high + b.high };
    }
    [[gnu::always_inline]] friend FourDoubles operator- (FourDoubles a, FourDoubles b)
    {
        return { a.low - b.low, a.high - b.high };
    }
    [[gnu::always_inline]] friend FourDoubles operator* (FourDoubles a, FourDoubles b)
    {
        return { a.low * b.low, a.high * b.high };
    }
};

// The sign bits of one double or four, and the magnitudes of `a` with those signs.
[[gnu::always_inline]] inline FourDoubles signsOf (FourDoubles a)
{
    return { lanes::bitAnd (a.low, -0.0), lanes::bitAnd (a.high, -0.0) };
}
[[gnu::always_inline]] inline FourDoubles withSigns (FourDoubles a, FourDoubles signs)
{
    return { lanes::bitOr (lanes::andNot (-0.0, a.low), signs.low),
             lanes::bitOr (lanes::andNot (-0.0, a.high), signs.high) };
}

[[gnu::always_inline]] inline double signsOf (double a)
{
    return std::copysign (0.0, a);
}
[[gnu::always_inline]] inline double withSigns (double a, double signs)
{
    return std::copysign (a, signs);
}

// One value per voice: a float (or double) for one voice, lanes::Floats (or FourDoubles) for four.
template <int voices>
using FloatLanes = std::conditional_t<voices == 1, float, lanes::Floats>;
template <int voices>
using DoubleLanes = std::conditional_t<voices == 1, double, FourDoubles>;
// A truth per voice: a bool for one voice, a mask for four.
template <int voices>
using MaskLanes = std::conditional_t<voices == 1, bool, lanes::Floats>;

// A value of each of the four voices side by side, lane l holding voice l's.
template <typename Of>
[[gnu::always_inline]] inline lanes::Floats floatsOf (Of of)
{
    return lanes::Floats::of (of (0), of (1), of (2), of (3));
}
template <typename Of>
[[gnu::always_inline]] inline lanes::Doubles doublesOf (int first, Of of)
{
    return lanes::Doubles::of (of (first), of (first + 1));
}

// The value of every voice, lane l holding voice l's: of (0) for one voice.
template <int voices, typename Of>
[[gnu::always_inline]] inline FloatLanes<voices> floatLanesOf (Of of)
{
    if constexpr (voices == 1)
        return of (0);
    else
        return floatsOf (of);
}
template <int voices, typename Of>
[[gnu::always_inline]] inline DoubleLanes<voices> doubleLanesOf (Of of)
{
    if constexpr (voices == 1)
        return of (0);
    else
        return { doublesOf (0, of), doublesOf (2, of) };
}

// A row of values, one per voice, from memory (16-byte aligned for four) and into it.
template <int voices, typename T>
[[gnu::always_inline]] inline auto loadRow (const T* row)
{
    if constexpr (voices == 1)
        return *row;
    else if constexpr (std::is_same_v<T, float>)
        return lanes::Floats::load (row);
    else
        return FourDoubles::load (row);
}
[[gnu::always_inline]] inline void storeRow (float value, float* row)
{
    *row = value;
}
[[gnu::always_inline]] inline void storeRow (lanes::Floats value, float* row)
{
    value.store (row);
}
[[gnu::always_inline]] inline void storeRow (double value, double* row)
{
    *row = value;
}
[[gnu::always_inline]] inline void storeRow (FourDoubles value, double* row)
{
    value.store (row);
}

template <int voices, typename Of>
[[gnu::always_inline]] inline MaskLanes<voices> maskLanesOf (Of of)
{
    if constexpr (voices == 1)
        return of (0);
    else
        return lanes::maskOf (of (0), of (1), of (2), of (3));
}

// Hands each voice's lane of `value` to put (voice, lane's value).
template <typename Put>
[[gnu::always_inline]] inline void eachLane (float value, Put put)
{
    put (0, value);
}
template <typename Put>
[[gnu::always_inline]] inline void eachLane (double value, Put put)
{
    put (0, value);
}
template <typename Put>
[[gnu::always_inline]] inline void eachLane (lanes::Floats value, Put put)
{
    alignas (16) float values[laneCount];
    value.store (values);
    for (int l = 0; l < laneCount; ++l)
        put (l, values[l]);
}
template <typename Put>
[[gnu::always_inline]] inline void eachLane (FourDoubles value, Put put)
{
    alignas (16) double values[laneCount];
    value.store (values);
    for (int l = 0; l < laneCount; ++l)
        put (l, values[l]);
}

// The values of four voices side by side, voice l's at l.
[[gnu::always_inline]] inline std::array<float, laneCount> valuesOf (lanes::Floats value)
{
    std::array<float, laneCount> values;
    eachLane (value, [&] (int l, float x) { values[(size_t)l] = x; });
    return values;
}
[[gnu::always_inline]] inline std::array<double, laneCount> valuesOf (FourDoubles value)
{
    std::array<double, laneCount> values;
    eachLane (value, [&] (int l, double x) { values[(size_t)l] = x; });
    return values;
}
} // namespace
} // namespace voicerender
