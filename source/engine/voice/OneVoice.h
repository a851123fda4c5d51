#pragma once

// Rendering one voice: the full frame (renderFrame), and the run of frames that chooses
// between it and the sustained frames (renderSettled, renderBending: SustainedFrames.h), compiled for
// each kind of voice.

#include "SustainedFrames.h"

// Voices.cpp is the one file that includes this: internal linkage lets the compiler see every
// call, as it needs to for the renderers' inlining.
namespace voicerender
{
namespace
{
// One frame of a voice, its sound added into `left` and `right`. A bending voice takes its pan and
// gains from `ahead`; every voice moves its increment towards the target there. Returns
// false, adding nothing, when a one-shot has left its region and so ends.
template <bool looping, bool filtered, bool stereo, bool bent>
[[gnu::always_inline]] inline bool renderFrame (Running& s, const Fixed& voice, const SpanSettings& pad,
                                                const SpanConstants& k, const Reader<1>& reader,
                                                const BentFrame& ahead, float& left, float& right)
{
    s.stepGate();

    if constexpr (!looping)
    {
        if (s.position < voice.start || s.position >= voice.end)
        {
            s.active = false;
            return false;
        }
    }
    else if (s.samplesPlayed > 0)
        foldIntoLoop (s, voice, pad.pingPong);

    stepEnvelope (s, pad, k.rate);

    float xLeft, xRight;
    readSides<filtered, stereo, false> (reader, s.position, s.ic1[0], s.ic2[0], s.ic1[1], s.ic2[1], xLeft,
                                        xRight);

    s.gain = smoothed (s.gain, pad.targetGain, k.smoothingF);
    if constexpr (bent)
    {
        s.pan = s.panOfGains = ahead.pan;
        s.leftGain = ahead.leftGain;
        s.rightGain = ahead.rightGain;
    }
    else
    {
        s.pan = smoothed (s.pan, pad.pan, k.smoothingF);
        if (s.pan != s.panOfGains)
            setPanGains (s, s.pan);
    }

    // A loop has no end fade.
    float amplitude =
        amplitudeOf (pad.silent, s.gain, s.envelopeLevel, looping ? 1.0f : endFade (s, voice, k.fadeFrames));
    stepChoke (s, amplitude, k);

    left += panned (xLeft, amplitude, s.leftGain);
    right += panned (xRight, amplitude, s.rightGain);

    advance (s.position, s.increment, withSigns (ahead.target, s.increment), k.smoothing);
    s.countFrame();

    if constexpr (looping)
        reenterLoop (s, voice);
    return true;
}

// Mixes `frames` frames of one voice into `left` and `right`, one frame at a time; frames after the
// voice ends get nothing. What stays fixed for the span (looping or not, filter, a second channel,
// bend) is decided at compile time, so a frame does only the work its voice needs.
template <bool looping, bool filtered, bool stereo, bool bent>
void renderFrames (Voice& stored, const SpanSettings& pad, const SpanConstants& k, float* __restrict left,
                   float* __restrict right, int frames)
{
    Running s (stored);
    const Fixed voice (stored);
    const Reader<1> reader (stored);

    // Without bend the ratio, and so the increment's target, stays put for the whole span.
    BentFrame now{ 0.0 };
    if constexpr (!bent)
    {
        s.bendTimeOfDecay = std::numeric_limits<float>::quiet_NaN(); // the factor stands still
        updatePitchRatio (s, pad, 0.0);
        now.target = s.pitchRatio * voice.rateRatio;
    }

    BentFrames ahead;
    const SpanSettings* const padOfVoice = &pad;
    pangains::GainsOfFour gainsOfFour;

    if constexpr (bent)
    {
        // A bending voice works out its next frames' targets, pans and gains ahead, a run at a time;
        // a looping one renders its sustained frames through renderBending, as four do in lanes.
        for (int frame = 0; frame < frames && s.active; frame += bentAhead)
        {
            const int count = std::min (bentAhead, frames - frame);
            prepareFramesAhead (&s, &voice, &padOfVoice, k, count, gainsOfFour, ahead);
            // A one-shot that leaves its region ends, and so stops the run.
            for (int next = 0; next < count && s.active; ++next)
            {
                if constexpr (looping)
                {
                    next = renderBending<filtered, stereo> (&s, &voice, &padOfVoice, k, ahead, reader, next,
                                                            count, left + frame, right + frame);
                    if (next == count)
                        break;
                }
                renderFrame<looping, filtered, stereo, true> (s, voice, pad, k, reader, ahead.frame (next, 0),
                                                              left[frame + next], right[frame + next]);
            }
        }
    }
    else
        for (int frame = 0; frame < frames && s.active; ++frame)
        {
            const bool rest = atRest (s, pad);
            if (settled (s, pad, k, now.target))
            {
                if (rest)
                    frame = renderSettled<looping, filtered, stereo, false> (s, voice, pad, k, reader, left,
                                                                             right, frame, frames);
                else
                    frame = renderSettled<looping, filtered, stereo, true> (s, voice, pad, k, reader, left,
                                                                            right, frame, frames);
                if (frame == frames || !s.active)
                    break;
            }

            if (!renderFrame<looping, filtered, stereo, false> (s, voice, pad, k, reader, now, left[frame],
                                                                right[frame]))
                break;
        }

    s.storeInto (stored);
}

using FrameRenderer = void (*) (Voice&, const SpanSettings&, const SpanConstants&, float* __restrict,
                                float* __restrict, int);

// renderFrames for each combination, indexed by looping + 2 filtered + 4 stereo + 8 bent.
template <size_t... kinds>
constexpr std::array<FrameRenderer, sizeof...(kinds)> frameRenderersFor (std::index_sequence<kinds...>)
{
    return { &renderFrames<(kinds & 1) != 0, (kinds & 2) != 0, (kinds & 4) != 0, (kinds & 8) != 0>... };
}
constexpr auto frameRenderers = frameRenderersFor (std::make_index_sequence<16>());
} // namespace
} // namespace voicerender
