#pragma once

// The state a voice renders with: what a run of frames loads from the voice, changes and stores back
// (Running: the voice's VoiceRenderState, Engine.h), what stays fixed over the run (Fixed), the
// pad's settings and the constants a run reads once, and the sizes of the runs. Every renderer loads
// and stores through these, so a field added to the voice's render state needs nothing here.

#include "../Engine.h"
#include <algorithm>
#include <cstdint>
#include <limits>

// Voices.cpp is the one file that includes this: internal linkage lets the compiler see every
// call, as it needs to for the renderers' inlining.
namespace voicerender
{
namespace
{
using Voice = TessaroEngine::Voice;
using Pad = TessaroEngine::Pad;

// The voice's render state has no room at its end that the voice's own fields could take: a copy
// of it is then a copy of its fields (see VoiceRenderState).
struct EndOfRenderState : TessaroEngine::VoiceRenderState
{
    char following;
};
static_assert (sizeof (EndOfRenderState) > sizeof (TessaroEngine::VoiceRenderState));

// The per-frame state of one voice, held in locals while it renders a span of frames, so that it
// can stay in registers: the voice's render state, loaded and stored whole.
struct Running : TessaroEngine::VoiceRenderState
{
    explicit Running (const Voice& v) : VoiceRenderState (v) {}

    void storeInto (Voice& v) const
    {
        static_cast<VoiceRenderState&> (v) = *this;
    }

    // The last frame before `to` that a run leaving out the gate's step may render from `from`:
    // the frame before the one whose gate step asks for the release.
    int lastBeforeGate (int from, int to) const
    {
        // In 64 bits: a countdown near its longest (a host tempo near zero) passes int's range here.
        return gateCountdown < 0 ? to : (int)std::min<int64_t> (to, (int64_t)from + gateCountdown - 1);
    }

    // The gate's step of a frame that renders it in full: the countdown moves on, and at its end
    // the release is asked for.
    [[gnu::always_inline]] void stepGate()
    {
        if (gateCountdown >= 0 && gateCountdown-- <= 1)
            releaseRequested = true;
    }

    // The frames played, counted at the end of a frame rendered in full (countFrame) or of a run of
    // `frames` frames rendered without their own steps (countFrames, which moves the gate's
    // countdown too, up to the frame before its end). The count saturates rather than overflowing,
    // so a voice looping for many hours keeps folding.
    [[gnu::always_inline]] void countFrame()
    {
        if (samplesPlayed < std::numeric_limits<int32_t>::max())
            ++samplesPlayed;
    }
    void countFrames (int frames)
    {
        if (gateCountdown >= 0)
            gateCountdown -= frames;
        samplesPlayed =
            (int32_t)std::min<int64_t> (std::numeric_limits<int32_t>::max(), (int64_t)samplesPlayed + frames);
    }
};

// What stays fixed while a voice renders a span, copied out of the voice so that it can stay in
// registers across the pad settings' atomic loads. (What the reader keeps fixed, the channels and
// the filter's coefficients, is in the reader: FrameRules.h.)
struct Fixed
{
    explicit Fixed (const Voice& v)
        : start (v.start), end (v.end), loopStart (v.loopStart), loopEnd (v.loopEnd), rateRatio (v.rateRatio)
    {
    }

    // The region and loop as the read position's type, which every comparison with it uses.
    double start, end, loopStart, loopEnd;
    double rateRatio;
};

// A pad's settings as one span of frames sees them, with the envelope steps they give. A change
// from the message thread has no defined frame, so reading the settings once a span is as good as
// reading them every frame; the steps are the expressions each frame would have computed.
struct SpanSettings
{
    SpanSettings (const Pad& pad, float velocity, float rate, bool soloActive)
        : targetGain (pad.level * velocity), pan (pad.pan), pitch (pad.pitch), fine (pad.fine),
          bend (pad.bend), bendTime (pad.bendTime), decay (pad.decay), sustain (pad.sustain),
          releaseMs (pad.releaseMs), filter (pad.filter), pingPong (pad.pingPong),
          silent (pad.mute || (soloActive && !pad.solo))
    {
        semitones = (double)pitch + (double)fine / 100.0;
        attackStep = 1.0f / (rate * std::max (pad.attack.load(), 0.1f) * 0.001f);
        decayStep = (1.0f - sustain) / (rate * std::max (decay, 0.1f) * 0.001f);
    }

    float targetGain, pan, pitch, fine, bend, bendTime, decay, sustain, releaseMs;
    float attackStep = 0.0f, decayStep = 0.0f;
    double semitones = 0.0; // pitch and fine tuning, the part of the pitch ratio's exponent before bend
    bool filter, pingPong, silent;
};

// What every voice of one span shares: the rate and its derived constants, and solo.
struct SpanConstants
{
    double sampleRate, smoothing, fadeFrames;
    float rate, smoothingF;
    float chokeFadeFrames; // the frames of a choke's fade
    bool soloActive;
};

// How many frames renderSpan mixes at a time, and how many voices render side by side in lanes.
constexpr int chunk = 256;
constexpr int laneCount = 4;
static_assert (chunk % 4 == 0);

// The voices' rows are mixed four frames at a time: `frames` rounded up to a whole number of fours.
constexpr int wholeFours (int frames)
{
    return (frames + 3) & ~3;
}

// How many frames a bending voice works out ahead: a whole number of fours.
constexpr int bentAhead = 32;
static_assert (bentAhead % 4 == 0);
} // namespace
} // namespace voicerender
