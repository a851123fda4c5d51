#pragma once

// The rules of one frame of a voice, each written once, and beside each rule the test of when it
// changes nothing, bit for bit, which is what lets a run of frames leave it out (the sustained
// frames, SustainedFrames.h):
// - the loop's fold and re-entry, and the part of the loop where nothing folds (FoldFree);
// - the envelope, and when it holds its level (holdsSustain, atRest);
// - the bend's exponential;
// - the reader: the frames either side of the read position, interpolated, and the low-pass filter
//   on both sides;
// - the one-shot's end fade, and the frames before it (BeforeFade);
// - the choke, and when none fades the voice (unchoked);
// - the amplitude, the panned sound and where it goes;
// - the one-pole smoothing of gain, pan and increment, and when it stands still (settled);
// - the increment's step, the read position's move and the pitch ratio.
// The templates take float or double for one voice and lanes::Floats or FourDoubles for four side
// by side (LaneValues.h); their operators round each lane as the scalar operation does, so both
// give the same bits. The full frame (renderFrame) and the sustained frames' skeleton
// (SustainedFrames.h) are both made of these pieces.

#include "../PanGains.h"
#include "../VoiceMath.h"
#include "LaneValues.h"
#include <algorithm>
#include <cmath>
#include <limits>

// Voices.cpp is the one file that includes this: internal linkage lets the compiler see every
// call, as it needs to for the renderers' inlining.
namespace voicerender
{
namespace
{
using EnvelopeStage = TessaroEngine::VoiceRenderState::EnvelopeStage;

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

//==================================================================================================
// The loop

// A ping-pong loop turns at loopEnd - 1/2 and at loopStart, as often as it takes to bring the
// position into the loop: a loop shorter than the increment turns at both ends within one frame
// instead of letting the voice out. Each pair of turns moves the position a whole loop less half a
// frame towards the loop, so this ends.
[[gnu::always_inline]] inline void turnIntoLoop (Running& s, const Fixed& voice)
{
    for (;;)
    {
        if (s.increment > 0.0 && s.position >= voice.loopEnd)
        {
            s.position = 2.0 * voice.loopEnd - 1.0 - s.position;
            s.increment = -std::abs (s.increment);
        }
        else if (s.increment < 0.0 && s.position < voice.loopStart)
        {
            s.position = 2.0 * voice.loopStart - s.position;
            s.increment = std::abs (s.increment);
        }
        else
            return;
    }
}

// Step 2 of a frame for a looping voice: fold a position that ran past a loop point back into the
// loop. Only a position still outside the region afterwards is pulled to its edge; one inside it
// stays, so a loop ending at the region's end wraps instead of holding its last frame.
[[gnu::always_inline]] inline void foldIntoLoop (Running& s, const Fixed& voice, bool pingPong)
{
    const double loopLength = voice.loopEnd - voice.loopStart;
    if (s.increment > 0.0 && s.position >= voice.loopEnd)
    {
        if (pingPong)
            turnIntoLoop (s, voice);
        else
            s.position = voice.loopStart + std::fmod (s.position - voice.loopStart, loopLength);
    }
    else if (s.increment < 0.0 && s.position < voice.loopStart)
    {
        if (pingPong)
            turnIntoLoop (s, voice);
        else
            s.position = voice.loopEnd - 1.0 - std::fmod (voice.loopStart - s.position, loopLength);
    }

    if (s.position < voice.start)
        s.position = voice.start;
    else if (s.position >= voice.end)
        s.position = voice.end - 1;
}

// Where the read position may lie for the fold above to change nothing, [low, high): from the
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

// Step 14: a looping voice that moved past its region's edge goes to the loop's edge on that side;
// the next frame's fold then brings it into the loop.
[[gnu::always_inline]] inline void reenterLoop (Running& s, const Fixed& voice)
{
    if (s.increment > 0.0 && s.position >= voice.end)
        s.position = voice.loopEnd;
    else if (s.increment < 0.0 && s.position < voice.start)
        s.position = voice.loopStart - 1;
}

// The frames a run may take without asking whether values moved on by `perFrame` a frame still
// fall short of `distance`: what the division gives after a `margin` is taken off the distance, one
// frame short against the division's own rounding, at most a chunk, and 0 when nothing is a number.
// The margin stands for a chunk's roundings of values at most `largest`, each within `unit` of them
// (past the smallest steps of the values' type, `tiniest`), and is far above them.
[[gnu::always_inline]] inline double framesShortOf (double distance, double perFrame, double largest,
                                                    double unit, double tiniest)
{
    return (distance - chunk * (largest * unit + tiniest)) / perFrame;
}
[[gnu::always_inline]] inline int wholeFramesOf (double frames)
{
    return frames >= 1.0 ? (int)std::min<double> (frames, chunk) - 1 : 0;
}

// How many frames from a run's first on four voices' read positions, moved on by their held
// increments, surely stay in [low, high) (framesShortOf): 0 when any is outside already.
[[gnu::always_inline]] inline int framesInside (FourDoubles low, FourDoubles position, FourDoubles high,
                                                FourDoubles increment)
{
    const auto lows = valuesOf (low), positions = valuesOf (position), highs = valuesOf (high),
               increments = valuesOf (increment);
    double frames = chunk;
    for (size_t l = 0; l < laneCount; ++l)
    {
        const double p = positions[l], step = std::abs (increments[l]);
        if (!(lows[l] <= p && p < highs[l]))
            return 0;
        const double largest = std::abs (lows[l]) + std::abs (highs[l]) + std::abs (p) + chunk * step;
        const double distance = increments[l] > 0.0 ? highs[l] - p : p - lows[l];
        frames = std::min (frames, framesShortOf (distance, step, largest, 0x1p-50, 0x1p-1000));
    }
    return wholeFramesOf (frames);
}

// Where a run of looping voices, one or four side by side, may render a frame: each read position
// inside the part of its loop where nothing folds.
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

//==================================================================================================
// The envelope

// Steps 4 and 5: the attack/decay/sustain/release envelope, one frame.
// State is the voice's Running state, or the envelope a run of frames holds in locals: both name
// the envelope's fields alike.
template <typename State>
[[gnu::always_inline]] inline void stepEnvelope (State& s, const SpanSettings& pad, float rate)
{
    if (s.releaseRequested && s.envelopeStage != EnvelopeStage::release)
    {
        s.envelopeStage = EnvelopeStage::release;
        s.releaseStep = s.envelopeLevel / std::max (1.0f, rate * pad.releaseMs * 0.001f);
    }

    switch (s.envelopeStage)
    {
        case EnvelopeStage::attack:
            s.envelopeLevel += pad.attackStep;
            if (s.envelopeLevel >= 1.0f)
            {
                s.envelopeLevel = 1.0f;
                s.envelopeStage = EnvelopeStage::decay;
            }
            break;
        case EnvelopeStage::decay:
            s.envelopeLevel -= pad.decayStep;
            if (pad.sustain >= s.envelopeLevel || pad.decay <= 0.0f)
            {
                s.envelopeLevel = pad.sustain;
                s.envelopeStage = EnvelopeStage::sustain;
            }
            break;
        case EnvelopeStage::sustain:
            s.envelopeLevel = pad.sustain;
            break;
        case EnvelopeStage::release:
        default:
            s.envelopeLevel -= s.releaseStep;
            if (s.envelopeLevel <= 0.0f)
            {
                s.envelopeLevel = 0.0f;
                s.active = false; // this frame still mixes, silently
            }
            break;
    }
}

// The envelope's step sets the sustain level and keeps the stage: it is in its sustain stage and no
// release has been asked for. Whether the level it sets is the one it has, see atRest.
[[gnu::always_inline]] inline bool holdsSustain (const Running& s)
{
    return s.envelopeStage == EnvelopeStage::sustain && !s.releaseRequested;
}

// The envelope's step changes nothing: it holds the sustain level, at the level it has.
[[gnu::always_inline]] inline bool atRest (const Running& s, const SpanSettings& pad)
{
    return holdsSustain (s) && s.envelopeLevel == pad.sustain;
}

// The envelope's step over a run of frames that keeps its stage: the level it starts from, what each
// frame adds to it, and the frame whose level changes the stage, which the run leaves to the full
// frame: the first whose level times `direction` is at least `bound` (reachesBound). The attack adds
// its step; the decay and the release add theirs negated, which rounds as subtracting them does; the
// sustain stage starts from the sustain level and adds -0, which keeps every level as it is, and its
// bound, not a number, is never reached. Multiplying by -1 is exact, so -level >= -sustain asks what
// sustain >= level asks, and -level >= 0 what level <= 0 asks. A frame that starts the release, and a
// decay of no length, change the stage at once: they have no run (false).
struct EnvelopeRun
{
    float level, step, direction, bound;
};

[[gnu::always_inline]] inline bool envelopeRun (const Running& s, const SpanSettings& pad, EnvelopeRun& run)
{
    if (s.releaseRequested && s.envelopeStage != EnvelopeStage::release)
        return false;
    switch (s.envelopeStage)
    {
        case EnvelopeStage::attack:
            run = { s.envelopeLevel, pad.attackStep, 1.0f, 1.0f };
            return true;
        case EnvelopeStage::decay:
            if (pad.decay <= 0.0f)
                return false;
            run = { s.envelopeLevel, -pad.decayStep, -1.0f, -pad.sustain };
            return true;
        case EnvelopeStage::sustain:
            run = { pad.sustain, -0.0f, 1.0f, std::numeric_limits<float>::quiet_NaN() };
            return true;
        case EnvelopeStage::release:
        default:
            run = { s.envelopeLevel, -s.releaseStep, -1.0f, 0.0f };
            return true;
    }
}

// How many frames from a run's first on four voices' envelope levels (EnvelopeRun), each moved on
// by its step, surely stay short of their bounds (framesShortOf). A bound that is not a number is
// never reached (the sustain stage); a level that does not move towards its bound gives 0.
[[gnu::always_inline]] inline int framesBeforeBound (lanes::Floats level, lanes::Floats steps,
                                                     lanes::Floats direction, lanes::Floats bound)
{
    const auto levels = valuesOf (level), stepValues = valuesOf (steps), directions = valuesOf (direction),
               bounds = valuesOf (bound);
    double frames = chunk;
    for (size_t l = 0; l < laneCount; ++l)
    {
        if (std::isnan (bounds[l]))
            continue;
        const double towards = (double)directions[l] * stepValues[l];
        if (!(towards > 0.0))
            return 0;
        const double largest = std::abs ((double)levels[l]) + std::abs ((double)bounds[l]) + chunk * towards;
        frames = std::min (frames, framesShortOf (bounds[l] - (double)directions[l] * levels[l], towards,
                                                  largest, 0x1p-22, 0x1p-140));
    }
    return wholeFramesOf (frames);
}

// Whether a level (times its run's direction) reaches its run's bound: for one voice, or for any of
// four side by side.
[[gnu::always_inline]] inline bool reachesBound (float directed, float bound)
{
    return directed >= bound;
}
[[gnu::always_inline]] inline bool reachesBound (lanes::Floats directed, lanes::Floats bound)
{
    return lanes::anySet (lanes::greaterOrEqual (directed, bound));
}

//==================================================================================================
// The bend

// The bend's exponential at this frame: recomputed exactly when it may have drifted or its time
// changed, otherwise carried by one multiplication (the same value to well within float rounding).
[[gnu::always_inline]] inline double carriedBendEnvelope (Running& s)
{
    const double envelope = s.bendFactor;
    s.bendFactor *= s.bendDecay;
    return envelope;
}

// The bend's exponential, and the factor that carries it a frame on, worked out exactly.
inline void recomputeBendEnvelope (Running& s, int32_t samplesPlayed, float bendTime, double sampleRate)
{
    const double seconds = std::max ((double)bendTime * 0.001, 0.001);
    s.bendTimeOfDecay = bendTime;
    s.bendFactor = std::exp (-(double)samplesPlayed / sampleRate / seconds);
    s.bendDecay = std::exp (-1.0 / sampleRate / seconds);
}

[[gnu::always_inline]] inline double bendEnvelope (Running& s, int32_t samplesPlayed, float bendTime,
                                                   double sampleRate)
{
    if (bendTime != s.bendTimeOfDecay || (samplesPlayed & 63) == 0)
        recomputeBendEnvelope (s, samplesPlayed, bendTime, sampleRate);
    return carriedBendEnvelope (s);
}

// The voice's pitch ratio for its pad's pitch and fine tuning and bend b, recomputed only when one
// of them has changed since the last frame.
[[gnu::always_inline]] inline void updatePitchRatio (Running& s, const SpanSettings& pad, double b)
{
    if (pad.pitch != s.pitchOfRatio || pad.fine != s.fineOfRatio || b != s.bendOfRatio)
    {
        s.pitchOfRatio = pad.pitch;
        s.fineOfRatio = pad.fine;
        s.bendOfRatio = b;
        s.pitchRatio = voicemath::pitchRatio (pad.pitch, pad.fine, b);
    }
}

//==================================================================================================
// The reader. From here on, the per-frame arithmetic that a voice and voices side by side in lanes
// share: T is float (or double) for one voice, lanes::Floats (or lanes::Doubles) for several, whose
// operators round lane by lane as float and double do.

// Step 6: linear interpolation between the frames either side of the read position.
template <typename T>
[[gnu::always_inline]] inline T interpolate (T before, T after, T fraction)
{
    return before * (1.0f - fraction) + after * fraction;
}

// Step 7: one step of the low-pass filter.
template <typename T>
[[gnu::always_inline]] inline T lowPass (T& ic1, T& ic2, T a1, T a2, T a3, T x)
{
    const T t = x - ic2;
    const T band = a1 * ic1 + a2 * t;
    const T low = ic2 + a2 * ic1 + a3 * t;
    ic1 = 2.0f * band - ic1;
    ic2 = 2.0f * low - ic2;
    return low;
}

// Step 7 on both sides. A mono voice's sides see the same input from the same state: it filters
// once, and the right side's state follows the left's.
template <bool stereo, typename T>
[[gnu::always_inline]] inline void lowPassSides (T& xLeft, T& xRight, T& ic1Left, T& ic2Left, T& ic1Right,
                                                 T& ic2Right, T a1, T a2, T a3)
{
    xLeft = lowPass (ic1Left, ic2Left, a1, a2, a3, xLeft);
    if constexpr (stereo)
        xRight = lowPass (ic1Right, ic2Right, a1, a2, a3, xRight);
    else
    {
        ic1Right = ic1Left;
        ic2Right = ic2Left;
        xRight = xLeft;
    }
}

// Steps 3 and 6 for one voice (Reader<1>) or four side by side (Reader<laneCount>): the frames
// either side of the read position and the fraction of the way between them (the spot), and a
// channel's value interpolated there. One voice limits its frames to its region, which a position
// known to lie inside it (inRegion: a sustained frame's) does not need; four read only positions
// inside their regions and before their last frames (their runs' bounds), whose next frames follow
// them.
template <int voices>
struct Reader;

template <>
struct Reader<1>
{
    explicit Reader (const Voice& v)
        : left (v.leftFrames), right (v.rightFrames), first (v.start), last (v.end - 1), a1 (v.a1), a2 (v.a2),
          a3 (v.a3)
    {
    }

