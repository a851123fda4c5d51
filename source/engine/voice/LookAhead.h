#pragma once

// The look-ahead of bending voices: the bend's semitones, the increment's targets and the moving
// pan's gains depend on nothing a frame computes, so they are worked out for the next bentAhead
// frames in one pass (two or four lanes at a time), for one voice or for four side by side, and
// the frames read them. Each lane holds what that voice alone would have worked out.

#include "../PitchRatio.h"
#include "SkipRule.h"
#include <limits>

// Voices.cpp is the one file that includes this: internal linkage lets the compiler see every
// call, as it needs to for the renderers' inlining.
namespace kernel
{
namespace
{
// The bend in semitones of a voice's next `count` frames (at most bentAhead), into every `stride`th
// element of `bends`: a frame that may recompute the bend's exponential, then the frames before the
// next one that may, which only carry it (while the time is a number and the frame count cannot
// saturate). Advances the bend's state to the last of them.
[[gnu::always_inline]] inline void bendsAhead (Running& s, const SpanSettings& pad, const SpanConstants& k,
                                               int count, double* bends, int stride)
{
    constexpr int32_t mostPlayed = std::numeric_limits<int32_t>::max();
    int32_t played = s.samplesPlayed;
    for (int i = 0; i < count;)
    {
        bends[stride * i++] = pad.bend * bendEnvelope (s, played, pad.bendTime, k.sampleRate);
        if (played < mostPlayed)
            ++played;
        if (pad.bendTime == s.bendTimeOfDecay && played < mostPlayed - 64)
        {
            // The factor in a local: `bends` might otherwise hold it, as far as the compiler knows.
            const int carried = std::min (count - i, (64 - (played & 63)) & 63);
            const double bend = pad.bend, decay = s.bendDecay;
            double factor = s.bendFactor;
            for (const int end = i + carried; i < end; ++i)
            {
                bends[stride * i] = bend * factor;
                factor *= decay;
            }
            s.bendFactor = factor;
            played += carried;
        }
    }
}

// The increment's targets for two bends (in semitones, two lanes) of voices with the given pitch and
// fine tuning (`semitones`) and rate ratios: 2^((semitones + bend) / 12) x rateRatio.
[[gnu::always_inline]] inline lanes::Doubles bentTargets (pitchratio::Exp2Lanes& exp2Lanes,
                                                          lanes::Doubles semitones, lanes::Doubles bends,
                                                          lanes::Doubles rateRatios, lanes::Doubles& ratios)
{
    ratios = exp2Lanes ((semitones + bends) / lanes::Doubles (12.0));
    return ratios * rateRatios;
}

// One frame's share of what a bending voice worked out ahead: the increment's target and the pan with
// its gains. A voice without bend only takes the target from it.
struct BentFrame
{
    double target;
    float pan = 0.0f, leftGain = 0.0f, rightGain = 0.0f;
};

// bendsAhead for four voices side by side, into their lanes of `bends`. While every voice's bend
// time stands and its frame count is far from saturating, a voice recomputes its exponential only
// on the frames whose count is a multiple of 64 and carries it on the others, so the frames between
// such points carry all four at once, two lanes at a time. Lanes of voices that have ended get 0.
[[gnu::always_inline]] inline void laneBendsAhead (Running* s, const SpanSettings* const* pads,
                                                   const SpanConstants& k, int count,
                                                   double (*bends)[laneCount])
{
    constexpr int32_t mostPlayed = std::numeric_limits<int32_t>::max();
    alignas (16) double bend[laneCount], factor[laneCount], decay[laneCount];
    int recomputedAt[laneCount];
    for (int l = 0; l < laneCount; ++l)
    {
        if (!s[l].active)
        {
            bend[l] = factor[l] = decay[l] = 0.0;
            recomputedAt[l] = count;
            continue;
        }
        if (pads[l]->bendTime != s[l].bendTimeOfDecay || s[l].samplesPlayed >= mostPlayed - 64 - bentAhead)
        {
            // One voice by one.
            for (int m = 0; m < laneCount; ++m)
            {
                if (s[m].active)
                    bendsAhead (s[m], *pads[m], k, count, &bends[0][m], laneCount);
                else
                    for (int i = 0; i < count; ++i)
                        bends[i][m] = 0.0;
            }
            return;
        }
        bend[l] = pads[l]->bend;
        factor[l] = s[l].bendFactor;
        decay[l] = s[l].bendDecay;
        recomputedAt[l] = (64 - (s[l].samplesPlayed & 63)) & 63;
    }

    for (int i = 0; i < count;)
    {
        int next = count;
        for (int l = 0; l < laneCount; ++l)
        {
            if (recomputedAt[l] == i)
            {
                recomputeBendEnvelope (s[l], s[l].samplesPlayed + i, pads[l]->bendTime, k.sampleRate);
                factor[l] = s[l].bendFactor;
                decay[l] = s[l].bendDecay;
            }
            else if (recomputedAt[l] > i)
                next = std::min (next, recomputedAt[l]);
        }

        using D = lanes::Doubles;
        D factors[2] = { D::load (factor), D::load (factor + 2) };
        const D decays[2] = { D::load (decay), D::load (decay + 2) };
        const D bendPairs[2] = { D::load (bend), D::load (bend + 2) };
        for (; i < next; ++i)
            for (int pair = 0; pair < 2; ++pair)
            {
                (bendPairs[pair] * factors[pair]).store (bends[i] + 2 * pair);
                factors[pair] = factors[pair] * decays[pair];
            }
        factors[0].store (factor);
        factors[1].store (factor + 2);
    }

    for (int l = 0; l < laneCount; ++l)
        if (s[l].active)
            s[l].bendFactor = factor[l];
}

// What bending voices side by side (one alone, or four in lanes) have worked out for their next
// frames: a row per frame, a lane per voice. Row after row, the values are laid out as one run,
// which the look-ahead works through four or two values at a time.
template <int voices>
struct FramesAhead
{
    alignas (16) double targets[bentAhead][voices]; // the increments' targets
    alignas (16) float pans[bentAhead][voices];
    alignas (16) float leftGains[bentAhead][voices];
    alignas (16) float rightGains[bentAhead][voices];

