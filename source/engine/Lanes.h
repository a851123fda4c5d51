/*
 * Only one back end is compiled, inside an inline namespace, so callers write `lanes::Floats`,
 * `lanes::Doubles` and `lanes::Ints` and get the same names and signatures from either. The types
 * are small values passed by copy, with arithmetic as friend operators and comparisons as free
 * functions. Comparison masks feed `bitAnd`, `andNot` and `bitOr` to choose lanes, or `allSet` and
 * `anySet` to branch. A `Doubles` pairs with the first two lanes of an `Ints` or `Floats` in the
 * conversions and in `powerOfTwo`. The portable back end builds each operation from a per-lane
 * `map` and reads masks by their sign bits, as the movemask instructions do.
 */
#pragma once

// The engine's only contact with vector instructions: values side by side in lanes, four floats,
// two doubles or four 32-bit integers, with the operations the renderer, the pitch ratio, the pan
// gains, the soft clip and the sample conversion use. Every operation rounds each lane as the plain
// scalar operation does, so both back ends give the same bits:
// - SSE2, on x86-64 (and any compiler that defines __SSE2__);
// - plain C++ loops over the lanes, on every other processor, or anywhere when the build defines
//   TESSARO_PORTABLE_LANES=1 (CMake option TESSARO_PORTABLE_LANES), which CI uses to check that
//   both give the same output.
// Comparisons give masks in the SSE2 manner, every bit of a lane set or clear; the bit operations
// apply to masks and values alike.

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

#if !defined(TESSARO_PORTABLE_LANES) || !TESSARO_PORTABLE_LANES
#if defined(__SSE2__) || defined(_M_X64)
// Set only when portable lanes are not asked for and the compiler targets SSE2; left undefined
// otherwise, and `#if` reads an undefined name as 0, which selects the portable branch.
#define TESSARO_SSE2_LANES 1
#endif
#endif

#if TESSARO_SSE2_LANES
#include <emmintrin.h>
#endif

#if defined(__GNUC__)
// Forces every wrapper inline under GCC-compatible compilers; other compilers get plain `inline`.
// The macro is undefined at the end of the header so it does not reach includers.
#define LANES_INLINE inline __attribute__ ((always_inline))
#else
#define LANES_INLINE inline
#endif

