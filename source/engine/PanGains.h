#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <emmintrin.h>

// Constant-power pan: the left and right gains cos and sin of the angle (pan + 1) pi / 4, in single
// precision. A smoothed pan moves on every frame, so the pair is worked out in double-precision
// SSE2 lanes instead of by the library's sincosf: the angle is split into a point of a table of 64
// steps over the quarter turn and a remainder below pi / 256, whose sine and cosine short series
// give to well below a float's rounding; the result is the float nearest the true value.
namespace pangains
{
constexpr int steps = 64;

// For each point of the quarter turn, the float a nearest i pi / 128: its value, cos a and sin a.
// Angles are floats too, so an angle's distance from its point is a float difference without
// rounding.
struct Table
{
    Table()
    {
        for (int i = 0; i <= steps; ++i)
        {
            const float a = (float)(i * (3.14159265358979323846 / (2.0 * steps)));
            angle[(size_t)i] = a;
            cosine[(size_t)i] = std::cos ((double)a);
            sine[(size_t)i] = std::sin ((double)a);
        }
    }

    std::array<float, steps + 1> angle{};
    std::array<double, steps + 1> cosine{}, sine{};
};

// Filled while the program (or plug-in) loads, never on first use, so the audio thread neither
// computes it nor waits on the guard of a function-local static.
inline const Table table;

// The float angles (pan + 1) pi / 4 of four pans.
inline __m128 anglesOf (__m128 pans)
{
    return _mm_mul_ps (_mm_add_ps (pans, _mm_set1_ps (1.0f)), _mm_set1_ps (3.14159265358979323846f / 4.0f));
}

// Whether every one of four pans lies from -1 to 1, where the table serves their angles.
inline bool allInRange (__m128 pans)
{
    const __m128 inRange =
        _mm_and_ps (_mm_cmpge_ps (pans, _mm_set1_ps (-1.0f)), _mm_cmple_ps (pans, _mm_set1_ps (1.0f)));
    return _mm_movemask_ps (inRange) == 15;
}

// The table point nearest each of four angles of the quarter turn, worked out in float from the
// angle alone, so that an angle always takes the same point (and so its gains the same bits). Any
// angle, even one outside the quarter turn, gives a point of the table.
inline __m128i pointsOf (__m128 angles)
{
    const __m128 scaled = _mm_add_ps (
        _mm_mul_ps (angles, _mm_set1_ps ((float)(2.0 * steps / 3.14159265358979323846))), _mm_set1_ps (0.5f));
    return _mm_cvttps_epi32 (_mm_max_ps (_mm_min_ps (scaled, _mm_set1_ps ((float)steps)), _mm_setzero_ps()));
}

// The cosines and sines of two table points side by side.
struct PointPair
{
    PointPair (int first, int second)
        : cosine (_mm_set_pd (table.cosine[(size_t)second], table.cosine[(size_t)first])),
          sine (_mm_set_pd (table.sine[(size_t)second], table.sine[(size_t)first]))
    {
    }

