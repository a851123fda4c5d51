#pragma once

// The voices and their mix, written out plainly for the tests to compare the engine with: one voice
// and one frame at a time, every step on every frame, nothing skipped, cached or worked out ahead.
//
// It follows the voices' rules as written, with the engine's documented choices where those pin
// down bits a plain formula leaves open; these are the only places it shares the engine's code or
// mirrors its arithmetic:
// - the pan gains are the floats nearest the true cosine and sine of the float angle
//   (pangains::gains);
// - a bending voice's pitch ratio is pitchratio::exp2, within two units of a double's last place
//   of the library's exp2; a voice without bend uses the library's exp2;
// - the bend's exponential is recomputed exactly on every 64th frame played, after a change of the
//   bend time and after frames without bend, and carried by one factor a frame in between;
// - the soft clip is softclip::clipFrame (tanh through the double-precision exponential);
// - after a loop's fold, a position below the region's start goes to the start and one at or past
//   its end to its last frame; one between the last frame and the end stays;
// - a ping-pong loop folds until the position lies in the loop, so a loop shorter than the
//   increment keeps the voice in it.
// - a choke fades a voice out over 5 ms in frames rounded to the nearest, at least one: on the
//   k-th frame from the note that chokes it (k = 1 on that note's frame) its amplitude is multiplied
//   by (length - k) / length in float, and after the last of them it ends.
// The engine runs with denormals flushed to zero (processBlock's ScopedNoDenormals); frame() does
// the same.
#include "engine/PanGains.h"
#include "engine/PitchRatio.h"
#include "engine/SoftClip.h"
#include "plugin/Processor.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>

namespace reference
{
using Pad = TessaroProcessor::Pad;
using Sample = TessaroProcessor::Sample;

struct Voice
{
    const Sample* sample = nullptr; // the scenes install their samples before they play
    int pad = 0, rateMode = 0, note = 0;
    double position = 0.0, increment = 1.0;
    int start = 0, end = 1, loopStart = 0, loopEnd = 1;
    float gain = 1.0f, pan = 0.0f;
    int32_t samplesPlayed = 0;
    bool active = false, looping = false, releaseRequested = false, fromSequencer = false;
    float velocity = 1.0f, envelopeLevel = 0.0f, releaseStep = 0.0f;
    int envelopeStage = 0, gateCountdown = -1;
    int chokeLeft = 0; // frames of a choke's fade still to sound
    float ic1[2] = { 0.0f, 0.0f }, ic2[2] = { 0.0f, 0.0f };
    float a1 = 1.0f, a2 = 0.0f, a3 = 0.0f;
    uint64_t age = 0;

    // The bend's exponential, carried from frame to frame.
    double bendFactor = 1.0, bendDecay = 1.0;
    float bendTimeOfDecay = std::numeric_limits<float>::quiet_NaN();
};

class Voices
{
public:
    Voices (const std::array<Pad, TessaroProcessor::numPads>& padsToPlay, double rate)
        : pads (padsToPlay), sampleRate (rate)
    {
    }

    void trigger (int padIndex, int note, float velocity, bool fromSequencer, double tempo)
    {
        const Pad& pad = pads[(size_t)padIndex];
        const Sample* sample = pad.sample.load();
        if (sample == nullptr)
            return;

        // A pad in a choke group cuts off the sounding voices of the other pads in its group.
        if (const int group = pad.chokeGroup; group > 0)
            for (auto& other : voices)
                if (other.active && other.pad != padIndex && pads[(size_t)other.pad].chokeGroup == group)
                    other.chokeLeft =
                        other.chokeLeft == 0 ? chokeLength() : std::min (other.chokeLeft, chokeLength());

        Voice* chosen = nullptr;
        for (auto& v : voices)
            if (!v.active)
            {
                chosen = &v;
                break;
            }
        if (chosen == nullptr)
        {
            chosen = &voices[0];
            for (auto& v : voices)
                if (v.age < chosen->age)
                    chosen = &v;
        }

        Voice& v = *chosen;
        v = Voice{};
        v.pad = padIndex;
        v.note = note;
        v.rateMode = std::clamp (pad.rate.load(), 0, 3);
        const int n = sample->buffers[(size_t)v.rateMode].getNumSamples();
        const float nf = (float)n;

        const int start = (int)(pad.start * nf);
        v.start = start < 0 ? 0 : std::min (start, n - 1);
        const int end = (int)(pad.end * nf);
        v.end = end <= v.start ? v.start + 1 : std::min (end, n);
        const int loopStart = (int)(pad.loopStart * nf);
        v.loopStart = loopStart < v.start ? v.start : std::min (loopStart, v.end - 1);
        const int loopEnd = (int)(pad.loopEnd * nf);
        v.loopEnd = loopEnd <= v.loopStart ? v.loopStart + 1 : std::min (loopEnd, v.end);

        const bool reverse = pad.reverse;
        v.position = reverse ? v.end - 1 : v.start;
        const double versionRate = sample->rates[(size_t)v.rateMode];
        v.increment =
            std::exp2 (((double)pad.pitch + (double)pad.fine / 100.0) / 12.0) * (versionRate / sampleRate);
        if (reverse)
            v.increment = -v.increment;

        v.gain = pad.level * velocity;
        v.velocity = velocity;
        v.pan = pad.pan;
        v.looping = pad.loop;
        v.fromSequencer = fromSequencer;
        if (fromSequencer && (pad.loop || pad.gate))
            v.gateCountdown = std::max (1, (int)(sampleRate * 60.0 / tempo * 0.25 * 0.9));

        setLowPass (v);
        v.sample = sample;
        v.active = true;
        v.age = ++triggerCounter;
    }

