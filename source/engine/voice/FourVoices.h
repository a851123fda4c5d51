#pragma once

// Rendering four bending, looping voices of one kind side by side in lanes: while every one plays
// at its sustain level inside the part of its loop where nothing folds, through the sustained
// frames' skeleton on lanes (renderBending), else frame by frame through renderFrame, each voice as
// it would alone.

#include "OneVoice.h"

// Voices.cpp is the one file that includes this: internal linkage lets the compiler see every
// call, as it needs to for the renderers' inlining.
namespace voicerender
{
namespace
{
// Renders `frames` frames of four bending, looping voices of one kind side by side: in lanes
// while renderBending can, and any other frame voice by voice through renderFrame. Each voice's
// sounds go to its own `lefts` and `rights`, every frame written (frames after it ends get 0, up to a
// whole number of fours).
// The run loop is the one of renderFrames' bending voice, with rows written instead of sums added
// and no stop when a voice ends. Written once as a template for both, it compiled here to a look-ahead
// loop one register short (about 0.5% more instructions for four bending loops), so each keeps its own.
template <bool filtered, bool stereo>
void renderLanes (Voice* const* stored, const SpanSettings* const* pads, const SpanConstants& k,
                  float* const* lefts, float* const* rights, int frames)
{
    Running s[laneCount] = { Running (*stored[0]), Running (*stored[1]), Running (*stored[2]),
                             Running (*stored[3]) };
    const Fixed voice[laneCount] = { Fixed (*stored[0]), Fixed (*stored[1]), Fixed (*stored[2]),
                                     Fixed (*stored[3]) };
    const Reader<1> alone[laneCount] = { Reader<1> (*stored[0]), Reader<1> (*stored[1]),
                                         Reader<1> (*stored[2]), Reader<1> (*stored[3]) };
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
            next = renderBending<filtered, stereo> (s, voice, pads, k, ahead, together, next, count,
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
} // namespace voicerender
