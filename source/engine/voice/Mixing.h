#pragma once

// Grouping and dispatch: which voices render together, with which renderer, and in which order
// their sums are added.
//
// - Order. A frame's sum is the voices' sounds added in voice order 0 to 7; float addition does not
//   associate, so every path adds each voice's value for a frame in that order: voices that render
//   alone add straight into the sums in their turn; four rendered in lanes add into the sums voice
//   after voice when no other voice comes between them, else write rows first, each row added in its
//   voice's turn.
// - Grouping. Every looping voice may render in lanes: a loop keeps a voice sounding for long, and a
//   voice whose envelope moves (attack, decay, release) renders as four side by side as cheaply as one
//   at rest, each lane stepping through a stage of its own. Four of one kind (bending or not,
//   filtered or not, mono or stereo) form a group, in voice order, so that the lanes run one compiled
//   path without branches per lane: four bending loops follow their look-ahead (renderLanes), four
//   without bend hold gain, pan gains and increment while they stay settled (renderSettledLanes).
//   A voice left over renders alone.
// - Dispatch. Every other voice renders alone through the renderFrames compiled for its kind
//   (looping, filtered, stereo, bending), so that a frame does only the work its voice needs.
// - Outputs. Only the voices whose bits are set in `voiceMask` render, in voice order, so that
//   each output can mix its own voices.

#include "FourVoices.h"
#include <cstdint>
#include <iterator>
#include <optional>

// Voices.cpp is the one file that includes this: internal linkage lets the compiler see every
// call, as it needs to for the renderers' inlining.
namespace voicerender
{
namespace
{
// Adds the next `frames` frames of every sounding voice of `voiceMask` (bit v for voice v) into
// `left` and `right`, in voice order. Looping voices of one kind render four at a time in lanes,
// straight into the sums when no other voice comes between them, else into their rows of `rowsLeft`
// and `rowsRight` first, each row added in its voice's turn; the others add in their turn directly. `left`
// and `right` and the rows hold a whole number of fours.
void renderVoices (std::array<Voice, TessaroEngine::numVoices>& voices,
                   const std::array<Pad, TessaroEngine::numPads>& pads, const SpanConstants& k, float* left,
                   float* right, float (*rowsLeft)[chunk], float (*rowsRight)[chunk], int frames,
                   uint32_t voiceMask = ~0u)
{
    constexpr int numVoices = TessaroEngine::numVoices;
    std::optional<SpanSettings> settings[numVoices];

    // The groups: four voices of one kind each (laneRenderers' index), in voice order; a voice left
    // over renders alone.
    constexpr int laneKinds = (int)std::size (laneRenderers);
    int waiting[laneKinds][laneCount], waitingCount[laneKinds] = {};
    int groups[numVoices / laneCount][laneCount], groupKinds[numVoices / laneCount], groupCount = 0;
    int groupOf[numVoices];
    for (int v = 0; v < numVoices; ++v)
    {
        groupOf[v] = -1;
        auto& voice = voices[(size_t)v];
        if ((voiceMask & (1u << v)) == 0 || !voice.active || voice.sample == nullptr)
            continue;
        const auto& pad = settings[v].emplace (pads[(size_t)voice.pad], voice.velocity, k.rate, k.soloActive);
        if (!voice.looping)
            continue;
        const int kind = (pad.filter ? 1 : 0) | (voice.rightFrames != voice.leftFrames ? 2 : 0) |
                         (pad.bend == 0.0f ? 4 : 0);
        waiting[kind][waitingCount[kind]++] = v;
        if (waitingCount[kind] == laneCount)
        {
            for (int l = 0; l < laneCount; ++l)
                groupOf[waiting[kind][l]] = groupCount;
            std::copy_n (waiting[kind], laneCount, groups[groupCount]);
            groupKinds[groupCount++] = kind;
            waitingCount[kind] = 0;
        }
    }

    bool groupRendered[numVoices / laneCount] = {}, groupAdded[numVoices / laneCount] = {};
    for (int v = 0; v < numVoices; ++v)
    {
        if (!settings[v].has_value())
            continue;
        auto& voice = voices[(size_t)v];
        const int g = groupOf[v];
        if (g < 0)
        {
            const bool stereo = voice.rightFrames != voice.leftFrames;
            const size_t kind = (voice.looping ? 1u : 0u) | (settings[v]->filter ? 2u : 0u) |
                                (stereo ? 4u : 0u) | (settings[v]->bend != 0.0f ? 8u : 0u);
            frameRenderers[kind](voice, *settings[v], k, left, right, frames);
            continue;
        }

        if (!groupRendered[g])
        {
            // A group whose voices follow one another among those that sound adds its sounds into the
            // sums at once, voice after voice; the rows of any other are added each in its voice's turn.
            bool inTurn = true;
            for (int u = groups[g][0] + 1; u < groups[g][laneCount - 1]; ++u)
                inTurn = inTurn && (!settings[u].has_value() || groupOf[u] == g);

            Voice* group[laneCount];
            const SpanSettings* groupSettings[laneCount];
            float* groupLeft[laneCount];
            float* groupRight[laneCount];
            for (int l = 0; l < laneCount; ++l)
            {
                const int member = groups[g][l];
                group[l] = &voices[(size_t)member];
                groupSettings[l] = &*settings[member];
                groupLeft[l] = rowsLeft[member];
                groupRight[l] = rowsRight[member];
            }
            const SoundsOfFour sounds{ groupLeft, groupRight, inTurn ? left : nullptr,
                                       inTurn ? right : nullptr };
            laneRenderers[groupKinds[g]](group, groupSettings, k, sounds, frames);
            groupRendered[g] = true;
            groupAdded[g] = inTurn;
        }
        if (groupAdded[g])
            continue;
        for (int i = 0; i < frames; i += 4)
        {
            (lanes::Floats::load (left + i) + lanes::Floats::load (rowsLeft[v] + i)).store (left + i);
            (lanes::Floats::load (right + i) + lanes::Floats::load (rowsRight[v] + i)).store (right + i);
        }
    }
}
} // namespace
} // namespace voicerender
