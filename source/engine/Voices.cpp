// Voices: trigger, note-off and the render entry. The rendering itself lives in voice/:
//
//   renderSpan (here)           mixes runs of up to `chunk` frames, then master level and soft clip
//     renderVoices              voice/Mixing.h: groups the sounding voices and adds their sounds in
//                               voice order (the reasons are written there)
//       renderFrames<kind>      voice/OneVoice.h: one voice, frame by frame; per frame either
//         renderFrame           the full frame, or the sustained frames of
//         renderSettled         a settled voice (at rest, or with its envelope moving), or
//         renderBending         a bending loop
//       renderLanes<kind>       voice/FourVoices.h: four bending loops of one kind side by side:
//         renderBending         the sustained frames in lanes while every one may take them,
//         renderFrame           else frame by frame, voice by voice
//     bends and pans ahead      voice/LookAhead.h: bend targets and pan gains of the next frames
//
// There are two ways to render a frame, each written once:
// - the full frame, renderFrame: every rule of the frame, for one voice;
// - the sustained frames, renderSustained (voice/SustainedFrames.h): one skeleton for one voice or
//   four in lanes, whose frames fold nothing, so that they leave out the fold, the gate and the
//   smoothing that would change nothing, and the envelope at the sustain level. What differs
//   between a settled voice and bending loops, one or four (held, enveloped or smoothed amplitude,
//   held or looked-ahead pan gains and increment, the one-shot's fade bound), are compile-time
//   policies.
// Both are made of the same rules (voice/FrameRules.h: the fold, the envelope, the reader and the
// filter, the end fade, the choke, the amplitude, the smoothing, the increment's step), templates on
// float and double for one voice and on the lane types (Lanes.h, voice/LaneValues.h) for four. Each
// rule there stands beside the test of when it changes nothing, which is what decides the frames a
// run may take. State loaded and stored: the voice's VoiceRenderState (Engine.h), through
// voice/VoiceState.h.
//
// Why the sustained frames and the lanes are kept beside the full frame, which alone would give
// the same bits: instructions per voice and frame (callgrind, processBlock only, the Release build
// on x86-64, the cases of bench/EngineBench.cpp, 48000 x 8 voice-frames a case) with every path,
// with the full frame alone (no sustained frames, in lanes or not) and without lanes (bending loops
// rendered alone):
//
//   case                                     every path   full frame alone   without lanes
//   plainOneShots                                  55.2     118.2  (x2.1)     55.2
//   loopsWithFilterBendPanAndLevelChanging         94.2     223.9  (x2.4)    154.3  (x1.6)
//   voicesRenderingAlone                           89.7     148.9  (x1.7)     89.7
//   sequencedLoopsWithEnvelopes                    87.7     151.9  (x1.7)     87.7
//
// and for the sequencer's cases, instructions per output frame: demoPattern 193 against 333 with
// the full frame alone (x1.7), allTracksEveryStep 434 against 905 (x2.1). The sustained frames take
// 40 to 58% off every case (most frames are settled, or bend at the sustain level); the lanes take
// over a third more off four bending loops, and cost nothing measurable where no four form.
//
// The rule every path keeps: each frame gives the bits the plain full frame gives,
// voice by voice in voice order. A path may leave out work only when that work would change
// nothing, bit for bit, and may do arithmetic side by side only in lanes that round as the scalar
// operation does. The tests compare all paths, in blocks and frame by frame, with a plain
// frame-by-frame reference (tests/engine/reference/).
#include "Engine.h"
#include "PanGains.h"
#include "SoftClip.h"
#include "StepTiming.h"
#include "VoiceMath.h"
#include "voice/Mixing.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <utility>

