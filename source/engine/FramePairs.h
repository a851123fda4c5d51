#pragma once

#include <xmmintrin.h>

// Linear interpolation reads two neighbouring frames; four such pairs (four voices, or four frames
// of a conversion) are read with one 64-bit load each and sorted into the four first frames and the
// four second ones. Each pointer must have its next frame readable.
namespace framepairs
{
inline void readFour (const float* p0, const float* p1, const float* p2, const float* p3, __m128& first,
                      __m128& second)
{
    const auto pairAt = [] (const float* p) { return _mm_loadl_pi (_mm_setzero_ps(), (const __m64*)p); };
    const __m128 low = _mm_movelh_ps (pairAt (p0), pairAt (p1));
    const __m128 high = _mm_movelh_ps (pairAt (p2), pairAt (p3));
    first = _mm_shuffle_ps (low, high, _MM_SHUFFLE (2, 0, 2, 0));
    second = _mm_shuffle_ps (low, high, _MM_SHUFFLE (3, 1, 3, 1));
}
} // namespace framepairs