namespace lanes
{
#if TESSARO_SSE2_LANES
// Names in an inline namespace are mangled with it, so functions that take these types get
// different symbols under each back end, while callers still write `lanes::`.
inline namespace sse2
{
struct Ints;
struct Doubles;

// Four floats.
struct Floats
{
    __m128 v;

    Floats() : v (_mm_setzero_ps()) {}
    // The implicit conversion lets a scalar stand directly in an operator, as in `r * series` with
    // `Doubles (c) +`; the register constructor is explicit, so a raw `__m128` never converts by
    // accident.
    Floats (float x) : v (_mm_set1_ps (x)) {} // every lane x
    explicit Floats (__m128 x) : v (x) {}

    // Lane 0 first.
    static LANES_INLINE Floats of (float a, float b, float c, float d)
    {
        return Floats (_mm_setr_ps (a, b, c, d));
    }
    // The aligned SSE2 load traps on an address that is not a multiple of 16; the portable load
    // reads any address, so only an SSE2 build shows a misaligned pointer.
    static LANES_INLINE Floats load (const float* p)
    {
        return Floats (_mm_load_ps (p));
    } // 16-byte aligned
    static LANES_INLINE Floats loadUnaligned (const float* p)
    {
        return Floats (_mm_loadu_ps (p));
    }
    LANES_INLINE void store (float* p) const
    {
        _mm_store_ps (p, v);
    } // 16-byte aligned
    LANES_INLINE void storeUnaligned (float* p) const
    {
        _mm_storeu_ps (p, v);
    }
    // Writes 8 bytes, lanes 0 and 1, and leaves p[2] and p[3] as they were.
    LANES_INLINE void storeFirstTwo (float* p) const
    {
        _mm_storel_pi ((__m64*)p, v);
    }
    LANES_INLINE float first() const
    {
        return _mm_cvtss_f32 (v);
    }

    friend LANES_INLINE Floats operator+ (Floats a, Floats b)
    {
        return Floats (_mm_add_ps (a.v, b.v));
    }
    friend LANES_INLINE Floats operator- (Floats a, Floats b)
    {
        return Floats (_mm_sub_ps (a.v, b.v));
    }
    friend LANES_INLINE Floats operator* (Floats a, Floats b)
    {
        return Floats (_mm_mul_ps (a.v, b.v));
    }
    friend LANES_INLINE Floats operator/ (Floats a, Floats b)
    {
        return Floats (_mm_div_ps (a.v, b.v));
    }
};

// Two doubles.
struct Doubles
{
    __m128d v;

    Doubles() : v (_mm_setzero_pd()) {}
    Doubles (double x) : v (_mm_set1_pd (x)) {} // both lanes x
    explicit Doubles (__m128d x) : v (x) {}

    static LANES_INLINE Doubles of (double a, double b)
    {
        return Doubles (_mm_setr_pd (a, b));
    }
    static LANES_INLINE Doubles load (const double* p)
    {
        return Doubles (_mm_load_pd (p));
    } // 16-byte aligned
    // Needs a 16-byte aligned pointer, like the other aligned stores.
    LANES_INLINE void store (double* p) const
    {
        _mm_store_pd (p, v);
    }
    LANES_INLINE double first() const
    {
        return _mm_cvtsd_f64 (v);
    }

    friend LANES_INLINE Doubles operator+ (Doubles a, Doubles b)
    {
        return Doubles (_mm_add_pd (a.v, b.v));
    }
    friend LANES_INLINE Doubles operator- (Doubles a, Doubles b)
    {
        return Doubles (_mm_sub_pd (a.v, b.v));
    }
    friend LANES_INLINE Doubles operator* (Doubles a, Doubles b)
    {
        return Doubles (_mm_mul_pd (a.v, b.v));
    }
    friend LANES_INLINE Doubles operator/ (Doubles a, Doubles b)
    {
        return Doubles (_mm_div_pd (a.v, b.v));
    }
};

// Four 32-bit integers.
struct Ints
{
    __m128i v;

    Ints() : v (_mm_setzero_si128()) {}
    Ints (int32_t x) : v (_mm_set1_epi32 (x)) {}
    explicit Ints (__m128i x) : v (x) {}

    static LANES_INLINE Ints of (int32_t a, int32_t b, int32_t c, int32_t d)
    {
        return Ints (_mm_setr_epi32 (a, b, c, d));
    }
    LANES_INLINE void store (int32_t* p) const
    {
        _mm_store_si128 ((__m128i*)p, v);
    } // 16-byte aligned
    LANES_INLINE void storeFirstTwo (int32_t* p) const
    {
        _mm_storel_epi64 ((__m128i*)p, v);
    }
    LANES_INLINE int32_t first() const
    {
        return _mm_cvtsi128_si32 (v);
    }
    // The shuffle with selector 1 copies lane 1 into lane 0, which is then read.
    LANES_INLINE int32_t second() const
    {
        return _mm_cvtsi128_si32 (_mm_shuffle_epi32 (v, 1));
    }

    // Wraps modulo 2^32 on overflow; the portable version adds as unsigned to give the same bits.
    friend LANES_INLINE Ints operator+ (Ints a, Ints b)
    {
        return Ints (_mm_add_epi32 (a.v, b.v));
    }
    friend LANES_INLINE Ints operator& (Ints a, Ints b)
    {
        return Ints (_mm_and_si128 (a.v, b.v));
    }
    // Arithmetic shift right by a constant.
    friend LANES_INLINE Ints operator>> (Ints a, int bits)
    {
        // Fills with the sign bit, so it rounds toward minus infinity: with `& 63` it splits a
        // step count into octave and step, e.g. -65 gives -65 >> 6 = -2 and -65 & 63 = 63, and -2
        // x 64 + 63 = -65.
        return Ints (_mm_srai_epi32 (a.v, bits));
    }
};

// Masks.
LANES_INLINE Floats less (Floats a, Floats b)
{
    // Every ordered comparison is false when either lane is NaN, so a NaN lane gives a clear mask;
    // `greaterOrEqual (a, b)` is therefore not the complement of `less (a, b)`.
    return Floats (_mm_cmplt_ps (a.v, b.v));
}
LANES_INLINE Floats lessOrEqual (Floats a, Floats b)
{
    return Floats (_mm_cmple_ps (a.v, b.v));
}
LANES_INLINE Floats greaterOrEqual (Floats a, Floats b)
{
    return Floats (_mm_cmpge_ps (a.v, b.v));
}
LANES_INLINE Floats equal (Floats a, Floats b)
{
    return Floats (_mm_cmpeq_ps (a.v, b.v));
}
LANES_INLINE Doubles less (Doubles a, Doubles b)
{
    return Doubles (_mm_cmplt_pd (a.v, b.v));
}
LANES_INLINE Doubles lessOrEqual (Doubles a, Doubles b)
{
    return Doubles (_mm_cmple_pd (a.v, b.v));
}
LANES_INLINE Doubles greater (Doubles a, Doubles b)
{
    return Doubles (_mm_cmpgt_pd (a.v, b.v));
}
LANES_INLINE Doubles equal (Doubles a, Doubles b)
{
    return Doubles (_mm_cmpeq_pd (a.v, b.v));
}
LANES_INLINE Ints greater (Ints a, Ints b)
{
    return Ints (_mm_cmpgt_epi32 (a.v, b.v));
}
// Whether every lane of a is bit for bit that of b.
LANES_INLINE bool sameBits (Ints a, Ints b)
{
    // The byte movemask gives one bit per byte, so 0xffff means all 16 bytes agree.
    return _mm_movemask_epi8 (_mm_cmpeq_epi32 (a.v, b.v)) == 0xffff;
}
LANES_INLINE bool sameBits (Floats a, Floats b)
{
    // Compares bits rather than values: +0 and -0 differ, and two NaNs with the same bits match,
    // unlike `equal`.
    return sameBits (Ints (_mm_castps_si128 (a.v)), Ints (_mm_castps_si128 (b.v)));
}
LANES_INLINE bool allSet (Floats mask)
{
    // Only sign bits are read, one per lane, so on a value rather than a mask every negative lane
    // counts as set; both back ends read it that way.
    return _mm_movemask_ps (mask.v) == 15;
}
LANES_INLINE bool allSet (Doubles mask)
{
    return _mm_movemask_pd (mask.v) == 3;
}
LANES_INLINE bool anySet (Doubles mask)
{
    return _mm_movemask_pd (mask.v) != 0;
}
LANES_INLINE bool anySet (Floats mask)
{
    return _mm_movemask_ps (mask.v) != 0;
}
// A mask of four truths, lane 0 first.
LANES_INLINE Floats maskOf (bool a, bool b, bool c, bool d)
{
    // -(int32_t)true is -1, every bit set; false gives 0.
    return Floats (_mm_castsi128_ps (_mm_setr_epi32 (-(int32_t)a, -(int32_t)b, -(int32_t)c, -(int32_t)d)));
}

// Bits.
LANES_INLINE Floats bitAnd (Floats a, Floats b)
{
    // With a mask m, bitOr (bitAnd (m, a), andNot (m, b)) takes a where m is set and b elsewhere.
    return Floats (_mm_and_ps (a.v, b.v));
}
LANES_INLINE Floats bitOr (Floats a, Floats b)
{
    return Floats (_mm_or_ps (a.v, b.v));
}
LANES_INLINE Floats bitXor (Floats a, Floats b)
{
    return Floats (_mm_xor_ps (a.v, b.v));
}
LANES_INLINE Floats andNot (Floats mask, Floats b)
{
    return Floats (_mm_andnot_ps (mask.v, b.v));
} // ~mask & b
LANES_INLINE Doubles bitAnd (Doubles a, Doubles b)
{
    return Doubles (_mm_and_pd (a.v, b.v));
}
LANES_INLINE Doubles bitOr (Doubles a, Doubles b)
{
    return Doubles (_mm_or_pd (a.v, b.v));
}
LANES_INLINE Doubles andNot (Doubles mask, Doubles b)
{
    return Doubles (_mm_andnot_pd (mask.v, b.v));
}

// Lane-wise a < b ? a : b and a > b ? a : b (b when either is not a number).
LANES_INLINE Floats min (Floats a, Floats b)
{
    // The second operand is also returned when the lanes are equal, so min (-0.0f, +0.0f) gives
    // +0; the portable ternaries keep both rules.
    return Floats (_mm_min_ps (a.v, b.v));
}
LANES_INLINE Floats max (Floats a, Floats b)
{
    return Floats (_mm_max_ps (a.v, b.v));
}
LANES_INLINE Doubles min (Doubles a, Doubles b)
{
    return Doubles (_mm_min_pd (a.v, b.v));
}

// Conversions. Integers from floating point by truncation toward zero, or to the nearest (ties to
// even); values must fit an int32. A pair of doubles fills and reads the first two integer or float lanes.
LANES_INLINE Ints truncate (Floats a)
{
    return Ints (_mm_cvttps_epi32 (a.v));
}
LANES_INLINE Ints truncate (Doubles a)
{
    // The upper two integer lanes come out zero, and the portable version writes zeros there too.
    return Ints (_mm_cvttpd_epi32 (a.v));
}
LANES_INLINE Ints nearest (Doubles a)
{
    // Rounds by the current rounding mode, which is to nearest, ties to even, unless changed; the
    // portable `nearbyint` also follows the current mode, so both agree. Lanes 2 and 3 are zero.
    return Ints (_mm_cvtpd_epi32 (a.v));
}
LANES_INLINE Floats toFloats (Ints a)
{
    return Floats (_mm_cvtepi32_ps (a.v));
}
LANES_INLINE Doubles toDoubles (Ints firstTwo)
{
    return Doubles (_mm_cvtepi32_pd (firstTwo.v));
}
LANES_INLINE Floats toFloats (Doubles a)
{
    // Lanes 2 and 3 of the result are zero.
    return Floats (_mm_cvtpd_ps (a.v));
}
LANES_INLINE Doubles lowToDoubles (Floats a)
{
    return Doubles (_mm_cvtps_pd (a.v));
}
LANES_INLINE Doubles highToDoubles (Floats a)
{
    // Copies lanes 2 and 3 down to 0 and 1 before widening.
    return Doubles (_mm_cvtps_pd (_mm_movehl_ps (a.v, a.v)));
}
// Four floats from two pairs of doubles, rounded.
LANES_INLINE Floats toFloats (Doubles low, Doubles high)
{
    return Floats (_mm_movelh_ps (_mm_cvtpd_ps (low.v), _mm_cvtpd_ps (high.v)));
}
// The first two lanes of a, then the first two of b.
LANES_INLINE Floats joinFirstTwo (Floats a, Floats b)
{
    return Floats (_mm_movelh_ps (a.v, b.v));
}
LANES_INLINE Ints joinFirstTwo (Ints a, Ints b)
{
    // Takes the low 64 bits of each, lanes 0 and 1 of a then of b.
    return Ints (_mm_unpacklo_epi64 (a.v, b.v));
}
// 2^n for the whole numbers n of the first two lanes, within a double's exponent range.
LANES_INLINE Doubles powerOfTwo (Ints n)
{
    // Adds the double exponent bias; e.g. n = -2 gives 1021.
    const __m128i biased = _mm_add_epi32 (n.v, _mm_set1_epi32 (1023));
    // Interleaving with zero puts each biased exponent in the low half of a 64-bit slot, and the
    // shift moves it into the exponent field over a zero mantissa: 1021 << 52 is the bit pattern
    // of 0.25.
    return Doubles (_mm_castsi128_pd (_mm_slli_epi64 (_mm_unpacklo_epi32 (biased, _mm_setzero_si128()), 52)));
}

// Four pairs of neighbouring values, p[0] and p[1] of each pointer, into the four first values and
// the four second ones, each pair with one 64-bit load.
LANES_INLINE void loadPairs (const float* p0, const float* p1, const float* p2, const float* p3,
                             Floats& first, Floats& second)
{
    // Each load fills the low half with p[0] and p[1]; `movelh` then makes low = p0[0], p0[1],
    // p1[0], p1[1], and high likewise from p2 and p3.
    const auto pairAt = [] (const float* p) { return _mm_loadl_pi (_mm_setzero_ps(), (const __m64*)p); };
    const __m128 low = _mm_movelh_ps (pairAt (p0), pairAt (p1));
    const __m128 high = _mm_movelh_ps (pairAt (p2), pairAt (p3));
    // Selector (2, 0, 2, 0) takes lanes 0 and 2 of low, then of high: p0[0], p1[0], p2[0], p3[0];
    // (3, 1, 3, 1) takes the second values.
    first = Floats (_mm_shuffle_ps (low, high, _MM_SHUFFLE (2, 0, 2, 0)));
    second = Floats (_mm_shuffle_ps (low, high, _MM_SHUFFLE (3, 1, 3, 1)));
}

// Rows to columns: lane j of row i becomes lane i of row j.
LANES_INLINE void transpose (Floats& a, Floats& b, Floats& c, Floats& d)
{
    // The standard macro rewrites the four registers in place.
    _MM_TRANSPOSE4_PS (a.v, b.v, c.v, d.v);
}
} // namespace sse2
#else
inline namespace portable
{
// `Self` is the deriving type, so the shared operators return `Floats` or `Doubles` rather than
// the base; the portable types have no `v`, so code that reaches into the register builds only for
// SSE2.
template <typename T, int n, typename Self>
struct Plain
{
    T lane[n];

    friend LANES_INLINE Self operator+ (Self a, Self b)
    {
        return Self::map (a, b, [] (T x, T y) { return x + y; });
    }
    friend LANES_INLINE Self operator- (Self a, Self b)
    {
        return Self::map (a, b, [] (T x, T y) { return x - y; });
    }
    friend LANES_INLINE Self operator* (Self a, Self b)
    {
        return Self::map (a, b, [] (T x, T y) { return x * y; });
    }
    friend LANES_INLINE Self operator/ (Self a, Self b)
    {
        return Self::map (a, b, [] (T x, T y) { return x / y; });
    }

    template <typename F>
    static LANES_INLINE Self map (Self a, Self b, F f)
    {
        // Starts from the zeroed default and overwrites every lane.
        Self r;
        for (int i = 0; i < n; ++i)
            r.lane[i] = f (a.lane[i], b.lane[i]);
        return r;
    }
};

struct Floats : Plain<float, 4, Floats>
{
    Floats() : Plain{ { 0.0f, 0.0f, 0.0f, 0.0f } } {}
    Floats (float x) : Plain{ { x, x, x, x } } {}

    static LANES_INLINE Floats of (float a, float b, float c, float d)
    {
        Floats r;
        r.lane[0] = a, r.lane[1] = b, r.lane[2] = c, r.lane[3] = d;
        return r;
    }
    // Reads element by element, so alignment does not matter here.
    static LANES_INLINE Floats load (const float* p)
    {
        return of (p[0], p[1], p[2], p[3]);
    }
    static LANES_INLINE Floats loadUnaligned (const float* p)
    {
        return load (p);
    }
    LANES_INLINE void store (float* p) const
    {
        std::memcpy (p, lane, sizeof lane);
    }
    LANES_INLINE void storeUnaligned (float* p) const
    {
        store (p);
    }
    LANES_INLINE void storeFirstTwo (float* p) const
    {
        std::memcpy (p, lane, 2 * sizeof (float));
    }
    LANES_INLINE float first() const
    {
        return lane[0];
    }
};

struct Doubles : Plain<double, 2, Doubles>
{
    Doubles() : Plain{ { 0.0, 0.0 } } {}
    Doubles (double x) : Plain{ { x, x } } {}

    static LANES_INLINE Doubles of (double a, double b)
    {
        Doubles r;
        r.lane[0] = a, r.lane[1] = b;
        return r;
    }
    static LANES_INLINE Doubles load (const double* p)
    {
        return of (p[0], p[1]);
    }
    LANES_INLINE void store (double* p) const
    {
        std::memcpy (p, lane, sizeof lane);
    }
    LANES_INLINE double first() const
    {
        return lane[0];
    }
};

// Not built on `Plain`, so integers have only +, & and >> in both back ends, as SSE2 offers.
struct Ints
{
    int32_t lane[4];

    Ints() : lane{ 0, 0, 0, 0 } {}
    Ints (int32_t x) : lane{ x, x, x, x } {}

    static LANES_INLINE Ints of (int32_t a, int32_t b, int32_t c, int32_t d)
    {
        Ints r;
        r.lane[0] = a, r.lane[1] = b, r.lane[2] = c, r.lane[3] = d;
        return r;
    }
    LANES_INLINE void store (int32_t* p) const
    {
        std::memcpy (p, lane, sizeof lane);
    }
    LANES_INLINE void storeFirstTwo (int32_t* p) const
    {
        std::memcpy (p, lane, 2 * sizeof (int32_t));
    }
    LANES_INLINE int32_t first() const
    {
        return lane[0];
    }
    LANES_INLINE int32_t second() const
    {
        return lane[1];
    }

    template <typename F>
    static LANES_INLINE Ints map (Ints a, Ints b, F f)
    {
        Ints r;
        for (int i = 0; i < 4; ++i)
            r.lane[i] = f (a.lane[i], b.lane[i]);
        return r;
    }
    friend LANES_INLINE Ints operator+ (Ints a, Ints b)
    {
        // Adding as unsigned wraps like the instruction instead of overflowing a signed int.
        return map (a, b, [] (int32_t x, int32_t y) { return (int32_t)((uint32_t)x + (uint32_t)y); });
    }
    friend LANES_INLINE Ints operator& (Ints a, Ints b)
    {
        return map (a, b, [] (int32_t x, int32_t y) { return x & y; });
    }
    friend LANES_INLINE Ints operator>> (Ints a, int bits)
    {
        // The default `Ints` only fills the unused second operand of `map`; right shift of a
        // negative signed value is arithmetic in C++20, matching `srai`.
        return map (a, Ints(), [bits] (int32_t x, int32_t) { return x >> bits; });
    }
};

// The bits of each lane, and lanes from bits.
template <typename T>
using BitsOf = std::conditional_t<sizeof (T) == 4, uint32_t, uint64_t>;

// Each lane is bit-cast to an unsigned integer of its size, combined, and cast back, so bit
// operations act on float and double lanes exactly as the SSE2 logic instructions do.
template <typename L, typename F>
LANES_INLINE L mapBits (L a, L b, F f)
{
    using Bits = BitsOf<std::remove_reference_t<decltype (a.lane[0])>>;
    return L::map (
        a, b,
        [f] (auto x, auto y)
        { return std::bit_cast<decltype (x)> ((Bits)f (std::bit_cast<Bits> (x), std::bit_cast<Bits> (y))); });
}

// A set lane is all ones, which as a float or double is a NaN, so masks belong in the bit
// operations and `allSet` or `anySet`, never in arithmetic.
template <typename L, typename F>
LANES_INLINE L maskWhere (L a, L b, F f)
{
    using T = std::remove_reference_t<decltype (a.lane[0])>;
    return L::map (a, b, [f] (T x, T y) { return std::bit_cast<T> (f (x, y) ? ~BitsOf<T>() : BitsOf<T>()); });
}

LANES_INLINE Floats less (Floats a, Floats b)
{
    return maskWhere (a, b, [] (float x, float y) { return x < y; });
}
LANES_INLINE Floats lessOrEqual (Floats a, Floats b)
{
    return maskWhere (a, b, [] (float x, float y) { return x <= y; });
}
LANES_INLINE Floats greaterOrEqual (Floats a, Floats b)
{
    return maskWhere (a, b, [] (float x, float y) { return x >= y; });
}
LANES_INLINE Floats equal (Floats a, Floats b)
{
    return maskWhere (a, b, [] (float x, float y) { return x == y; });
}
LANES_INLINE Doubles less (Doubles a, Doubles b)
{
    return maskWhere (a, b, [] (double x, double y) { return x < y; });
}
LANES_INLINE Doubles lessOrEqual (Doubles a, Doubles b)
{
    return maskWhere (a, b, [] (double x, double y) { return x <= y; });
}
LANES_INLINE Doubles greater (Doubles a, Doubles b)
{
    return maskWhere (a, b, [] (double x, double y) { return x > y; });
}
LANES_INLINE Doubles equal (Doubles a, Doubles b)
{
    return maskWhere (a, b, [] (double x, double y) { return x == y; });
}
LANES_INLINE Ints greater (Ints a, Ints b)
{
    // -1 for true, every bit set, as `cmpgt_epi32` gives.
    return Ints::map (a, b, [] (int32_t x, int32_t y) { return x > y ? -1 : 0; });
}
LANES_INLINE bool sameBits (Ints a, Ints b)
{
    return std::memcmp (a.lane, b.lane, sizeof a.lane) == 0;
}
LANES_INLINE bool sameBits (Floats a, Floats b)
{
    return std::memcmp (a.lane, b.lane, sizeof a.lane) == 0;
}

// Bit i of the result is the sign bit of lane i, as movemask builds it; an all-ones mask lane is a
// NaN with its sign bit set.
template <typename L>
LANES_INLINE int signBits (L mask)
{
    int bits = 0, i = 0;
    for (auto x : mask.lane)
        bits |= (std::signbit (x) ? 1 : 0) << i++;
    return bits;
}
LANES_INLINE bool allSet (Floats mask)
{
    return signBits (mask) == 15;
}
LANES_INLINE bool allSet (Doubles mask)
{
    return signBits (mask) == 3;
}
LANES_INLINE bool anySet (Doubles mask)
{
    return signBits (mask) != 0;
}
LANES_INLINE bool anySet (Floats mask)
{
    return signBits (mask) != 0;
}
LANES_INLINE Floats maskOf (bool a, bool b, bool c, bool d)
{
    const auto m = [] (bool x) { return std::bit_cast<float> (x ? ~0u : 0u); };
    return Floats::of (m (a), m (b), m (c), m (d));
}

LANES_INLINE Floats bitAnd (Floats a, Floats b)
{
    return mapBits (a, b, [] (auto x, auto y) { return x & y; });
}
LANES_INLINE Floats bitOr (Floats a, Floats b)
{
    return mapBits (a, b, [] (auto x, auto y) { return x | y; });
}
LANES_INLINE Floats bitXor (Floats a, Floats b)
{
    return mapBits (a, b, [] (auto x, auto y) { return x ^ y; });
}
LANES_INLINE Floats andNot (Floats mask, Floats b)
{
    return mapBits (mask, b, [] (auto x, auto y) { return ~x & y; });
}
LANES_INLINE Doubles bitAnd (Doubles a, Doubles b)
{
    return mapBits (a, b, [] (auto x, auto y) { return x & y; });
}
LANES_INLINE Doubles bitOr (Doubles a, Doubles b)
{
    return mapBits (a, b, [] (auto x, auto y) { return x | y; });
}
LANES_INLINE Doubles andNot (Doubles mask, Doubles b)
{
    return mapBits (mask, b, [] (auto x, auto y) { return ~x & y; });
}

LANES_INLINE Floats min (Floats a, Floats b)
{
    // The ternary returns y on ties and on NaN as `min_ps` does; `std::min (x, y)` would return x
    // in those cases.
    return Floats::map (a, b, [] (float x, float y) { return x < y ? x : y; });
}
LANES_INLINE Floats max (Floats a, Floats b)
{
    return Floats::map (a, b, [] (float x, float y) { return x > y ? x : y; });
}
LANES_INLINE Doubles min (Doubles a, Doubles b)
{
    return Doubles::map (a, b, [] (double x, double y) { return x < y ? x : y; });
}

LANES_INLINE Ints truncate (Floats a)
{
    // A C cast truncates toward zero, as the `cvtt` instructions do.
    return Ints::of ((int32_t)a.lane[0], (int32_t)a.lane[1], (int32_t)a.lane[2], (int32_t)a.lane[3]);
}
LANES_INLINE Ints truncate (Doubles a)
{
    return Ints::of ((int32_t)a.lane[0], (int32_t)a.lane[1], 0, 0);
}
LANES_INLINE Ints nearest (Doubles a)
{
    return Ints::of ((int32_t)std::nearbyint (a.lane[0]), (int32_t)std::nearbyint (a.lane[1]), 0, 0);
}
LANES_INLINE Floats toFloats (Ints a)
{
    return Floats::of ((float)a.lane[0], (float)a.lane[1], (float)a.lane[2], (float)a.lane[3]);
}
LANES_INLINE Doubles toDoubles (Ints firstTwo)
{
    return Doubles::of (firstTwo.lane[0], firstTwo.lane[1]);
}
LANES_INLINE Floats toFloats (Doubles a)
{
    return Floats::of ((float)a.lane[0], (float)a.lane[1], 0.0f, 0.0f);
}
LANES_INLINE Doubles lowToDoubles (Floats a)
{
    return Doubles::of (a.lane[0], a.lane[1]);
}
LANES_INLINE Doubles highToDoubles (Floats a)
{
    return Doubles::of (a.lane[2], a.lane[3]);
}
LANES_INLINE Floats toFloats (Doubles low, Doubles high)
{
    return Floats::of ((float)low.lane[0], (float)low.lane[1], (float)high.lane[0], (float)high.lane[1]);
}
LANES_INLINE Floats joinFirstTwo (Floats a, Floats b)
{
    return Floats::of (a.lane[0], a.lane[1], b.lane[0], b.lane[1]);
}
LANES_INLINE Ints joinFirstTwo (Ints a, Ints b)
{
    return Ints::of (a.lane[0], a.lane[1], b.lane[0], b.lane[1]);
}
LANES_INLINE Doubles powerOfTwo (Ints n)
{
    // The biased exponent is widened through uint32_t and shifted into the exponent field, the
    // same bits as the SSE2 sequence.
    const auto power = [] (int32_t e)
    { return std::bit_cast<double> ((uint64_t)(uint32_t)(e + 1023) << 52); };
    return Doubles::of (power (n.lane[0]), power (n.lane[1]));
}

LANES_INLINE void loadPairs (const float* p0, const float* p1, const float* p2, const float* p3,
                             Floats& first, Floats& second)
{
    // Gives the same order as the shuffles of the SSE2 version, and may read each pair as two
    // separate floats.
    first = Floats::of (p0[0], p1[0], p2[0], p3[0]);
    second = Floats::of (p0[1], p1[1], p2[1], p3[1]);
}

LANES_INLINE void transpose (Floats& a, Floats& b, Floats& c, Floats& d)
{
    Floats* rows[4] = { &a, &b, &c, &d };
    float m[4][4];
    // Rows go to a 4 x 4 array first, so every column is read before any row is overwritten.
    for (int i = 0; i < 4; ++i)
        rows[i]->store (m[i]);
    for (int i = 0; i < 4; ++i)
        *rows[i] = Floats::of (m[0][i], m[1][i], m[2][i], m[3][i]);
}
} // namespace portable
#endif
} // namespace lanes

#undef LANES_INLINE