namespace
{
using Voice = TessaroEngine::Voice;
using Pad = TessaroEngine::Pad;

// The voice that a new note takes: the first free one, else the oldest (lower index on a tie).
Voice& chooseVoice (std::array<Voice, TessaroEngine::numVoices>& voices)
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

// Writes `frames` frames of the sums `left` and `right` at the master level through the soft clip to
// `toLeft` and `toRight` (none: a mono output takes the left alone); the largest value written.
// Out of line, its loop compiles to fewer instructions a frame than inside renderSpan (with the
// pointers as its own arguments), which more than pays for the call once a chunk.
[[gnu::noinline]] float masterAndClip (const float* left, const float* right, int frames, float master,
                                       float* toLeft, float* toRight)
{
    float peak = 0.0f;
    for (int i = 0; i < frames; ++i)
    {
        float l, r;
        softclip::clipFrame (left[i] * master, right[i] * master, l, r);
        toLeft[i] = l;
        if (toRight != nullptr)
            toRight[i] = r;
        peak = std::max (peak, std::max (std::abs (l), std::abs (r)));
    }
    return peak;
}

// The pads' own outputs for `frames` frames from `at`: the voices in `ownVoices`, each pad's mixed
// as the main output mixes its own, into the pad's channels of `buffer`; the largest value written.
// Kept out of line: the main output's mix does not pay for it while every pad plays there.
[[gnu::noinline]] float mixOwnOutputs (std::array<Voice, TessaroEngine::numVoices>& voices,
                                       const std::array<Pad, TessaroEngine::numPads>& pads,
                                       const voicerender::SpanConstants& constants, float* left, float* right,
                                       float (*rowsLeft)[voicerender::chunk],
                                       float (*rowsRight)[voicerender::chunk], int frames, float master,
                                       uint32_t ownVoices,
                                       const std::array<int32_t, TessaroEngine::numPads>& ownOutputChannel,
                                       juce::AudioBuffer<float>& buffer, int at)
{
    float peak = 0.0f;
    for (uint32_t rest = ownVoices; rest != 0;)
    {
        const int pad = voices[(size_t)std::countr_zero (rest)].pad;
        uint32_t ofPad = 0;
        for (int v = 0; v < TessaroEngine::numVoices; ++v)
            if (((rest >> v) & 1u) != 0 && voices[(size_t)v].pad == pad)
                ofPad |= 1u << v;
        rest &= ~ofPad;
        std::fill_n (left, voicerender::wholeFours (frames), 0.0f);
        std::fill_n (right, voicerender::wholeFours (frames), 0.0f);
        voicerender::renderVoices (voices, pads, constants, left, right, rowsLeft, rowsRight, frames, ofPad);
        const int channel = ownOutputChannel[(size_t)pad];
        peak =
            std::max (peak, masterAndClip (left, right, frames, master, buffer.getWritePointer (channel) + at,
                                           buffer.getWritePointer (channel + 1) + at));
    }
    return peak;
}
} // namespace

void TessaroEngine::trigger (int padIndex, int note, float velocity, bool fromSequencer)
{
    auto& pad = pads[(size_t)padIndex];
    const Sample* sample = retainedSamples.acquire (pad.sample);
    const int mode = juce::jlimit (0, 3, pad.rate.load());
    if (sample == nullptr || sample->buffers[(size_t)mode].getNumSamples() < 1)
    {
        // Nothing to play, or nothing to read: every region bound would fall outside the buffer.
        retainedSamples.drop();
        return;
    }
    const int frames = sample->buffers[(size_t)mode].getNumSamples();

    chokeOthers (padIndex);

    // The voice reads the new sample from here on and lets go of the one it read before.
    auto& voice = chooseVoice (voices);
    retainedSamples.use ((int)(&voice - voices.data()), sample);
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
    voice.sample = sample;

    voice.gain = pad.level * velocity;
    voice.velocity = velocity;
    voice.pan = pad.pan;
    voice.panOfGains = voice.pan;
    pangains::gains (voice.pan, voice.leftGain, voice.rightGain);
    voice.looping = pad.loop;
    voice.fromSequencer = fromSequencer;

    if (fromSequencer && (pad.loop || pad.gate))
        voice.gateCountdown = steptiming::gateFrames (sampleRate, currentTempo);

    voicemath::setLowPass (voice, pad.cutoff, pad.resonance, sampleRate);

    voice.active = true;
    voice.age = ++triggerCounter;
    triggeredPads.fetch_or (1u << padIndex);

    if (recording && playing && !fromSequencer)
    {
        // The hit goes into the pattern that sounds, with its own velocity.
        const int step = currentStep;
        if (step >= 0 && step < numSteps)
        {
            auto& into = patterns[(size_t)std::clamp (playingPattern.load(), 0, numPatterns - 1)];
            const long hitVelocity = std::lround (velocity * (float)fullVelocity);
            into.velocities[(size_t)padIndex][(size_t)step].store (
                (uint8_t)std::clamp (hitVelocity, 1L, (long)fullVelocity));
            into.words[(size_t)padIndex].fetch_or ((uint16_t)(1u << step));
        }
    }
}

