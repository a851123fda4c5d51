#pragma once

// The state a voice renders with: what a run of frames loads from the voice, changes and stores back
// (Running), what stays fixed over the run (Fixed), the pad's settings and the constants a run
// reads once, and the sizes of the runs. Every renderer loads and stores through these, so a field
// added to the voice's rendering is added here once.

#include "../Processor.h"
#include <cstdint>

// Voices.cpp is the one file that includes this: internal linkage lets the compiler see every
// call, as it needs to for the renderers' inlining.
namespace kernel
{
namespace
{
using Voice = TessaroProcessor::Voice;
using Pad = TessaroProcessor::Pad;

// The per-frame state of one voice, held in locals while it renders a span of frames, so that it
// can stay in registers.
struct Running
{
    explicit Running (const Voice& v)
        : position (v.position), increment (v.increment), pitchRatio (v.pitchRatio),
          bendOfRatio (v.bendOfRatio), bendDecay (v.bendDecay), bendFactor (v.bendFactor), gain (v.gain),
          pan (v.pan), envelopeLevel (v.envelopeLevel), releaseStep (v.releaseStep), ic1Left (v.ic1[0]),
          ic1Right (v.ic1[1]), ic2Left (v.ic2[0]), ic2Right (v.ic2[1]), panOfGains (v.panOfGains),
          leftGain (v.leftGain), rightGain (v.rightGain), pitchOfRatio (v.pitchOfRatio),
          fineOfRatio (v.fineOfRatio), bendTimeOfDecay (v.bendTimeOfDecay), envelopeStage (v.envelopeStage),
          gateCountdown (v.gateCountdown), samplesPlayed (v.samplesPlayed), active (v.active),
          releaseRequested (v.releaseRequested)
    {
    }

    void storeInto (Voice& v) const
    {
        v.position = position;
        v.increment = increment;
        v.pitchRatio = pitchRatio;
        v.bendOfRatio = bendOfRatio;
        v.bendDecay = bendDecay;
        v.bendFactor = bendFactor;
        v.gain = gain;
        v.pan = pan;
        v.envelopeLevel = envelopeLevel;
        v.releaseStep = releaseStep;
        v.ic1[0] = ic1Left;
        v.ic1[1] = ic1Right;
        v.ic2[0] = ic2Left;
        v.ic2[1] = ic2Right;
        v.panOfGains = panOfGains;
        v.leftGain = leftGain;
        v.rightGain = rightGain;
        v.pitchOfRatio = pitchOfRatio;
        v.fineOfRatio = fineOfRatio;
        v.bendTimeOfDecay = bendTimeOfDecay;
        v.envelopeStage = envelopeStage;
        v.gateCountdown = gateCountdown;
        v.samplesPlayed = samplesPlayed;
        v.active = active;
        v.releaseRequested = releaseRequested;
    }

    double position, increment, pitchRatio, bendOfRatio, bendDecay, bendFactor;
    float gain, pan, envelopeLevel, releaseStep;
    float ic1Left, ic1Right, ic2Left, ic2Right; // the filter's states, one variable each
    float panOfGains, leftGain, rightGain, pitchOfRatio, fineOfRatio, bendTimeOfDecay;
    int32_t envelopeStage, gateCountdown, samplesPlayed;
    bool active, releaseRequested;
};

// What stays fixed while a voice renders a span, copied out of the voice so that it can stay in
// registers across the pad settings' atomic loads.
struct Fixed
{
    explicit Fixed (const Voice& v)
        : start (v.start), end (v.end), loopStart (v.loopStart), loopEnd (v.loopEnd), firstFrame (v.start),
          lastFrame (v.end - 1), looping (v.looping), velocity (v.velocity), a1 (v.a1), a2 (v.a2), a3 (v.a3),
          rateRatio (v.rateRatio)
    {
    }

    // The region and loop as the read position's type, which every comparison with it uses.
    double start, end, loopStart, loopEnd;
    int32_t firstFrame, lastFrame;
    bool looping;
    float velocity, a1, a2, a3;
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
} // namespace kernel
