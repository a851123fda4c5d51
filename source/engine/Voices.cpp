#include "Processor.h"
#include "VoiceMath.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
using Voice = TessaroProcessor::Voice;
using Pad = TessaroProcessor::Pad;

void setPanGains (Voice& voice, float pan)
{
    const float theta = (pan + 1.0f) * juce::MathConstants<float>::pi / 4.0f;
    voice.panOfGains = pan;
    voice.leftGain = std::cos (theta);
    voice.rightGain = std::sin (theta);
}

// The voice that a new note takes: the first free one, else the oldest (lower index on a tie).
Voice& chooseVoice (std::array<Voice, TessaroProcessor::numVoices>& voices)
{
    for (auto& voice : voices)
        if (!voice.active)
            return voice;

    auto* oldest = &voices[0];
    for (auto& voice : voices)
        if (voice.age < oldest->age)
            oldest = &voice;
    return *oldest;
}

// Region and loop in frames from the pad's fractions; every fraction is truncated toward zero and
// each bound kept at least one frame wide, so even an empty region plays one frame.
void setRegion (Voice& voice, const Pad& pad, int frames)
{
    const float nf = (float)frames;
    const auto frameAt = [nf] (float fraction) { return (int)(fraction * nf); };

    const int start = frameAt (pad.start);
    voice.start = start < 0 ? 0 : std::min (start, frames - 1);
    const int end = frameAt (pad.end);
    voice.end = end <= voice.start ? voice.start + 1 : std::min (end, frames);
    const int loopStart = frameAt (pad.loopStart);
    voice.loopStart = loopStart < voice.start ? voice.start : std::min (loopStart, voice.end - 1);
    const int loopEnd = frameAt (pad.loopEnd);
    voice.loopEnd = loopEnd <= voice.loopStart ? voice.loopStart + 1 : std::min (loopEnd, voice.end);
}

// Step 2 of a frame for a looping voice: fold a position that ran past a loop point back into the
// loop. Only a position still outside the region afterwards is pulled to its edge; one inside it
// stays, so a loop ending at the region's end wraps instead of holding its last frame.
void foldIntoLoop (Voice& voice, bool pingPong)
{
    const double loopLength = (double)(voice.loopEnd - voice.loopStart);
    if (voice.increment > 0.0 && voice.position >= voice.loopEnd)
    {
        if (pingPong)
        {
            voice.position = 2.0 * voice.loopEnd - 1.0 - voice.position;
            voice.increment = -std::abs (voice.increment);
        }
        else
            voice.position = voice.loopStart + std::fmod (voice.position - voice.loopStart, loopLength);
    }
    else if (voice.increment < 0.0 && voice.position < voice.loopStart)
    {
        if (pingPong)
        {
            voice.position = 2.0 * voice.loopStart - voice.position;
            voice.increment = std::abs (voice.increment);
        }
        else
            voice.position = voice.loopEnd - 1.0 - std::fmod (voice.loopStart - voice.position, loopLength);
    }

    if (voice.position < voice.start)
        voice.position = voice.start;
    else if (voice.position >= voice.end)
        voice.position = voice.end - 1;
}

// Steps 4 and 5: the attack/decay/sustain/release envelope, one frame.
void stepEnvelope (Voice& voice, const Pad& pad, float rate)
{
    if (voice.releaseRequested && voice.envelopeStage != 3)
    {
        voice.envelopeStage = 3;
        voice.releaseStep = voice.envelopeLevel / std::max (1.0f, rate * pad.releaseMs.load() * 0.001f);
    }

    switch (voice.envelopeStage)
    {
        case 0:
            voice.envelopeLevel += 1.0f / (rate * std::max (pad.attack.load(), 0.1f) * 0.001f);
            if (voice.envelopeLevel >= 1.0f)
            {
                voice.envelopeLevel = 1.0f;
                voice.envelopeStage = 1;
            }
            break;
        case 1:
        {
            const float decay = pad.decay, sustain = pad.sustain;
            voice.envelopeLevel -= (1.0f - sustain) / (rate * std::max (decay, 0.1f) * 0.001f);
            if (sustain >= voice.envelopeLevel || decay <= 0.0f)
            {
                voice.envelopeLevel = sustain;
                voice.envelopeStage = 2;
            }
            break;
        }
        case 2:
            voice.envelopeLevel = pad.sustain;
            break;
        default:
            voice.envelopeLevel -= voice.releaseStep;
            if (voice.envelopeLevel <= 0.0f)
            {
                voice.envelopeLevel = 0.0f;
                voice.active = false; // this frame still mixes, silently
            }
            break;
    }
}