    // A note-off for `note`: the voices it started release when they loop or their pad is gated.
    void noteOff (int note)
    {
        for (auto& v : voices)
            if (v.active && v.note == note && (v.looping || pads[(size_t)v.pad].gate))
                v.releaseRequested = true;
    }

    // All notes off, all sound off.
    void releaseAll()
    {
        for (auto& v : voices)
            v.releaseRequested = true;
    }

    // The start of a block: the sounding voices take their pads' cutoff and resonance.
    void refreshFilters()
    {
        for (auto& v : voices)
            if (v.active)
                setLowPass (v);
    }

    // One output frame.
    void frame (bool soloActive, float master, float& outLeft, float& outRight)
    {
        const juce::ScopedNoDenormals noDenormals;
        float left = 0.0f, right = 0.0f;
        for (auto& v : voices)
            if (v.active && v.sample != nullptr)
                playFrame (v, soloActive, left, right);
        softclip::clipFrame (left * master, right * master, outLeft, outRight);
    }

    std::array<Voice, TessaroProcessor::numVoices> voices;

private:
    int chokeLength() const
    {
        return std::max (1, (int)std::lround (0.005 * sampleRate));
    }

    void setLowPass (Voice& v) const
    {
        const Pad& pad = pads[(size_t)v.pad];
        const double fc = 0.45 * sampleRate <= pad.cutoff ? 0.45 * sampleRate : (double)pad.cutoff;
        const float g = std::tan ((float)(fc * 3.14159265358979323846 / sampleRate));
        const float k = 2.0f - 1.9f * pad.resonance;
        v.a1 = 1.0f / (1.0f + g * (g + k));
        v.a2 = v.a1 * g;
        v.a3 = v.a2 * g;
    }

    // A ping-pong loop turns at loopEnd - 1/2 and at loopStart, as often as it takes.
    static void foldPingPong (Voice& v)
    {
        for (;;)
        {
            if (v.increment > 0.0 && v.position >= v.loopEnd)
            {
                v.position = 2.0 * v.loopEnd - 1.0 - v.position;
                v.increment = -std::abs (v.increment);
            }
            else if (v.increment < 0.0 && v.position < v.loopStart)
            {
                v.position = 2.0 * v.loopStart - v.position;
                v.increment = std::abs (v.increment);
            }
            else
                return;
        }
    }

