#pragma once

// Rendering four looping voices of one kind side by side in lanes: four bending loops
// (renderLanes), or four settled ones (renderSettledLanes). While every one plays inside the part of
// its loop where nothing folds with its envelope keeping its stage, through the sustained frames'
// skeleton on lanes (renderBending, renderSettledAlongside), else frame by frame through
// renderFrame, each voice as it would alone.

#include "OneVoice.h"
#include <tuple>

// Voices.cpp is the one file that includes this: internal linkage lets the compiler see every
// call, as it needs to for the renderers' inlining.
namespace voicerender
{
namespace
{
// Frames whose rows hold four voices' sounds, a lane each (frame-major, as the lanes write them).
using LaneRows = float[chunk][laneCount];

// Where four voices rendered side by side put their sounds: added into the sums `sumLeft` and
// `sumRight` voice after voice, when they are given, else into each voice's own rows `lefts` and
// `rights`.
struct SoundsOfFour
{
    float* const* lefts;
    float* const* rights;
    float* sumLeft;
    float* sumRight;
};

// The frame-major rows of `frames` frames to the voices' sounds (SoundsOfFour), four frames at a
// time, up to a whole number of fours (the frames past `frames` get 0).
inline void rowsToVoices (LaneRows& left, LaneRows& right, const SoundsOfFour& sounds, int frames)
{
    for (int i = frames; i < wholeFours (frames); ++i)
    {
        std::fill_n (left[i], laneCount, 0.0f);
        std::fill_n (right[i], laneCount, 0.0f);
    }
    for (int i = 0; i < frames; i += 4)
        for (auto [rows, out, sum] : { std::tuple (left, sounds.lefts, sounds.sumLeft),
                                       std::tuple (right, sounds.rights, sounds.sumRight) })
        {
            auto a = lanes::Floats::load (rows[i]), b = lanes::Floats::load (rows[i + 1]),
                 c = lanes::Floats::load (rows[i + 2]), d = lanes::Floats::load (rows[i + 3]);
            lanes::transpose (a, b, c, d);
            if (sum != nullptr)
                ((((lanes::Floats::load (sum + i) + a) + b) + c) + d).store (sum + i);
            else
            {
                a.store (out[0] + i);
                b.store (out[1] + i);
                c.store (out[2] + i);
                d.store (out[3] + i);
            }
        }
}

// Four voices' state for a span side by side, loaded from the voices and stored back: each one's
// running state, what stays fixed and its reader, and the readers in lanes.
struct FourVoices
{
    explicit FourVoices (Voice* const* stored)
        : s{ Running (*stored[0]), Running (*stored[1]), Running (*stored[2]), Running (*stored[3]) },
          voice{ Fixed (*stored[0]), Fixed (*stored[1]), Fixed (*stored[2]), Fixed (*stored[3]) },
          alone{ Reader<1> (*stored[0]), Reader<1> (*stored[1]), Reader<1> (*stored[2]),
                 Reader<1> (*stored[3]) },
          together (alone)
    {
    }

    void storeInto (Voice* const* stored) const
    {
        for (int l = 0; l < laneCount; ++l)
            s[l].storeInto (*stored[l]);
    }

    // One frame of every voice through the full frame, voice by voice, into row `n` of the rows (0
    // for a voice that has ended); `frameOf (l)` is voice l's share of the look-ahead.
    template <bool filtered, bool stereo, bool bent, typename FrameOf>
    [[gnu::always_inline]] void renderAlone (const SpanSettings* const* pads, const SpanConstants& k,
                                             LaneRows& left, LaneRows& right, int n, FrameOf frameOf)
    {
        for (int l = 0; l < laneCount; ++l)
        {
            left[n][l] = right[n][l] = 0.0f;
            if (s[l].active)
                renderFrame<true, filtered, stereo, bent> (s[l], voice[l], *pads[l], k, alone[l], frameOf (l),
                                                           left[n][l], right[n][l]);
        }
    }

    Running s[laneCount];
    const Fixed voice[laneCount];
    const Reader<1> alone[laneCount];
    const Reader<laneCount> together;
};

// Renders `frames` frames of four bending, looping voices of one kind side by side: in lanes
// while renderBending can, and any other frame voice by voice through renderFrame. The voices'
// sounds go where `sounds` says, every frame written (frames after a voice ends get 0, up to a whole
// number of fours).
// The run loop is the one of renderFrames' bending voice, with rows written instead of sums added
// and no stop when a voice ends. Written once as a template for both, it compiled here to a look-ahead
// loop one register short (about 0.5% more instructions for four bending loops), so each keeps its own;
// for the same reason its state stays in local arrays rather than a FourVoices (94.8 instead of 93.8
// instructions per voice-frame for loopsWithFilterBendPanAndLevelChanging).
template <bool filtered, bool stereo>
void renderLanes (Voice* const* stored, const SpanSettings* const* pads, const SpanConstants& k,
                  const SoundsOfFour& sounds, int frames)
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
    alignas (16) LaneRows left, right;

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
    rowsToVoices (left, right, sounds, frames);
}

// Renders `frames` frames of four looping voices of one kind without bend side by side: in lanes
// while renderSettledAlongside can, and any other frame voice by voice through renderFrame, as
// renderLanes does. Without bend each voice's increment target stays put for the span.
template <bool filtered, bool stereo>
void renderSettledLanes (Voice* const* stored, const SpanSettings* const* pads, const SpanConstants& k,
                         const SoundsOfFour& sounds, int frames)
{
    FourVoices four (stored);
    Running* const s = four.s;
    const Fixed* const voice = four.voice;

    BentFrame now[laneCount] = { { 0.0 }, { 0.0 }, { 0.0 }, { 0.0 } };
    double targets[laneCount];
    for (int l = 0; l < laneCount; ++l)
    {
        s[l].bendTimeOfDecay = std::numeric_limits<float>::quiet_NaN(); // the factor stands still
        updatePitchRatio (s[l], *pads[l], 0.0);
        targets[l] = now[l].target = s[l].pitchRatio * voice[l].rateRatio;
    }

    alignas (16) LaneRows left, right;
    for (int frame = 0; frame < frames; ++frame)
    {
        frame = renderSettledAlongside<filtered, stereo> (s, voice, pads, k, targets, four.together, frame,
                                                          frames, left, right);
        if (frame == frames)
            break;
        four.renderAlone<filtered, stereo, false> (pads, k, left, right, frame,
                                                   [&] (int l) { return now[l]; });
    }

    four.storeInto (stored);
    rowsToVoices (left, right, sounds, frames);
}

using LaneRenderer = void (*) (Voice* const*, const SpanSettings* const*, const SpanConstants&,
                               const SoundsOfFour&, int);

// The renderers of four voices side by side for each kind, indexed by filtered + 2 stereo + 4 settled
// (without bend): renderLanes, then renderSettledLanes.
constexpr LaneRenderer laneRenderers[] = {
    &renderLanes<false, false>,       &renderLanes<true, false>,         &renderLanes<false, true>,
    &renderLanes<true, true>,         &renderSettledLanes<false, false>, &renderSettledLanes<true, false>,
    &renderSettledLanes<false, true>, &renderSettledLanes<true, true>
};
} // namespace
} // namespace voicerender