// The bend's exponential at this frame: recomputed exactly when it may have drifted or its time
// changed, otherwise carried by one multiplication (the same value to well within float rounding).
double bendEnvelope (Voice& voice, float bendTime, double sampleRate)
{
    if (bendTime != voice.bendTimeOfDecay || (voice.samplesPlayed & 63) == 0)
    {
        const double seconds = std::max ((double)bendTime * 0.001, 0.001);
        voice.bendTimeOfDecay = bendTime;
        voice.bendFactor = std::exp (-(double)voice.samplesPlayed / sampleRate / seconds);
        voice.bendDecay = std::exp (-1.0 / sampleRate / seconds);
    }
    const double envelope = voice.bendFactor;
    voice.bendFactor *= voice.bendDecay;
    return envelope;
}

// tanh, through the double-precision exponential (cheaper than the single-precision tanh and
// exact to float rounding); the cubic term covers the range where exp (2x) - 1 would cancel.
float softClip (float x)
{
    const double d = x;
    if (std::abs (d) < 1.0e-4)
        return (float)(d - d * d * d / 3.0);
    if (std::abs (d) > 20.0)
        return d > 0.0 ? 1.0f : -1.0f;
    const double e = std::exp (2.0 * d);
    return (float)((e - 1.0) / (e + 1.0));
}

float lowPass (Voice& voice, float x, int channel)
{
    const float t = x - voice.ic2[channel];
    const float band = voice.a1 * voice.ic1[channel] + voice.a2 * t;
    const float low = voice.ic2[channel] + voice.a2 * voice.ic1[channel] + voice.a3 * t;
    voice.ic1[channel] = 2.0f * band - voice.ic1[channel];
    voice.ic2[channel] = 2.0f * low - voice.ic2[channel];
    return low;
}
} // namespace

void TessaroProcessor::trigger (int padIndex, int note, float velocity, bool fromSequencer)
{
    auto& pad = pads[(size_t)padIndex];
    auto sample = std::atomic_load (&pad.sample);
    if (sample == nullptr)
        return;

    const int mode = juce::jlimit (0, 3, pad.rate.load());
    const int frames = sample->buffers[(size_t)mode].getNumSamples();
    if (frames < 1)
        return; // nothing to read: every region bound would fall outside the buffer

    // Resetting drops the voice's previous sample reference; retainedSamples still holds that
    // sample, so no sample memory is freed here.
    auto& voice = chooseVoice (voices);
    voice = Voice{};
    voice.pad = padIndex;
    voice.note = note;
    voice.rateMode = mode;
    setRegion (voice, pad, frames);

    const bool reverse = pad.reverse;
    voice.position = reverse ? voice.end - 1 : voice.start;
    voice.rateRatio = sample->rates[(size_t)mode] / sampleRate;
    voice.pitchOfRatio = pad.pitch;
    voice.fineOfRatio = pad.fine;
    voice.bendOfRatio = 0.0;
    voice.pitchRatio = voicemath::pitchRatio (voice.pitchOfRatio, voice.fineOfRatio, 0.0);
    voice.increment = voice.pitchRatio * voice.rateRatio * (reverse ? -1.0 : 1.0);
    const auto& audio = sample->buffers[(size_t)mode];
    voice.leftFrames = audio.getReadPointer (0);
    voice.rightFrames = audio.getReadPointer (audio.getNumChannels() > 1 ? 1 : 0);
    voice.sample = std::move (sample);

    voice.gain = pad.level * velocity;
    voice.velocity = velocity;
    voice.pan = pad.pan;
    setPanGains (voice, voice.pan);
    voice.looping = pad.loop;
    voice.fromSequencer = fromSequencer;

    if (fromSequencer && (pad.loop || pad.gate))
        voice.gateCountdown = std::max (1, (int)(sampleRate * 60.0 / currentTempo * 0.25 * 0.9));

    voicemath::setLowPass (voice, pad.cutoff, pad.resonance, sampleRate);

    voice.active = true;
    voice.age = ++triggerCounter;
    triggeredPads.fetch_or (1u << padIndex);

    if (recording && playing && !fromSequencer)
    {
        const int step = currentStep;
        if (step >= 0 && step < numSteps)
            pattern[(size_t)padIndex].fetch_or ((uint16_t)(1u << step));
    }
}

