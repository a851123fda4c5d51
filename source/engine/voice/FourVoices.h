#pragma once

// Rendering four bending, looping voices of one kind side by side in lanes: while every one plays
// at its sustain level inside the part of its loop where nothing folds (renderLaneFrames), else
// frame by frame through renderFrame, each voice as it would alone.

#include "OneVoice.h"

// Voices.cpp is the one file that includes this: internal linkage lets the compiler see every
// call, as it needs to for the renderers' inlining.
namespace kernel
{
namespace
{
// Renders frames `from` on of a block of bending, looping voices in lanes, while every voice plays
// on at its sustain level inside the part of its region where its frame folds nothing, and its gate
// stays open: the frames renderFrame gives them, without the steps that would change nothing.
// Stops before `to` or the first frame where any of them would do more; returns the frames
// rendered. Frame n's sounds go to row n of `left` and `right`, a lane per voice.
template <bool filtered, bool stereo>
int renderLaneFrames (Running* s, const Fixed* voice, const SpanSettings* const* pads, const SpanConstants& k,
                      const LaneFrames& ahead, const Reader<laneCount>& reader, int from, int to,
                      float (*left)[laneCount], float (*right)[laneCount])
{
    int last = to;
    for (int l = 0; l < laneCount; ++l)
    {
        if (!s[l].active || !holdsSustain (s[l]) || !(s[l].increment > 0.0 || s[l].increment < 0.0))
            return 0;
        last = s[l].lastBeforeGate (from, last);
    }

    // Where the read position may be for the frame to fold nothing. The region's last frame, whose
    // following frame is itself, is left to renderFrame, so that the two frames interpolated here
    // always lie side by side.
    const auto low = [&] (int l) { return foldFreeLow (s[l], voice[l]); };
    const auto high = [&] (int l)
    { return std::min (foldFreeHigh (s[l], voice[l]), (double)voice[l].lastFrame); };
    using D = lanes::Doubles;
    using F = lanes::Floats;
    const D lows[2] = { doublesOf (0, low), doublesOf (2, low) };
    const D highs[2] = { doublesOf (0, high), doublesOf (2, high) };
    D position[2] = { doublesOf (0, [&] (int l) { return s[l].position; }),
                      doublesOf (2, [&] (int l) { return s[l].position; }) };
    D increment[2] = { doublesOf (0, [&] (int l) { return s[l].increment; }),
                       doublesOf (2, [&] (int l) { return s[l].increment; }) };
    // The increments keep their signs here (nothing folds): the targets take them by two steps.
    const D signs[2] = { lanes::bitAnd (increment[0], -0.0), lanes::bitAnd (increment[1], -0.0) };

    F gain = floatsOf ([&] (int l) { return s[l].gain; });
    const F targetGain = floatsOf ([&] (int l) { return pads[l]->targetGain; });
    const F sustain = floatsOf ([&] (int l) { return pads[l]->sustain; });
    const F silent = lanes::maskOf (pads[0]->silent, pads[1]->silent, pads[2]->silent, pads[3]->silent);
    F ic1Left = floatsOf ([&] (int l) { return s[l].ic1Left; });
    F ic2Left = floatsOf ([&] (int l) { return s[l].ic2Left; });
    F ic1Right = floatsOf ([&] (int l) { return s[l].ic1Right; });
    F ic2Right = floatsOf ([&] (int l) { return s[l].ic2Right; });
    const F smoothingF = k.smoothingF;
    const D smoothing = k.smoothing;

    int n = from;
    for (; n < last; ++n)
    {
        const D inside0 =
            lanes::bitAnd (lanes::lessOrEqual (lows[0], position[0]), lanes::less (position[0], highs[0]));
        const D inside1 =
            lanes::bitAnd (lanes::lessOrEqual (lows[1], position[1]), lanes::less (position[1], highs[1]));
        if (!lanes::allSet (lanes::bitAnd (inside0, inside1)))
            break;

        F xLeft, xRight;
        // A mono voice's right state is its left one here, stored as the right's at the end.
        readSides<filtered, stereo> (reader, FourDoubles (position[0], position[1]), ic1Left, ic2Left,
                                     stereo ? ic1Right : ic1Left, stereo ? ic2Right : ic2Left, xLeft, xRight);

        gain = smoothed (gain, targetGain, smoothingF);
        const F amplitude = lanes::andNot (silent, gain * sustain);
        panned (xLeft, amplitude, F::load (ahead.leftGains[n])).store (left[n]);
        panned (xRight, amplitude, F::load (ahead.rightGains[n])).store (right[n]);

        for (int pair = 0; pair < 2; ++pair)
        {
            const D target = D::load (ahead.targets[n] + 2 * pair);
            const D signedTarget = lanes::bitOr (lanes::andNot (-0.0, target), signs[pair]);
            advance (position[pair], increment[pair], signedTarget, smoothing);
        }
    }

    const int rendered = n - from;
    if (rendered == 0)
        return 0;

    alignas (16) double positions[laneCount], increments[laneCount];
    alignas (16) float gains[laneCount], ic1Lefts[laneCount], ic2Lefts[laneCount], ic1Rights[laneCount],
        ic2Rights[laneCount];
    position[0].store (positions);
    position[1].store (positions + 2);
    increment[0].store (increments);
    increment[1].store (increments + 2);
    gain.store (gains);
    ic1Left.store (ic1Lefts);
    ic2Left.store (ic2Lefts);
    (filtered && !stereo ? ic1Left : ic1Right).store (ic1Rights);
    (filtered && !stereo ? ic2Left : ic2Right).store (ic2Rights);
    for (int l = 0; l < laneCount; ++l)
    {
        s[l].position = positions[l];
        s[l].increment = increments[l];
        s[l].gain = gains[l];
        s[l].envelopeLevel = pads[l]->sustain;
        s[l].ic1Left = ic1Lefts[l];
        s[l].ic2Left = ic2Lefts[l];
        s[l].ic1Right = ic1Rights[l];
        s[l].ic2Right = ic2Rights[l];
        s[l].pan = s[l].panOfGains = ahead.pans[n - 1][l];
        s[l].leftGain = ahead.leftGains[n - 1][l];
        s[l].rightGain = ahead.rightGains[n - 1][l];
        s[l].countFrames (rendered);
        // The end of the last frame, which the next frame's bounds left out.
        reenterLoop (s[l], voice[l]);
    }
    return rendered;
}

// Renders `frames` frames of four bending, looping voices of one kind side by side: in lanes
// while renderLaneFrames can, and any other frame voice by voice through renderFrame. Each voice's
// sounds go to its own `lefts` and `rights`, every frame written (frames after it ends get 0, up to a
// whole number of fours).
template <bool filtered, bool stereo>
void renderLanes (Voice* const* stored, const SpanSettings* const* pads, const SpanConstants& k,
                  float* const* lefts, float* const* rights, int frames)
{
    Running s[laneCount] = { Running (*stored[0]), Running (*stored[1]), Running (*stored[2]),
                             Running (*stored[3]) };
    const Fixed voice[laneCount] = { Fixed (*stored[0]), Fixed (*stored[1]), Fixed (*stored[2]),
                                     Fixed (*stored[3]) };
    const Reader<1> alone[laneCount] = { Reader<1> (*stored[0], voice[0]), Reader<1> (*stored[1], voice[1]),
                                         Reader<1> (*stored[2], voice[2]), Reader<1> (*stored[3], voice[3]) };
    const Reader<laneCount> together (alone);

    LaneFrames ahead;
    pangains::GainsOfFour gainsOfFour;
    alignas (16) float left[chunk][laneCount], right[chunk][laneCount];

    for (int frame = 0; frame < frames; frame += bentAhead)
    {
        const int count = std::min (bentAhead, frames - frame);
        prepareFramesAhead (s, voice, pads, k, count, gainsOfFour, ahead);

        for (int next = 0; next < count;)
        {
            next += renderLaneFrames<filtered, stereo> (s, voice, pads, k, ahead, together, next, count,
                                                        left + frame, right + frame);
            if (next == count)
                break;

            for (int l = 0; l < laneCount; ++l)
            {
                left[frame + next][l] = right[frame + next][l] = 0.0f;
                if (s[l].active)
                    renderFrame<true, filtered, stereo, true> (s[l], voice[l], *pads[l], k, alone[l],
                                                               ahead.frame (next, l), left[frame + next][l],
                                                               right[frame + next][l]);
            }
            ++next;
        }
    }

    for (int l = 0; l < laneCount; ++l)
        s[l].storeInto (*stored[l]);

    // Rows of frames to rows of voices, four frames at a time, up to a whole number of fours.
    for (int i = frames; i < wholeFours (frames); ++i)
    {
        std::fill_n (left[i], laneCount, 0.0f);
        std::fill_n (right[i], laneCount, 0.0f);
    }
    for (int i = 0; i < frames; i += 4)
        for (auto [rows, out] : { std::pair (left, lefts), std::pair (right, rights) })
        {
            auto a = lanes::Floats::load (rows[i]), b = lanes::Floats::load (rows[i + 1]),
                 c = lanes::Floats::load (rows[i + 2]), d = lanes::Floats::load (rows[i + 3]);
            lanes::transpose (a, b, c, d);
            a.store (out[0] + i);
            b.store (out[1] + i);
            c.store (out[2] + i);
            d.store (out[3] + i);
        }
}

using LaneRenderer = void (*) (Voice* const*, const SpanSettings* const*, const SpanConstants&, float* const*,
                               float* const*, int);

// renderLanes for each kind, indexed by filtered + 2 stereo.
constexpr LaneRenderer laneRenderers[] = { &renderLanes<false, false>, &renderLanes<true, false>,
                                           &renderLanes<false, true>, &renderLanes<true, true> };
} // namespace
} // namespace kernel