void TessaroEngine::chokeOthers (int padIndex)
{
    // Groups as they are at this moment: the choke lands on the frame of the note that starts the
    // voice, on every sounding voice of another pad in the group, whatever its stage. A voice already
    // fading out keeps the shorter of the two fades.
    const int group = pads[(size_t)padIndex].chokeGroup.load();
    if (group <= 0)
        return;
    const int fade = voicemath::chokeFadeFrames (sampleRate);
    for (auto& voice : voices)
        if (voice.active && voice.pad != padIndex && pads[(size_t)voice.pad].chokeGroup.load() == group &&
            (voice.chokeFrames == 0 || voice.chokeFrames > fade))
            voice.chokeFrames = fade;
}

void TessaroEngine::render (juce::AudioBuffer<float>& buffer, int frame)
{
    renderSpan (buffer, frame, 1);
}

void TessaroEngine::renderSpan (juce::AudioBuffer<float>& buffer, int start, int count)
{
    if (constantsRate != sampleRate)
    {
        constantsRate = sampleRate;
        smoothing = 1.0 - std::exp (-1.0 / (0.01 * sampleRate));
        smoothingF = (float)smoothing;
        fadeFrames = 0.003 * sampleRate;
    }
    const voicerender::SpanConstants constants{ sampleRate, smoothing,
                                                fadeFrames, (float)sampleRate,
                                                smoothingF, (float)voicemath::chokeFadeFrames (sampleRate),
                                                soloActive };

    // Each voice adds a chunk into the sums in voice order: the same additions in the same order as
    // mixing all voices frame by frame. Every output sums its own voices so: the main output those
    // of the pads that sound there, each pad's own output that pad's.
    using voicerender::chunk;
    alignas (16) float rowsLeft[numVoices][chunk], rowsRight[numVoices][chunk];
    alignas (16) float left[chunk], right[chunk];
    float* outLeft = buffer.getWritePointer (0);
    float* outRight = buffer.getNumChannels() > 1 ? buffer.getWritePointer (1) : nullptr;

    constexpr uint32_t allVoices = (1u << numVoices) - 1u;
    uint32_t ownVoices = 0; // the voices that sound on their pads' own outputs
    if (padsOnOwnOutputs != 0)
        for (int v = 0; v < numVoices; ++v)
            if (voices[(size_t)v].active && ((padsOnOwnOutputs >> voices[(size_t)v].pad) & 1u) != 0)
                ownVoices |= 1u << v;

    for (int done = 0; done < count; done += chunk)
    {
        const int frames = std::min (chunk, count - done);
        // A change of the master level from the message thread has no defined frame either: one
        // reading serves the chunk, on every output. The peak is the largest of the chunk's on all
        // outputs, published once.
        const float master = values.master->load();
        std::fill_n (left, voicerender::wholeFours (frames), 0.0f);
        std::fill_n (right, voicerender::wholeFours (frames), 0.0f);
        voicerender::renderVoices (voices, pads, constants, left, right, rowsLeft, rowsRight, frames,
                                   allVoices & ~ownVoices);
        float peak = masterAndClip (left, right, frames, master, outLeft + start + done,
                                    outRight != nullptr ? outRight + start + done : nullptr);
        if (ownVoices != 0)
            peak = std::max (peak,
                             mixOwnOutputs (voices, pads, constants, left, right, rowsLeft, rowsRight, frames,
                                            master, ownVoices, ownOutputChannel, buffer, start + done));
        if (peak > peakLevel.load())
            peakLevel.store (peak);
    }

    // Voices that ended (or were stopped) let their samples go, for the message thread to free.
    for (size_t v = 0; v < voices.size(); ++v)
        if (!voices[v].active)
            retainedSamples.finish ((int)v);
}

void TessaroEngine::noteOff (int note)
{
    for (auto& voice : voices)
        if (voice.active && voice.note == note && (voice.looping || pads[(size_t)voice.pad].gate))
            voice.releaseRequested = true;
}