void TessaroProcessor::render (juce::AudioBuffer<float>& buffer, int frame)
{
    if (constantsRate != sampleRate)
    {
        constantsRate = sampleRate;
        smoothing = 1.0 - std::exp (-1.0 / (0.01 * sampleRate));
        smoothingF = (float)smoothing;
        fadeFrames = 0.003 * sampleRate;
    }

    const float rate = (float)sampleRate;
    float left = 0.0f, right = 0.0f;

    for (auto& voice : voices)
    {
        if (!voice.active || voice.sample == nullptr)
            continue;

        const auto& pad = pads[(size_t)voice.pad];

        if (voice.gateCountdown >= 0 && voice.gateCountdown-- <= 1)
            voice.releaseRequested = true;

        if (!voice.looping)
        {
            if (voice.position < voice.start || voice.position >= voice.end)
            {
                voice.active = false;
                continue;
            }
        }
        else if (voice.samplesPlayed > 0)
            foldIntoLoop (voice, pad.pingPong);

        const float* leftChannel = voice.leftFrames;
        const float* rightChannel = voice.rightFrames;
        const bool stereo = rightChannel != leftChannel;
        const int i0 = juce::jlimit (voice.start, voice.end - 1, (int)voice.position);
        const int i1 = std::min (i0 + 1, voice.end - 1);

        stepEnvelope (voice, pad, rate);

        const float f = (float)(voice.position - i0);
        float xLeft = leftChannel[i0] * (1.0f - f) + leftChannel[i1] * f;
        float xRight = rightChannel[i0] * (1.0f - f) + rightChannel[i1] * f;

        if (pad.filter)
        {
            xLeft = lowPass (voice, xLeft, 0);
            if (stereo)
                xRight = lowPass (voice, xRight, 1);
            else
            {
                // Both sides see the same input from the same state: filter once.
                voice.ic1[1] = voice.ic1[0];
                voice.ic2[1] = voice.ic2[0];
                xRight = xLeft;
            }
        }

        voice.gain += (pad.level * voice.velocity - voice.gain) * smoothingF;
        voice.pan += (pad.pan - voice.pan) * smoothingF;

        float fade = 1.0f;
        if (!voice.looping)
        {
            const double remaining =
                voice.increment > 0.0 ? voice.end - voice.position : voice.position - voice.start + 1.0;
            const double speed = std::abs (voice.increment);
            // Far from the edge the ratio is clearly above 1: skip the two divisions.
            if (remaining < speed * fadeFrames * (1.0 + 1.0e-9))
                fade = (float)juce::jlimit (0.0, 1.0, remaining / speed / fadeFrames);
        }

        float amplitude = fade * voice.gain * voice.envelopeLevel;
        if (pad.mute || (soloActive && !pad.solo))
            amplitude = 0.0f;

        if (voice.pan != voice.panOfGains)
            setPanGains (voice, voice.pan);
        left += xLeft * amplitude * voice.leftGain;
        right += xRight * amplitude * voice.rightGain;

        const float bend = pad.bend;
        const double b = bend == 0.0f ? 0.0 : bend * bendEnvelope (voice, pad.bendTime, sampleRate);
        const float pitch = pad.pitch, fine = pad.fine;
        if (pitch != voice.pitchOfRatio || fine != voice.fineOfRatio || b != voice.bendOfRatio)
        {
            voice.pitchOfRatio = pitch;
            voice.fineOfRatio = fine;
            voice.bendOfRatio = b;
            voice.pitchRatio = voicemath::pitchRatio (pitch, fine, b);
        }
        const double target = voice.pitchRatio * voice.rateRatio;
        voice.increment += (std::copysign (target, voice.increment) - voice.increment) * smoothing;

        voice.position += voice.increment;
        // Saturates rather than overflowing, so a voice looping for many hours keeps folding.
        if (voice.samplesPlayed < std::numeric_limits<int32_t>::max())
            ++voice.samplesPlayed;

        if (voice.looping)
        {
            if (voice.increment > 0.0 && voice.position >= voice.end)
                voice.position = voice.loopEnd;
            else if (voice.increment < 0.0 && voice.position < voice.start)
                voice.position = voice.loopStart - 1;
        }
    }

    const float master = masterLevel->load();
    const float outLeft = softClip (left * master);
    const float outRight = softClip (right * master);
    buffer.getWritePointer (0)[frame] = outLeft;
    if (buffer.getNumChannels() > 1)
        buffer.getWritePointer (1)[frame] = outRight;

    const float peak = std::max (std::abs (outLeft), std::abs (outRight));
    if (peak > peakLevel.load())
        peakLevel.store (peak);
}

void TessaroProcessor::noteOff (int note)
{
    for (auto& voice : voices)
        if (voice.active && voice.note == note && (voice.looping || pads[(size_t)voice.pad].gate))
            voice.releaseRequested = true;
}