    __m128d cosine, sine;
};

// cos and sin of two angles a + d near the points a, from the distances d in double-precision
// lanes, rounded to float (in the low two lanes of each result).
inline void gainsNear (__m128d d, const PointPair& a, __m128& left, __m128& right)
{
    const __m128d d2 = _mm_mul_pd (d, d);
    // cos d - 1 and sin d: the next terms (d^8 / 8!, d^7 / 7!) lie below 1e-17.
    const __m128d cosMinusOne = _mm_mul_pd (
        d2, _mm_add_pd (_mm_set1_pd (-0.5),
                        _mm_mul_pd (d2, _mm_sub_pd (_mm_set1_pd (1.0 / 24.0),
                                                    _mm_mul_pd (d2, _mm_set1_pd (1.0 / 720.0))))));
    const __m128d sine = _mm_add_pd (
        d, _mm_mul_pd (_mm_mul_pd (d, d2),
                       _mm_add_pd (_mm_set1_pd (-1.0 / 6.0), _mm_mul_pd (d2, _mm_set1_pd (1.0 / 120.0)))));

    // cos and sin of a + d: cos a + (cos a (cos d - 1) - sin a sin d) and sin a + (sin a (cos d - 1) +
    // cos a sin d), the small correction last; each lane one angle.
    const __m128d cosine =
        _mm_add_pd (a.cosine, _mm_sub_pd (_mm_mul_pd (a.cosine, cosMinusOne), _mm_mul_pd (a.sine, sine)));
    const __m128d sineOfSum =
        _mm_add_pd (a.sine, _mm_add_pd (_mm_mul_pd (a.sine, cosMinusOne), _mm_mul_pd (a.cosine, sine)));
    left = _mm_cvtpd_ps (cosine);
    right = _mm_cvtpd_ps (sineOfSum);
}

// The gains of four in-range pans from the distances of their angles from the points serving them,
// two pairs.
inline void gainsNear (__m128 distances, const PointPair* points, __m128& left, __m128& right)
{
    __m128 lowLeft, lowRight, highLeft, highRight;
    gainsNear (_mm_cvtps_pd (distances), points[0], lowLeft, lowRight);
    gainsNear (_mm_cvtps_pd (_mm_movehl_ps (distances, distances)), points[1], highLeft, highRight);
    left = _mm_movelh_ps (lowLeft, highLeft);
    right = _mm_movelh_ps (lowRight, highRight);
}

// The angles of four table points.
inline __m128 anglesAt (const int32_t* points)
{
    const auto at = [&] (int n) { return table.angle[(size_t)points[n]]; };
    return _mm_set_ps (at (3), at (2), at (1), at (0));
}

// The points of four angles, as two pairs, and their angles.
inline __m128 loadPoints (__m128i indices, PointPair* points)
{
    alignas (16) int32_t each[4];
    _mm_store_si128 ((__m128i*)each, indices);
    points[0] = PointPair (each[0], each[1]);
    points[1] = PointPair (each[2], each[3]);
    return anglesAt (each);
}

// The gains of one pan.
inline void gains (float pan, float& left, float& right)
{
    const __m128 angle = anglesOf (_mm_set1_ps (pan));
    if (!(pan >= -1.0f && pan <= 1.0f))
    {
        left = std::cos (_mm_cvtss_f32 (angle));
        right = std::sin (_mm_cvtss_f32 (angle));
        return;
    }
    const int point = _mm_cvtsi128_si32 (pointsOf (angle));
    __m128 lefts, rights;
    gainsNear (_mm_cvtps_pd (_mm_sub_ps (angle, _mm_set1_ps (table.angle[(size_t)point]))),
               PointPair (point, point), lefts, rights);
    left = _mm_cvtss_f32 (lefts);
    right = _mm_cvtss_f32 (rights);
}

// Each of four pans on its own, in range or not.
inline void gainsOneByOne (__m128 pans, __m128& left, __m128& right)
{
    alignas (16) float each[4], lefts[4], rights[4];
    _mm_store_ps (each, pans);
    for (int n = 0; n < 4; ++n)
        gains (each[n], lefts[n], rights[n]);
    left = _mm_load_ps (lefts);
    right = _mm_load_ps (rights);
}

// The gains of four pans side by side (four voices' pans at one frame, or four frames of one
// voice's): lane n of left and right are cos and sin of the float angle (lane n of pans + 1) pi / 4,
// as gains gives them. Only pans of -1 to 1 take the table's way; a pan outside that range gives
// the library's cosine and sine. Smoothed pans move little from one call to the next, so the table
// points stay loaded until one of the angles needs another.
class GainsOfFour
{
public:
    void operator() (__m128 pans, __m128& left, __m128& right)
    {
        if (!allInRange (pans))
            return gainsOneByOne (pans, left, right);
        inRange (pans, left, right);
    }

    // The same for pans known to lie from -1 to 1.
    void inRange (__m128 pans, __m128& left, __m128& right)
    {
        const __m128 angles = anglesOf (pans);
        const __m128i indices = pointsOf (angles);
        if (_mm_movemask_epi8 (_mm_cmpeq_epi32 (indices, loaded)) != 0xffff)
        {
            loaded = indices;
            pointAngles = loadPoints (indices, points);
        }
        gainsNear (_mm_sub_ps (angles, pointAngles), points, left, right);
    }

private:
    __m128i loaded = _mm_setzero_si128();
    __m128 pointAngles = _mm_setzero_ps();
    PointPair points[2] = { PointPair (0, 0), PointPair (0, 0) };
};
} // namespace pangains