    BentFrame frame (int n, int l) const
    {
        return { targets[n][l], pans[n][l], leftGains[n][l], rightGains[n][l] };
    }
};
using BentFrames = FramesAhead<1>;
using LaneFrames = FramesAhead<laneCount>;

// The voices of lanes::Doubles `pair` of a row: one voice in both lanes, or voices 2 pair and 2 pair + 1.
template <int voices, typename Of>
[[gnu::always_inline]] inline lanes::Doubles doublePairOf (int pair, Of of)
{
    if constexpr (voices == 1)
        return lanes::Doubles (of (0));
    else
        return doublesOf (2 * pair, of);
}
// Whether every voice's pan and its target lie from -1 to 1.
[[gnu::always_inline]] inline bool allInRange (float pan, float target)
{
    return pangains::allInRange (lanes::Floats::of (pan, target, 0.0f, 0.0f));
}
[[gnu::always_inline]] inline bool allInRange (lanes::Floats pans, lanes::Floats targets)
{
    return pangains::allInRange (pans) && pangains::allInRange (targets);
}

// The bend's pitch targets and the moving pans' gains of the next `count` frames (at most
// bentAhead) of one voice or four side by side, which depend on nothing else a frame computes:
// worked out ahead, the gains four values and the targets two at a time in lanes (four frames of one
// voice, or a row of four voices), so that their long chains of dependent steps do not lengthen
// each frame's. Each lane holds what that voice alone would have worked out. Advances the bend and
// pitch-ratio state to the last of the frames; the frames take the pans and gains as they render.
// Lanes of voices that have ended get values that nothing reads.
template <int voices>
[[gnu::always_inline]] inline void
prepareFramesAhead (Running* s, const Fixed* voice, const SpanSettings* const* pads, const SpanConstants& k,
                    int count, pangains::GainsOfFour& gainsOfFour, FramesAhead<voices>& ahead)
{
    static_assert (voices == 1 || voices == laneCount);
    alignas (16) double bends[bentAhead][voices];
    if constexpr (voices == 1)
        bendsAhead (*s, *pads[0], k, count, bends[0], 1);
    else
        laneBendsAhead (s, pads, k, count, bends);

    using Pan = FloatLanes<voices>;
    const Pan from = floatLanesOf<voices> ([&] (int l) { return s[l].pan; });
    const Pan targetPan = floatLanesOf<voices> ([&] (int l) { return pads[l]->pan; });
    const bool settled = panSettled (
        lanes::Floats (from), lanes::Floats (floatLanesOf<voices> ([&] (int l) { return s[l].panOfGains; })),
        lanes::Floats (targetPan), k);
    if (settled)
    {
        const Pan left = floatLanesOf<voices> ([&] (int l) { return s[l].leftGain; });
        const Pan right = floatLanesOf<voices> ([&] (int l) { return s[l].rightGain; });
        for (int i = 0; i < count; ++i)
        {
            storeRow (from, ahead.pans[i]);
            storeRow (left, ahead.leftGains[i]);
            storeRow (right, ahead.rightGains[i]);
        }
    }
    else
    {
        Pan pan = from;
        const Pan smoothingF = k.smoothingF;
        for (int i = 0; i < count; ++i)
            storeRow (pan = smoothed (pan, targetPan, smoothingF), ahead.pans[i]);
    }

    // The rows as one run of values; a run that is not a whole number of fours repeats its last
    // value up to one.
    const int values = count * voices;
    float* const pans = ahead.pans[0];
    double* const bendValues = bends[0];
    for (int j = values; j < wholeFours (values); ++j)
    {
        pans[j] = pans[values - 1];
        bendValues[j] = bendValues[values - 1];
    }

    // A smoothed pan stays between where it was and its target: when both lie from -1 to 1, so do
    // all the pans between.
    const bool inRange = allInRange (from, targetPan);
    for (int j = 0; j < values && !settled; j += 4)
    {
        lanes::Floats left, right;
        if (inRange)
            gainsOfFour.inRange (lanes::Floats::load (pans + j), left, right);
        else
            gainsOfFour (lanes::Floats::load (pans + j), left, right);
        left.store (ahead.leftGains[0] + j);
        right.store (ahead.rightGains[0] + j);
    }

    // Two values at a time: two frames of one voice, or a row's two pairs of voices.
    constexpr int pairs = voices == 1 ? 1 : voices / 2;
    lanes::Doubles semitones[pairs], rateRatios[pairs], ratios[pairs];
    pitchratio::Exp2Lanes exp2Lanes[pairs];
    for (int p = 0; p < pairs; ++p)
    {
        semitones[p] = doublePairOf<voices> (p, [&] (int l) { return pads[l]->semitones; });
        rateRatios[p] = doublePairOf<voices> (p, [&] (int l) { return voice[l].rateRatio; });
    }
    for (int j = 0; j < values; j += 2 * pairs)
        for (int p = 0; p < pairs; ++p)
            bentTargets (exp2Lanes[p], semitones[p], lanes::Doubles::load (bendValues + j + 2 * p),
                         rateRatios[p], ratios[p])
                .store (ahead.targets[0] + j + 2 * p);

    alignas (16) double lastRatios[2 * pairs];
    for (int p = 0; p < pairs; ++p)
        ratios[p].store (lastRatios + 2 * p);
    for (int l = 0; l < voices; ++l)
    {
        s[l].pitchOfRatio = pads[l]->pitch;
        s[l].fineOfRatio = pads[l]->fine;
        s[l].bendOfRatio = bends[count - 1][l];
        s[l].pitchRatio = lastRatios[(values - voices + l) % (2 * pairs)];
    }
}
} // namespace
} // namespace kernel