    struct Spot
    {
        int32_t before, after;
        float fraction;
    };
    template <bool inRegion>
    [[gnu::always_inline]] Spot spotAt (double position) const
    {
        // Inside the region, the integer part needs no limits.
        const int i0 = inRegion ? (int)position : juce::jlimit (first, last, (int)position);
        return { i0, std::min (i0 + 1, last), (float)(position - i0) };
    }
    [[gnu::always_inline]] float at (const float* channel, const Spot& spot) const
    {
        return interpolate (channel[spot.before], channel[spot.after], spot.fraction);
    }

    const float* left;
    const float* right;
    int32_t first, last;
    float a1, a2, a3; // the filter's coefficients
};

template <>
struct Reader<laneCount>
{
    explicit Reader (const Reader<1>* alone)
        : a1 (floatsOf ([&] (int l) { return alone[l].a1; })),
          a2 (floatsOf ([&] (int l) { return alone[l].a2; })),
          a3 (floatsOf ([&] (int l) { return alone[l].a3; }))
    {
        for (int l = 0; l < laneCount; ++l)
        {
            left[l] = alone[l].left;
            right[l] = alone[l].right;
        }
    }

    struct Spot
    {
        alignas (16) int32_t before[laneCount];
        lanes::Floats fraction;
    };
    template <bool inRegion>
    [[gnu::always_inline]] Spot spotAt (FourDoubles position) const
    {
        static_assert (inRegion, "lanes read only inside their regions, before their last frames");
        Spot spot;
        const lanes::Ints low = lanes::truncate (position.low);
        const lanes::Ints high = lanes::truncate (position.high);
        spot.fraction =
            lanes::toFloats (position.low - lanes::toDoubles (low), position.high - lanes::toDoubles (high));
        lanes::joinFirstTwo (low, high).store (spot.before);
        return spot;
    }
    [[gnu::always_inline]] lanes::Floats at (const float* const* channels, const Spot& spot) const
    {
        lanes::Floats first, second;
        lanes::loadPairs (channels[0] + spot.before[0], channels[1] + spot.before[1],
                          channels[2] + spot.before[2], channels[3] + spot.before[3], first, second);
        return interpolate (first, second, spot.fraction);
    }

