#pragma once

// The look-ahead of bending voices: the bend's semitones, the increment's targets and the moving
// pan's gains depend on nothing a frame computes, so they are worked out for the next bentAhead
// frames in one pass (two or four lanes at a time), for one voice or for four side by side, and
// the frames read them. Each lane holds what that voice alone would have worked out.

#include "../PitchRatio.h"
#include "FrameRules.h"
#include <limits>

// Voices.cpp is the one file that includes this: internal linkage lets the compiler see every
// call, as it needs to for the renderers' inlining.
namespace voicerender
{
namespace
{
// The bend in semitones of the next `count` frames (at most bentAhead) of one voice or four side by
// side, a row per frame and a lane per voice; lanes of voices that have ended get 0. A frame
// recomputes the bend's exponential exactly when its count is a multiple of 64 or the bend time is
// not the one the factor was worked out for, and carries it by one multiplication otherwise
// (bendEnvelope, the full frame's rule). While every voice's time stands and its count is far from
// saturating, a voice recomputes at most once in the run, on its frame whose count is a multiple of
// 64, so the frames between such points carry all the voices at once; otherwise every frame of every
// voice asks bendEnvelope. Advances the bend's state to the last of the frames.
template <int voices>
[[gnu::always_inline]] inline void bendsAhead (Running* s, const SpanSettings* const* pads,
                                               const SpanConstants& k, int count, double (*bends)[voices])
{
    static_assert (bentAhead <= 64);
    constexpr int32_t mostPlayed = std::numeric_limits<int32_t>::max();
    // In locals: `bends` might otherwise hold them, as far as the compiler knows.
    alignas (16) double bend[voices], factor[voices], decay[voices];
    int recomputedAt[voices];
    for (int l = 0; l < voices; ++l)
    {
        if (!s[l].active)
        {
            bend[l] = factor[l] = decay[l] = 0.0;
            recomputedAt[l] = count;
            continue;
        }
        if (pads[l]->bendTime != s[l].bendTimeOfDecay || s[l].samplesPlayed >= mostPlayed - 64 - bentAhead)
        {
            // Frame by frame.
            for (int m = 0; m < voices; ++m)
            {
                int32_t played = s[m].samplesPlayed;
                for (int i = 0; i < count; ++i)
                {
                    bends[i][m] = s[m].active ? pads[m]->bend * bendEnvelope (s[m], played, pads[m]->bendTime,
                                                                              k.sampleRate)
                                              : 0.0;
                    if (played < mostPlayed)
                        ++played;
                }
            }
            return;
        }
        bend[l] = pads[l]->bend;
        factor[l] = s[l].bendFactor;
        decay[l] = s[l].bendDecay;
        recomputedAt[l] = -s[l].samplesPlayed & 63;
    }

    for (int i = 0; i < count;)
    {
        int next = count;
        for (int l = 0; l < voices; ++l)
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

        using D = DoubleLanes<voices>;
        const D bendLanes = loadRow<voices> (bend), decayLanes = loadRow<voices> (decay);
        D factorLanes = loadRow<voices> (factor);
        for (; i < next; ++i)
        {
            storeRow (bendLanes * factorLanes, bends[i]);
            factorLanes = factorLanes * decayLanes;
        }
        storeRow (factorLanes, factor);
    }

    for (int l = 0; l < voices; ++l)
        if (s[l].active)
            s[l].bendFactor = factor[l];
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
    bendsAhead (s, pads, k, count, bends);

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
    float* const leftGains = ahead.leftGains[0];
    float* const rightGains = ahead.rightGains[0];
    double* const bendValues = bends[0];
    for (int j = values; j < wholeFours (values); ++j)
    {
        pans[j] = pans[values - 1];
        bendValues[j] = bendValues[values - 1];
    }

    // The moving pans' gains, four values at a time. A smoothed pan stays between where it was and
    // its target: when both lie from -1 to 1, so do all the pans between. That is asked once, before
    // the loop, not at every four values: with the test inside it the loop kept fewer of its values
    // in registers, 15 instructions more for each row of four voices (the bench's four bending loops,
    // loopsWithFilterBendPanAndLevelChanging, at 98.0 instructions per voice-frame instead of 94.2).
    const auto gainsOfMovingPans = [&] (auto gainsOfFourPans)
    {
        for (int j = 0; j < values; j += 4)
        {
            lanes::Floats left, right;
            gainsOfFourPans (lanes::Floats::load (pans + j), left, right);
            left.store (leftGains + j);
            right.store (rightGains + j);
        }
    };
    if (!settled && allInRange (from, targetPan))
        gainsOfMovingPans ([&] (lanes::Floats four, lanes::Floats& left, lanes::Floats& right)
                           { gainsOfFour.inRange (four, left, right); });
    else if (!settled)
        gainsOfMovingPans ([&] (lanes::Floats four, lanes::Floats& left, lanes::Floats& right)
                           { gainsOfFour (four, left, right); });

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
} // namespace voicerender
