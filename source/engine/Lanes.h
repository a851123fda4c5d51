#pragma once

#include <emmintrin.h>

// Four floats or two doubles in one SSE2 register, with the arithmetic operators, so that one
// template expression serves a single voice (float, double) and several voices side by side
// (lanes::Floats, lanes::Doubles): each lane rounds exactly as the scalar operation does.
namespace lanes
{
struct Floats
{
    Floats() = default;
    Floats (__m128 lanes) : v (lanes) {}
    explicit Floats (float x) : v (_mm_set1_ps (x)) {}
    __m128 v;
};

inline Floats operator+ (Floats a, Floats b)
{
    return _mm_add_ps (a.v, b.v);
}
inline Floats operator- (Floats a, Floats b)
{
    return _mm_sub_ps (a.v, b.v);
}
inline Floats operator* (Floats a, Floats b)
{
    return _mm_mul_ps (a.v, b.v);
}

struct Doubles
{
    Doubles() = default;
    Doubles (__m128d lanes) : v (lanes) {}
    explicit Doubles (double x) : v (_mm_set1_pd (x)) {}
    __m128d v;
};

inline Doubles operator+ (Doubles a, Doubles b)
{
    return _mm_add_pd (a.v, b.v);
}
inline Doubles operator- (Doubles a, Doubles b)
{
    return _mm_sub_pd (a.v, b.v);
}
inline Doubles operator* (Doubles a, Doubles b)
{
    return _mm_mul_pd (a.v, b.v);
}

// The magnitude of `magnitude` with the sign of `sign`, lane by lane, as std::copysign.
inline Doubles copySign (Doubles magnitude, Doubles sign)
{
    const __m128d signBit = _mm_set1_pd (-0.0);
    return _mm_or_pd (_mm_andnot_pd (signBit, magnitude.v), _mm_and_pd (signBit, sign.v));
}
} // namespace lanes