    const float* left[laneCount];
    const float* right[laneCount];
    lanes::Floats a1, a2, a3;
};

// Steps 3, 6 and 7 for one voice or four side by side: the values of both sides at the read
// position, interpolated and, with the filter, low-passed from the filter's states.
template <bool filtered, bool stereo, bool inRegion, int voices, typename F = FloatLanes<voices>>
[[gnu::always_inline]] inline void readSides (const Reader<voices>& reader, DoubleLanes<voices> position,
                                              F& ic1Left, F& ic2Left, F& ic1Right, F& ic2Right, F& xLeft,
                                              F& xRight)
{
    const auto spot = reader.template spotAt<inRegion> (position);
    xLeft = reader.at (reader.left, spot);
    xRight = xLeft;
    if constexpr (stereo)
        xRight = reader.at (reader.right, spot);

    if constexpr (filtered)
        lowPassSides<stereo> (xLeft, xRight, ic1Left, ic2Left, ic1Right, ic2Right, reader.a1, reader.a2,
                              reader.a3);
}

//==================================================================================================
// The one-shot's end and its fade

// Step 9 for a one-shot: the frames left before the edge of the region it moves towards, and the
// number of them below which it fades out (the margin keeps rounding from fading a frame too early).
[[gnu::always_inline]] inline double framesToEdge (double position, double increment, double start,
                                                   double end)
{
    return increment > 0.0 ? end - position : position - start + 1.0;
}
[[gnu::always_inline]] inline double fadeFrom (double increment, double fadeFrames)
{
    return std::abs (increment) * fadeFrames * (1.0 + 1.0e-9);
}

// The fade's factor at the one-shot's read position: 1 this side of the fade's bound.
[[gnu::always_inline]] inline float endFade (const Running& s, const Fixed& voice, double fadeFrames)
{
    const double remaining = framesToEdge (s.position, s.increment, voice.start, voice.end);
    // Far from the edge the ratio is clearly above 1: skip the two divisions.
    if (remaining < fadeFrom (s.increment, fadeFrames))
        return (float)juce::jlimit (0.0, 1.0, remaining / std::abs (s.increment) / fadeFrames);
    return 1.0f;
}

// Where a run of one one-shot may render a frame: inside its region and before its end fade, so
// that the frame neither ends the voice nor fades it.
struct BeforeFade
{
    static constexpr bool looping = false;
    double start, end, increment, fadeFrom;

