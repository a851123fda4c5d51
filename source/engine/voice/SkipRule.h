#pragma once

// What may be skipped. A frame may leave out a step only when the step would change nothing, bit
// for bit: a "settled" voice (gain, pan and increment exactly on their targets, no choke fading it)
// changes nothing but its read position, filter and envelope from frame to frame; one "at rest"
// (settled, and holding its sustain level with no release asked for) not even its envelope; a
// settled pan keeps the gains it has. The renderers test these and stop skipping at the first frame
// where a fold, the end fade, the gate or an event could do more: the bounds below say where the
// sustained frames' skeleton (SustainedFrames.h) may go.

#include "Step.h"

// Voices.cpp is the one file that includes this: internal linkage lets the compiler see every
// call, as it needs to for the renderers' inlining.
namespace kernel
{
namespace
{
// The envelope holds the sustain level, no release has been asked for and no choke fades the voice
// out: the envelope's step would set the level it has, and the amplitude stays. The first condition
// of every run that leaves steps out.
[[gnu::always_inline]] inline bool holdsSustain (const Running& s)
{
    return s.envelopeStage == 2 && !s.releaseRequested && s.chokeFrames == 0;
}

// Where a looping voice's read position may lie for its frame to fold nothing, [low, high): from the
// region's start to the loop's end moving forwards, from the loop's start to the region's end moving
// backwards (and standing still).
[[gnu::always_inline]] inline double foldFreeLow (const Running& s, const Fixed& voice)
{
    return s.increment > 0.0 ? voice.start : voice.loopStart;
}
[[gnu::always_inline]] inline double foldFreeHigh (const Running& s, const Fixed& voice)
{
    return s.increment > 0.0 ? voice.loopEnd : voice.end;
}

// Whether every voice's read position lies in [low, high).
[[gnu::always_inline]] inline bool inside (double low, double position, double high)
{
    return low <= position && position < high;
}
[[gnu::always_inline]] inline bool inside (FourDoubles low, FourDoubles position, FourDoubles high)
{
    const auto insidePair = [] (lanes::Doubles l, lanes::Doubles p, lanes::Doubles h)
    { return lanes::bitAnd (lanes::lessOrEqual (l, p), lanes::less (p, h)); };
    return lanes::allSet (lanes::bitAnd (insidePair (low.low, position.low, high.low),
                                         insidePair (low.high, position.high, high.high)));
}

// Where a run that leaves steps out may render a frame, for one voice or four side by side: a
// looping voice's read position inside the part of its loop where nothing folds (FoldFree), a
// one-shot's inside its region and before its end fade (BeforeFade).
template <int voices>
struct FoldFree
{
    static constexpr bool looping = true;
    DoubleLanes<voices> low, high;

    [[gnu::always_inline]] bool holds (DoubleLanes<voices> position) const
    {
        return inside (low, position, high);
    }
};

struct BeforeFade
{
    static constexpr bool looping = false;
    double start, end, increment, fadeFrom;

    [[gnu::always_inline]] bool holds (double position) const
    {
        return inside (start, position, end) && !(framesToEdge (position, increment, start, end) < fadeFrom);
    }
};

// The one test behind every step left out: the step would give the value it has. One voice's
// values compare as numbers, so -0 and +0 count as the same: the gains of either pan are the same,
// and so is any sound scaled by either once added into a frame's sum, which starts at +0. Lanes
// compare their bits, which is stricter and, in lanes, the quicker test.
[[gnu::always_inline]] inline bool same (float a, float b)
{
    return a == b;
}
[[gnu::always_inline]] inline bool same (double a, double b)
{
    return a == b;
}
[[gnu::always_inline]] inline bool same (lanes::Floats a, lanes::Floats b)
{
    return lanes::sameBits (a, b);
}
// A smoothing step towards `target` leaves `value` as it is. T is float or double for one voice,
// lanes::Floats for four.
template <typename T>
[[gnu::always_inline]] inline bool staysPut (T value, T target, T factor)
{
    return same (smoothed (value, target, factor), value);
}

// Whether four voices' pans have settled: a smoothing step leaves each as it is, and the gains a
// voice holds are those of its pan. Their gains then stay as they are. (settled asks the same of
// one voice's pan.)
[[gnu::always_inline]] inline bool panSettled (lanes::Floats pan, lanes::Floats panOfGains,
                                               lanes::Floats target, const SpanConstants& k)
{
    return staysPut (pan, target, lanes::Floats (k.smoothingF)) && same (pan, panOfGains);
}

// Whether a frame would change nothing of the voice but its read position, filter and envelope:
// gain, pan and increment stay as they are, and no choke fades the voice out.
inline bool settled (const Running& s, const SpanSettings& pad, const SpanConstants& k, double target)
{
    return s.chokeFrames == 0 && staysPut (s.gain, pad.targetGain, k.smoothingF) &&
           staysPut (s.pan, pad.pan, k.smoothingF) && same (s.pan, s.panOfGains) &&
           staysPut (s.increment, std::copysign (target, s.increment), k.smoothing);
}

// Whether a settled voice's envelope stays as it is too: it holds the sustain level, and no release
// has been asked for.
[[gnu::always_inline]] inline bool atRest (const Running& s, const SpanSettings& pad)
{
    return holdsSustain (s) && s.envelopeLevel == pad.sustain;
}
} // namespace
} // namespace kernel