    void playFrame (Voice& v, bool soloActive, float& left, float& right)
    {
        const Pad& pad = pads[(size_t)v.pad];
        const auto& audio = v.sample->buffers[(size_t)v.rateMode];
        const float rate = (float)sampleRate;
        const double c = 1.0 - std::exp (-1.0 / (0.01 * sampleRate));
        const float cf = (float)c;

        // 1. Gate.
        if (v.gateCountdown >= 0)
        {
            const int before = v.gateCountdown;
            v.gateCountdown = before - 1;
            if (before == 0 || before == 1)
                v.releaseRequested = true;
        }

        // 2. Position check.
        if (!v.looping)
        {
            if (v.position < v.start || v.position >= v.end)
            {
                v.active = false;
                return;
            }
        }
        else if (v.samplesPlayed > 0)
        {
            const double length = v.loopEnd - v.loopStart;
            if (pad.pingPong)
                foldPingPong (v);
            else if (v.increment > 0.0 && v.position >= v.loopEnd)
                v.position = v.loopStart + std::fmod (v.position - v.loopStart, length);
            else if (v.increment < 0.0 && v.position < v.loopStart)
                v.position = v.loopEnd - 1.0 - std::fmod (v.loopStart - v.position, length);
            if (v.position < v.start)
                v.position = v.start;
            else if (v.position >= v.end)
                v.position = v.end - 1;
        }

        // 3. Frames.
        const int i0 = std::clamp ((int)v.position, v.start, v.end - 1);
        const int i1 = std::min (i0 + 1, v.end - 1);
        const float* channel[2] = { audio.getReadPointer (0),
                                    audio.getReadPointer (audio.getNumChannels() > 1 ? 1 : 0) };

        // 4. Release start.
        if (v.releaseRequested && v.envelopeStage != 3)
        {
            v.envelopeStage = 3;
            v.releaseStep = v.envelopeLevel / std::max (1.0f, rate * pad.releaseMs * 0.001f);
        }

        // 5. Envelope.
        if (v.envelopeStage == 0)
        {
            v.envelopeLevel += 1.0f / (rate * std::max (pad.attack.load(), 0.1f) * 0.001f);
            if (v.envelopeLevel >= 1.0f)
            {
                v.envelopeLevel = 1.0f;
                v.envelopeStage = 1;
            }
        }
        else if (v.envelopeStage == 1)
        {
            v.envelopeLevel -= (1.0f - pad.sustain) / (rate * std::max (pad.decay.load(), 0.1f) * 0.001f);
            if (pad.sustain >= v.envelopeLevel || pad.decay <= 0.0f)
            {
                v.envelopeLevel = pad.sustain;
                v.envelopeStage = 2;
            }
        }
        else if (v.envelopeStage == 2)
            v.envelopeLevel = pad.sustain;
        else
        {
            v.envelopeLevel -= v.releaseStep;
            if (v.envelopeLevel <= 0.0f)
            {
                v.envelopeLevel = 0.0f;
                v.active = false;
            }
        }

        // 6 and 7. Interpolation and filter.
        const float f = (float)(v.position - i0);
        float x[2];
        for (int side = 0; side < 2; ++side)
        {
            x[side] = channel[side][i0] * (1.0f - f) + channel[side][i1] * f;
            if (pad.filter)
            {
                const float t = x[side] - v.ic2[side];
                const float band = v.a1 * v.ic1[side] + v.a2 * t;
                const float low = v.ic2[side] + v.a2 * v.ic1[side] + v.a3 * t;
                v.ic1[side] = 2.0f * band - v.ic1[side];
                v.ic2[side] = 2.0f * low - v.ic2[side];
                x[side] = low;
            }
        }

        // 8. Smoothing.
        v.gain += (pad.level * v.velocity - v.gain) * cf;
        v.pan += (pad.pan - v.pan) * cf;

        // 9. End fade.
        float fade = 1.0f;
        if (!v.looping)
        {
            const double r = (v.increment > 0.0 ? v.end - v.position : v.position - v.start + 1.0) /
                             std::abs (v.increment) / (0.003 * sampleRate);
            fade = (float)std::clamp (r, 0.0, 1.0);
        }

        // 10. Amplitude.
        float amplitude = fade * v.gain * v.envelopeLevel;
        if (pad.mute || (soloActive && !pad.solo))
            amplitude = 0.0f;
        if (v.chokeLeft > 0)
        {
            amplitude *= (float)(v.chokeLeft - 1) / (float)chokeLength();
            if (--v.chokeLeft == 0)
                v.active = false;
        }

        // 11. Pan.
        float cosine, sine;
        pangains::gains (v.pan, cosine, sine);
        left += x[0] * amplitude * cosine;
        right += x[1] * amplitude * sine;

        // 12. Pitch.
        const float bendNow = pad.bend;
        double b = 0.0;
        if (bendNow != 0.0f)
        {
            const float bendTime = pad.bendTime;
            if (bendTime != v.bendTimeOfDecay || v.samplesPlayed % 64 == 0)
            {
                const double seconds = std::max ((double)bendTime * 0.001, 0.001);
                v.bendFactor = std::exp (-(double)v.samplesPlayed / sampleRate / seconds);
                v.bendDecay = std::exp (-1.0 / sampleRate / seconds);
                v.bendTimeOfDecay = bendTime;
            }
            b = bendNow * v.bendFactor;
            v.bendFactor *= v.bendDecay;
        }
        else
            v.bendTimeOfDecay = std::numeric_limits<float>::quiet_NaN();
        const double exponent = ((double)pad.pitch + (double)pad.fine / 100.0 + b) / 12.0;
        const double ratio = bendNow != 0.0f ? pitchratio::exp2 (exponent) : std::exp2 (exponent);
        const double target = ratio * (v.sample->rates[(size_t)v.rateMode] / sampleRate);
        v.increment += (std::copysign (target, v.increment) - v.increment) * c;

        // 13. Advance.
        v.position += v.increment;
        if (v.samplesPlayed < std::numeric_limits<int32_t>::max())
            ++v.samplesPlayed;

        // 14. Past the region's edge, a looping voice goes to the loop's edge on that side.
        if (v.looping)
        {
            if (v.increment > 0.0 && v.position >= v.end)
                v.position = v.loopEnd;
            else if (v.increment < 0.0 && v.position < v.start)
                v.position = v.loopStart - 1;
        }
    }

    const std::array<Pad, TessaroProcessor::numPads>& pads;
    const double sampleRate;
    uint64_t triggerCounter = 0;
};
} // namespace reference