    [[gnu::always_inline]] bool holds (double position) const
    {
        return inside (start, position, end) && !(framesToEdge (position, increment, start, end) < fadeFrom);
    }
};

//==================================================================================================
// The amplitude and the choke

// Step 10's last part: a muted voice, or one that solo leaves out, sounds at amplitude 0. `silent`
// is a bool for one voice and a mask for four side by side.
[[gnu::always_inline]] inline float silenced (bool silent, float amplitude)
{
    return silent ? 0.0f : amplitude;
}
[[gnu::always_inline]] inline lanes::Floats silenced (lanes::Floats silent, lanes::Floats amplitude)
{
    return lanes::andNot (silent, amplitude);
}

// Step 10: the frame's amplitude, end fade x gain x envelope level, silenced. Frames with no end
// fade (a loop's, or a one-shot's this side of the fade's bound) leave `fade` at 1, which changes no
// bit of the product.
template <typename Silent, typename T>
[[gnu::always_inline]] inline T amplitudeOf (Silent silent, T gain, T level, T fade = T (1.0f))
{
    return silenced (silent, fade * gain * level);
}

// The choke: a choked voice falls linearly to silence over the fade's frames, from its first, and
// then ends. Applied to the frame's amplitude.
[[gnu::always_inline]] inline void stepChoke (Running& s, float& amplitude, const SpanConstants& k)
{
    if (s.chokeFrames > 0)
    {
        amplitude *= (float)(s.chokeFrames - 1) / k.chokeFadeFrames;
        if (--s.chokeFrames == 0)
            s.active = false; // this frame still mixes, silently
    }
}

// No choke fades the voice out: the choke's step changes nothing.
[[gnu::always_inline]] inline bool unchoked (const Running& s)
{
    return s.chokeFrames == 0;
}

//==================================================================================================
// The sound into its place

// Step 11: a side's sound at the frame's amplitude and that side's pan gain.
template <typename T>
[[gnu::always_inline]] inline T panned (T x, T amplitude, T gain)
{
    return x * amplitude * gain;
}

// A frame's sound into its place: one voice adds it into frame n's sum; four side by side write
// row n of their rows, lane l holding voice l's sound.
[[gnu::always_inline]] inline void mixInto (float* sums, int n, float x)
{
    sums[n] += x;
}
[[gnu::always_inline]] inline void mixInto (float (*rows)[laneCount], int n, lanes::Floats x)
{
    x.store (rows[n]);
}

//==================================================================================================
// The smoothing of gain, pan and increment

// One step of a one-pole smoother (gain, pan, increment) towards its target.
template <typename T>
[[gnu::always_inline]] inline T smoothed (T value, T target, T factor)
{
    return value + (target - value) * factor;
}

[[gnu::always_inline]] inline void setPanGains (Running& s, float pan)
{
    s.panOfGains = pan;
    pangains::gains (pan, s.leftGain, s.rightGain);
}

// Steps 12 and 13: the increment one smoothing step towards its target (which carries the increment's
// sign), and the read position moved on by it.
template <typename T>
[[gnu::always_inline]] inline void advance (T& position, T& increment, T target, T smoothing)
{
    increment = smoothed (increment, target, smoothing);
    position = position + increment;
}

// The one test behind every smoothing step left out: the step would give the value it has. One
// voice's values compare as numbers, so -0 and +0 count as the same: the gains of either pan are the
// same, and so is any sound scaled by either once added into a frame's sum, which starts at +0.
// Lanes compare their bits, which is stricter and, in lanes, the quicker test.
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
    return unchoked (s) && staysPut (s.gain, pad.targetGain, k.smoothingF) &&
           staysPut (s.pan, pad.pan, k.smoothingF) && same (s.pan, s.panOfGains) &&
           staysPut (s.increment, std::copysign (target, s.increment), k.smoothing);
}
} // namespace
} // namespace voicerender
