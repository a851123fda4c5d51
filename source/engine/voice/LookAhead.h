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

// What a bending voice has worked out for its next frames.
struct BentFrames
{
    alignas (16) double targets[bentAhead]; // the increment's targets
    alignas (16) float pans[bentAhead];
    alignas (16) float leftGains[bentAhead];
    alignas (16) float rightGains[bentAhead];
};

// One frame's share of what a bending voice worked out ahead: the increment's target and the pan with
// its gains. A voice without bend only takes the target from it.
struct BentFrame
{
    double target;
    float pan = 0.0f, leftGain = 0.0f, rightGain = 0.0f;
};

// The bend's pitch targets and the moving pan's gains of the next `count` frames (at most
// bentAhead), which depend on nothing else a frame computes: worked out ahead, the gains four frames
// and the targets two frames at a time in lanes, so that their long chains of dependent steps
// do not lengthen each frame's. Advances the bend and pitch-ratio state to the last of them; the
// frames take the pans and gains as they render.
[[gnu::always_inline]] inline void prepareBentFrames (Running& s, const SpanSettings& pad,
                                                      const SpanConstants& k, double rateRatio, int count,
                                                      pangains::GainsOfFour& gainsOfFour, BentFrames& ahead)
{
    alignas (16) double bends[bentAhead];
    bendsAhead (s, pad, k, count, bends, 1);
    float pan = s.pan;
    for (int i = 0; i < count; ++i)
        ahead.pans[i] = pan = smoothed (pan, pad.pan, k.smoothingF);
    // A count that is not a whole number of fours repeats its last frame up to one.
    for (int i = count; i < wholeFours (count); ++i)
    {
        ahead.pans[i] = ahead.pans[count - 1];
        bends[i] = bends[count - 1];
    }

    const bool settled =
        panSettled (lanes::Floats (s.pan), lanes::Floats (s.panOfGains), lanes::Floats (pad.pan), k);
    if (settled)
    {
        std::fill_n (ahead.leftGains, count, s.leftGain);
        std::fill_n (ahead.rightGains, count, s.rightGain);
    }
    // A smoothed pan stays between where it was and its target: when both lie from -1 to 1, so do
    // all the pans between.
    const bool inRange = pangains::allInRange (lanes::Floats::of (s.pan, pad.pan, 0.0f, 0.0f));
    for (int i = 0; i < count && !settled; i += 4)
    {
        lanes::Floats left, right;
        if (inRange)
            gainsOfFour.inRange (lanes::Floats::load (ahead.pans + i), left, right);
        else
            gainsOfFour (lanes::Floats::load (ahead.pans + i), left, right);
        left.store (ahead.leftGains + i);
        right.store (ahead.rightGains + i);
    }

    lanes::Doubles ratio;
    pitchratio::Exp2Lanes exp2Lanes;
    for (int i = 0; i < count; i += 2)
        bentTargets (exp2Lanes, pad.semitones, lanes::Doubles::load (bends + i), rateRatio, ratio)
            .store (ahead.targets + i);

    alignas (16) double lastRatios[2];
    ratio.store (lastRatios);
    s.pitchOfRatio = pad.pitch;
    s.fineOfRatio = pad.fine;
    s.bendOfRatio = bends[count - 1];
    s.pitchRatio = lastRatios[(count - 1) % 2];
}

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

// What four bending voices have worked out for their next frames: a row per frame, a lane per voice.
struct LaneFrames
{
    alignas (16) double targets[bentAhead][laneCount]; // the increments' targets
    alignas (16) float pans[bentAhead][laneCount];
    alignas (16) float leftGains[bentAhead][laneCount];
    alignas (16) float rightGains[bentAhead][laneCount];

    BentFrame frame (int n, int l) const
    {
        return { targets[n][l], pans[n][l], leftGains[n][l], rightGains[n][l] };
    }
};

// prepareBentFrames for four voices side by side: each lane holds what that voice alone would have
// worked out. The pans and gains of a frame go four voices at a time, the targets two. Lanes of
// voices that have ended get values that nothing reads.
[[gnu::always_inline]] inline void prepareLaneFrames (Running* s, const Fixed* voice,
                                                      const SpanSettings* const* pads, const SpanConstants& k,
                                                      int count, pangains::GainsOfFour& gainsOfFour,
                                                      LaneFrames& ahead)
{
    alignas (16) double bends[bentAhead][laneCount];
    laneBendsAhead (s, pads, k, count, bends);

    lanes::Floats pan = floatsOf ([&] (int l) { return s[l].pan; });
    const lanes::Floats targetPan = floatsOf ([&] (int l) { return pads[l]->pan; });
    const lanes::Floats smoothingF = k.smoothingF;
    const bool settled = panSettled (pan, floatsOf ([&] (int l) { return s[l].panOfGains; }), targetPan, k);
    if (settled)
    {
        const lanes::Floats left = floatsOf ([&] (int l) { return s[l].leftGain; });
        const lanes::Floats right = floatsOf ([&] (int l) { return s[l].rightGain; });
        for (int i = 0; i < count; ++i)
        {
            pan.store (ahead.pans[i]);
            left.store (ahead.leftGains[i]);
            right.store (ahead.rightGains[i]);
        }
    }
    // As for one voice, the range of the pans where they start and end is the range of all.
    const bool inRange = pangains::allInRange (pan) && pangains::allInRange (targetPan);
    for (int i = 0; i < count && !settled; ++i)
    {
        pan = smoothed (pan, targetPan, smoothingF);
        pan.store (ahead.pans[i]);
        lanes::Floats left, right;
        if (inRange)
            gainsOfFour.inRange (pan, left, right);
        else
            gainsOfFour (pan, left, right);
        left.store (ahead.leftGains[i]);
        right.store (ahead.rightGains[i]);
    }

    lanes::Doubles ratios[2];
    for (int pair = 0; pair < 2; ++pair)
    {
        const lanes::Doubles semitones = doublesOf (2 * pair, [&] (int l) { return pads[l]->semitones; });
        const lanes::Doubles rateRatios = doublesOf (2 * pair, [&] (int l) { return voice[l].rateRatio; });
        pitchratio::Exp2Lanes exp2Lanes;
        for (int i = 0; i < count; ++i)
            bentTargets (exp2Lanes, semitones, lanes::Doubles::load (bends[i] + 2 * pair), rateRatios,
                         ratios[pair])
                .store (ahead.targets[i] + 2 * pair);
    }

    alignas (16) double lastRatios[laneCount];
    ratios[0].store (lastRatios);
    ratios[1].store (lastRatios + 2);
    for (int l = 0; l < laneCount; ++l)
    {
        s[l].pitchOfRatio = pads[l]->pitch;
        s[l].fineOfRatio = pads[l]->fine;
        s[l].bendOfRatio = bends[count - 1][l];
        s[l].pitchRatio = lastRatios[l];
    }
}
} // namespace
} // namespace kernel
