#include "Lanes.h"
#include "PanGains.h"
#include "PitchRatio.h"
#include "Processor.h"
#include "SoftClip.h"
#include "VoiceMath.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <utility>

namespace
{
using Voice = TessaroProcessor::Voice;
using Pad = TessaroProcessor::Pad;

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

[[gnu::always_inline]] inline void setPanGains (Running& s, float pan)
{
    s.panOfGains = pan;
    pangains::gains (pan, s.leftGain, s.rightGain);
}

// A ping-pong loop turns at loopEnd - 1/2 and at loopStart, as often as it takes to bring the
// position into the loop: a loop shorter than the increment turns at both ends within one frame
// instead of letting the voice out. Each pair of turns moves the position a whole loop less half a
// frame towards the loop, so this ends.
[[gnu::always_inline]] inline void turnIntoLoop (Running& s, const Fixed& voice)
{
    for (;;)
    {
        if (s.increment > 0.0 && s.position >= voice.loopEnd)
        {
            s.position = 2.0 * voice.loopEnd - 1.0 - s.position;
            s.increment = -std::abs (s.increment);
        }
        else if (s.increment < 0.0 && s.position < voice.loopStart)
        {
            s.position = 2.0 * voice.loopStart - s.position;
            s.increment = std::abs (s.increment);
        }
        else
            return;
    }
}

// Step 2 of a frame for a looping voice: fold a position that ran past a loop point back into the
// loop. Only a position still outside the region afterwards is pulled to its edge; one inside it
// stays, so a loop ending at the region's end wraps instead of holding its last frame.
[[gnu::always_inline]] inline void foldIntoLoop (Running& s, const Fixed& voice, bool pingPong)
{
    const double loopLength = voice.loopEnd - voice.loopStart;
    if (pingPong)
        turnIntoLoop (s, voice);
    else if (s.increment > 0.0 && s.position >= voice.loopEnd)
        s.position = voice.loopStart + std::fmod (s.position - voice.loopStart, loopLength);
    else if (s.increment < 0.0 && s.position < voice.loopStart)
        s.position = voice.loopEnd - 1.0 - std::fmod (voice.loopStart - s.position, loopLength);

    if (s.position < voice.start)
        s.position = voice.start;
    else if (s.position >= voice.end)
        s.position = voice.end - 1;
}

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

// Steps 4 and 5: the attack/decay/sustain/release envelope, one frame.
[[gnu::always_inline]] inline void stepEnvelope (Running& s, const SpanSettings& pad, float rate)
{
    if (s.releaseRequested && s.envelopeStage != 3)
    {
        s.envelopeStage = 3;
        s.releaseStep = s.envelopeLevel / std::max (1.0f, rate * pad.releaseMs * 0.001f);
    }

    switch (s.envelopeStage)
    {
        case 0:
            s.envelopeLevel += pad.attackStep;
            if (s.envelopeLevel >= 1.0f)
            {
                s.envelopeLevel = 1.0f;
                s.envelopeStage = 1;
            }
            break;
        case 1:
            s.envelopeLevel -= pad.decayStep;
            if (pad.sustain >= s.envelopeLevel || pad.decay <= 0.0f)
            {
                s.envelopeLevel = pad.sustain;
                s.envelopeStage = 2;
            }
            break;
        case 2:
            s.envelopeLevel = pad.sustain;
            break;
        default:
            s.envelopeLevel -= s.releaseStep;
            if (s.envelopeLevel <= 0.0f)
            {
                s.envelopeLevel = 0.0f;
                s.active = false; // this frame still mixes, silently
            }
            break;
    }
}

// The bend's exponential at this frame: recomputed exactly when it may have drifted or its time
// changed, otherwise carried by one multiplication (the same value to well within float rounding).
[[gnu::always_inline]] inline double carriedBendEnvelope (Running& s)
{
    const double envelope = s.bendFactor;
    s.bendFactor *= s.bendDecay;
    return envelope;
}

// The bend's exponential, and the factor that carries it a frame on, worked out exactly.
inline void recomputeBendEnvelope (Running& s, int32_t samplesPlayed, float bendTime, double sampleRate)
{
    const double seconds = std::max ((double)bendTime * 0.001, 0.001);
    s.bendTimeOfDecay = bendTime;
    s.bendFactor = std::exp (-(double)samplesPlayed / sampleRate / seconds);
    s.bendDecay = std::exp (-1.0 / sampleRate / seconds);
}

[[gnu::always_inline]] inline double bendEnvelope (Running& s, int32_t samplesPlayed, float bendTime,
                                                   double sampleRate)
{
    if (bendTime != s.bendTimeOfDecay || (samplesPlayed & 63) == 0)
        recomputeBendEnvelope (s, samplesPlayed, bendTime, sampleRate);
    return carriedBendEnvelope (s);
}

// The per-frame arithmetic that a voice and voices side by side in lanes share: T is float (or
// double) for one voice, lanes::Floats (or lanes::Doubles) for several, whose operators round lane
// by lane as float and double do.

// Step 6: linear interpolation between the frames either side of the read position.
template <typename T>
[[gnu::always_inline]] inline T interpolate (T before, T after, T fraction)
{
    return before * (1.0f - fraction) + after * fraction;
}

// Step 7: one step of the low-pass filter.
template <typename T>
[[gnu::always_inline]] inline T lowPass (T& ic1, T& ic2, T a1, T a2, T a3, T x)
{
    const T t = x - ic2;
    const T band = a1 * ic1 + a2 * t;
    const T low = ic2 + a2 * ic1 + a3 * t;
    ic1 = 2.0f * band - ic1;
    ic2 = 2.0f * low - ic2;
    return low;
}

// One step of a one-pole smoother (gain, pan, increment) towards its target.
template <typename T>
[[gnu::always_inline]] inline T smoothed (T value, T target, T factor)
{
    return value + (target - value) * factor;
}

// What every voice of one span shares: the rate and its derived constants, and solo.
struct SpanConstants
{
    double sampleRate, smoothing, fadeFrames;
    float rate, smoothingF;
    bool soloActive;
};

// The voice's pitch ratio for its pad's pitch and fine tuning and bend b, recomputed only when one
// of them has changed since the last frame.
[[gnu::always_inline]] inline void updatePitchRatio (Running& s, const SpanSettings& pad, double b)
{
    if (pad.pitch != s.pitchOfRatio || pad.fine != s.fineOfRatio || b != s.bendOfRatio)
    {
        s.pitchOfRatio = pad.pitch;
        s.fineOfRatio = pad.fine;
        s.bendOfRatio = b;
        s.pitchRatio = voicemath::pitchRatio (pad.pitch, pad.fine, b);
    }
}

// Step 14: a looping voice that moved past its region's edge goes to the loop's edge on that side;
// the next frame's fold then brings it into the loop.
[[gnu::always_inline]] inline void reenterLoop (Running& s, const Fixed& voice)
{
    if (s.increment > 0.0 && s.position >= voice.end)
        s.position = voice.loopEnd;
    else if (s.increment < 0.0 && s.position < voice.start)
        s.position = voice.loopStart - 1;
}

// Steps 3, 6 and 7: the values of both sides at the read position, interpolated and, with the
// filter, low-passed.
template <bool filtered, bool stereo>
[[gnu::always_inline]] inline void readFrame (Running& s, const Fixed& voice, const float* leftChannel,
                                              const float* rightChannel, float& xLeft, float& xRight)
{
    const int i0 = juce::jlimit (voice.firstFrame, voice.lastFrame, (int)s.position);
    const int i1 = std::min (i0 + 1, voice.lastFrame);
    const float f = (float)(s.position - i0);
    xLeft = interpolate (leftChannel[i0], leftChannel[i1], f);
    xRight = xLeft;
    if constexpr (stereo)
        xRight = interpolate (rightChannel[i0], rightChannel[i1], f);

    if constexpr (filtered)
    {
        xLeft = lowPass (s.ic1Left, s.ic2Left, voice.a1, voice.a2, voice.a3, xLeft);
        if constexpr (stereo)
            xRight = lowPass (s.ic1Right, s.ic2Right, voice.a1, voice.a2, voice.a3, xRight);
        else
        {
            // Both sides see the same input from the same state: filter once.
            s.ic1Right = s.ic1Left;
            s.ic2Right = s.ic2Left;
            xRight = xLeft;
        }
    }
}

// Whether a frame would change nothing of the voice but its read position and filter: the
// envelope holds the sustain level, gain, pan and increment sit exactly on their targets (a
// smoothing step leaves them as they are), and no release has been asked for.
bool atRest (const Running& s, const SpanSettings& pad, const SpanConstants& k, double target)
{
    return s.envelopeStage == 2 && !s.releaseRequested && s.envelopeLevel == pad.sustain &&
           s.gain + (pad.targetGain - s.gain) * k.smoothingF == s.gain &&
           s.pan + (pad.pan - s.pan) * k.smoothingF == s.pan && s.pan == s.panOfGains &&
           s.increment + (std::copysign (target, s.increment) - s.increment) * k.smoothing == s.increment;
}

// Renders the frames from `frame` on while a voice at rest stays so: each is the frame the full
// step gives, without the steps that would change nothing. Stops before a frame that leaves the
// loop or region, enters the end fade or brings the gate's release. Returns the first frame it
// did not render.
template <bool looping, bool filtered, bool stereo>
[[gnu::always_inline]] inline int renderAtRest (Running& s, const Fixed& voice, const SpanSettings& pad,
                                                const SpanConstants& k, const float* leftChannel,
                                                const float* rightChannel, float* __restrict left,
                                                float* __restrict right, int frame, int frames)
{
    const int first = frame;
    const int last = s.gateCountdown < 0 ? frames : std::min (frames, frame + s.gateCountdown - 1);
    const float amplitude = pad.silent ? 0.0f : 1.0f * s.gain * s.envelopeLevel;
    const double fadeFrom = std::abs (s.increment) * k.fadeFrames * (1.0 + 1.0e-9);

    for (; frame < last; ++frame)
    {
        if (s.position < voice.start || s.position >= voice.end)
            break;
        if constexpr (looping)
        {
            if (s.increment > 0.0 ? s.position >= voice.loopEnd : s.position < voice.loopStart)
                break;
        }
        else
        {
            const double remaining =
                s.increment > 0.0 ? voice.end - s.position : s.position - voice.start + 1.0;
            if (remaining < fadeFrom)
                break;
        }

        float xLeft, xRight;
        readFrame<filtered, stereo> (s, voice, leftChannel, rightChannel, xLeft, xRight);
        left[frame] += xLeft * amplitude * s.leftGain;
        right[frame] += xRight * amplitude * s.rightGain;

        s.position += s.increment;
        if constexpr (looping)
            reenterLoop (s, voice);
    }

    const int rendered = frame - first;
    if (s.gateCountdown >= 0)
        s.gateCountdown -= rendered;
    s.samplesPlayed =
        (int32_t)std::min<int64_t> (std::numeric_limits<int32_t>::max(), (int64_t)s.samplesPlayed + rendered);
    return frame;
}

// Whether four voices' pans have settled: a smoothing step leaves each as it is, bit for bit, and
// the gains a voice holds are those of its pan. Their gains then stay as they are.
[[gnu::always_inline]] inline bool panSettled (lanes::Floats pan, lanes::Floats panOfGains,
                                               lanes::Floats target, const SpanConstants& k)
{
    return lanes::sameBits (smoothed (pan, target, lanes::Floats (k.smoothingF)), pan) &&
           lanes::sameBits (panOfGains, pan);
}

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

// The bend in semitones of a voice's next `count` frames (at most bentAhead), into every `stride`th
// element of `bends`: a frame that may recompute the bend's exponential, then the frames before the
// next one that may, which only carry it (while the time is a number and the frame count cannot
// saturate). Advances the bend's state to the last of them.
[[gnu::always_inline]] inline void bendsAhead (Running& s, const SpanSettings& pad, const SpanConstants& k,
                                               int count, double* bends, int stride)
{
    constexpr int32_t mostPlayed = std::numeric_limits<int32_t>::max();
    int32_t played = s.samplesPlayed;
    for (int i = 0; i < count;)
    {
        bends[stride * i++] = pad.bend * bendEnvelope (s, played, pad.bendTime, k.sampleRate);
        if (played < mostPlayed)
            ++played;
        if (pad.bendTime == s.bendTimeOfDecay && played < mostPlayed - 64)
        {
            // The factor in a local: `bends` might otherwise hold it, as far as the compiler knows.
            const int carried = std::min (count - i, (64 - (played & 63)) & 63);
            const double bend = pad.bend, decay = s.bendDecay;
            double factor = s.bendFactor;
            for (const int end = i + carried; i < end; ++i)
            {
                bends[stride * i] = bend * factor;
                factor *= decay;
            }
            s.bendFactor = factor;
            played += carried;
        }
    }
}

// The increment's targets for two bends (in semitones, two lanes) of voices with the given pitch and
// fine tuning (`semitones`) and rate ratios: 2^((semitones + bend) / 12) x rateRatio.
[[gnu::always_inline]] inline lanes::Doubles bentTargets (pitchratio::Exp2Lanes& exp2Lanes,
                                                          lanes::Doubles semitones, lanes::Doubles bends,
                                                          lanes::Doubles rateRatios, lanes::Doubles& ratios)
{
    ratios = exp2Lanes ((semitones + bends) / lanes::Doubles (12.0));
    return ratios * rateRatios;
}

// What a bending voice has worked out for its next frames.
struct BentFrames
{
    alignas (16) double targets[bentAhead]; // the increment's targets
    alignas (16) float pans[bentAhead];
    alignas (16) float leftGains[bentAhead];
    alignas (16) float rightGains[bentAhead];
};

// One frame's share of what a bending voice worked out ahead: the increment's target and the pan with
// its gains. A voice without bend only takes the target from it.
struct BentFrame
{
    double target;
    float pan = 0.0f, leftGain = 0.0f, rightGain = 0.0f;
};

// The bend's pitch targets and the moving pan's gains of the next `count` frames (at most
// bentAhead), which depend on nothing else a frame computes: worked out ahead, the gains four frames
// and the targets two frames at a time in lanes, so that their long chains of dependent steps
// do not lengthen each frame's. Advances the bend and pitch-ratio state to the last of them; the
// frames take the pans and gains as they render.
[[gnu::always_inline]] inline void prepareBentFrames (Running& s, const SpanSettings& pad,
                                                      const SpanConstants& k, double rateRatio, int count,
                                                      pangains::GainsOfFour& gainsOfFour, BentFrames& ahead)
{
    alignas (16) double bends[bentAhead];
    bendsAhead (s, pad, k, count, bends, 1);
    float pan = s.pan;
    for (int i = 0; i < count; ++i)
        ahead.pans[i] = pan = smoothed (pan, pad.pan, k.smoothingF);
    // A count that is not a whole number of fours repeats its last frame up to one.
    for (int i = count; i < wholeFours (count); ++i)
    {
        ahead.pans[i] = ahead.pans[count - 1];
        bends[i] = bends[count - 1];
    }

    const bool settled =
        panSettled (lanes::Floats (s.pan), lanes::Floats (s.panOfGains), lanes::Floats (pad.pan), k);
    if (settled)
    {
        std::fill_n (ahead.leftGains, count, s.leftGain);
        std::fill_n (ahead.rightGains, count, s.rightGain);
    }
    // A smoothed pan stays between where it was and its target: when both lie from -1 to 1, so do
    // all the pans between.
    const bool inRange = pangains::allInRange (lanes::Floats::of (s.pan, pad.pan, 0.0f, 0.0f));
    for (int i = 0; i < count && !settled; i += 4)
    {
        lanes::Floats left, right;
        if (inRange)
            gainsOfFour.inRange (lanes::Floats::load (ahead.pans + i), left, right);
        else
            gainsOfFour (lanes::Floats::load (ahead.pans + i), left, right);
        left.store (ahead.leftGains + i);
        right.store (ahead.rightGains + i);
    }

    lanes::Doubles ratio;
    pitchratio::Exp2Lanes exp2Lanes;
    for (int i = 0; i < count; i += 2)
        bentTargets (exp2Lanes, pad.semitones, lanes::Doubles::load (bends + i), rateRatio, ratio)
            .store (ahead.targets + i);

    alignas (16) double lastRatios[2];
    ratio.store (lastRatios);
    s.pitchOfRatio = pad.pitch;
    s.fineOfRatio = pad.fine;
    s.bendOfRatio = bends[count - 1];
    s.pitchRatio = lastRatios[(count - 1) % 2];
}

// One frame of a voice, its sound added into `left` and `right`. A bending voice takes its pan and
// gains from `ahead`; every voice moves its increment towards the target there. Returns
// false, adding nothing, when a one-shot has left its region and so ends.
template <bool looping, bool filtered, bool stereo, bool bent>
[[gnu::always_inline]] inline bool renderFrame (Running& s, const Fixed& voice, const SpanSettings& pad,
                                                const SpanConstants& k, const float* leftChannel,
                                                const float* rightChannel, const BentFrame& ahead,
                                                float& left, float& right)
{
    if (s.gateCountdown >= 0 && s.gateCountdown-- <= 1)
        s.releaseRequested = true;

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
    readFrame<filtered, stereo> (s, voice, leftChannel, rightChannel, xLeft, xRight);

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

    float fade = 1.0f;
    if constexpr (!looping)
    {
        const double remaining = s.increment > 0.0 ? voice.end - s.position : s.position - voice.start + 1.0;
        const double speed = std::abs (s.increment);
        // Far from the edge the ratio is clearly above 1: skip the two divisions.
        if (remaining < speed * k.fadeFrames * (1.0 + 1.0e-9))
            fade = (float)juce::jlimit (0.0, 1.0, remaining / speed / k.fadeFrames);
    }

    float amplitude = fade * s.gain * s.envelopeLevel;
    if (pad.silent)
        amplitude = 0.0f;

    left += xLeft * amplitude * s.leftGain;
    right += xRight * amplitude * s.rightGain;

    s.increment = smoothed (s.increment, std::copysign (ahead.target, s.increment), k.smoothing);
    s.position += s.increment;
    // Saturates rather than overflowing, so a voice looping for many hours keeps folding.
    if (s.samplesPlayed < std::numeric_limits<int32_t>::max())
        ++s.samplesPlayed;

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
    const float* leftChannel = stored.leftFrames;
    const float* rightChannel = stored.rightFrames;

    // Without bend the ratio, and so the increment's target, stays put for the whole span.
    BentFrame now{ 0.0 };
    if constexpr (!bent)
    {
        s.bendTimeOfDecay = std::numeric_limits<float>::quiet_NaN(); // the factor stands still
        updatePitchRatio (s, pad, 0.0);
        now.target = s.pitchRatio * voice.rateRatio;
    }

    BentFrames ahead;
    pangains::GainsOfFour gainsOfFour;
    int prepared = 0, next = 0;

    for (int frame = 0; frame < frames && s.active; ++frame)
    {
        if constexpr (bent)
        {
            if (next == prepared)
            {
                prepared = std::min (bentAhead, frames - frame);
                prepareBentFrames (s, pad, k, voice.rateRatio, prepared, gainsOfFour, ahead);
                next = 0;
            }
            now = { ahead.targets[next], ahead.pans[next], ahead.leftGains[next], ahead.rightGains[next] };
            ++next;
        }

        if constexpr (!bent)
            if (atRest (s, pad, k, now.target))
            {
                frame = renderAtRest<looping, filtered, stereo> (s, voice, pad, k, leftChannel, rightChannel,
                                                                 left, right, frame, frames);
                if (frame == frames)
                    break;
            }

        if (!renderFrame<looping, filtered, stereo, bent> (s, voice, pad, k, leftChannel, rightChannel, now,
                                                           left[frame], right[frame]))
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

// A value of each of the four voices side by side, lane l holding voice l's.
template <typename Of>
[[gnu::always_inline]] inline lanes::Floats floatsOf (Of of)
{
    return lanes::Floats::of (of (0), of (1), of (2), of (3));
}
template <typename Of>
[[gnu::always_inline]] inline lanes::Doubles doublesOf (int first, Of of)
{
    return lanes::Doubles::of (of (first), of (first + 1));
}

// bendsAhead for four voices side by side, into their lanes of `bends`. While every voice's bend
// time stands and its frame count is far from saturating, a voice recomputes its exponential only
// on the frames whose count is a multiple of 64 and carries it on the others, so the frames between
// such points carry all four at once, two lanes at a time. Lanes of voices that have ended get 0.
[[gnu::always_inline]] inline void laneBendsAhead (Running* s, const SpanSettings* const* pads,
                                                   const SpanConstants& k, int count,
                                                   double (*bends)[laneCount])
{
    constexpr int32_t mostPlayed = std::numeric_limits<int32_t>::max();
    alignas (16) double bend[laneCount], factor[laneCount], decay[laneCount];
    int recomputedAt[laneCount];
    for (int l = 0; l < laneCount; ++l)
    {
        if (!s[l].active)
        {
            bend[l] = factor[l] = decay[l] = 0.0;
            recomputedAt[l] = count;
            continue;
        }
        if (pads[l]->bendTime != s[l].bendTimeOfDecay || s[l].samplesPlayed >= mostPlayed - 64 - bentAhead)
        {
            // One voice by one.
            for (int m = 0; m < laneCount; ++m)
            {
                if (s[m].active)
                    bendsAhead (s[m], *pads[m], k, count, &bends[0][m], laneCount);
                else
                    for (int i = 0; i < count; ++i)
                        bends[i][m] = 0.0;
            }
            return;
        }
        bend[l] = pads[l]->bend;
        factor[l] = s[l].bendFactor;
        decay[l] = s[l].bendDecay;
        recomputedAt[l] = (64 - (s[l].samplesPlayed & 63)) & 63;
    }

    for (int i = 0; i < count;)
    {
        int next = count;
        for (int l = 0; l < laneCount; ++l)
        {
            if (recomputedAt[l] == i)
            {
                recomputeBendEnvelope (s[l], s[l].samplesPlayed + i, pads[l]->bendTime, k.sampleRate);
                factor[l] = s[l].bendFactor;
                decay[l] = s[l].bendDecay;
            }
            else if (recomputedAt[l] > i)
                next = std::min (next, recomputedAt[l]);
        }

        using D = lanes::Doubles;
        D factors[2] = { D::load (factor), D::load (factor + 2) };
        const D decays[2] = { D::load (decay), D::load (decay + 2) };
        const D bendPairs[2] = { D::load (bend), D::load (bend + 2) };
        for (; i < next; ++i)
            for (int pair = 0; pair < 2; ++pair)
            {
                (bendPairs[pair] * factors[pair]).store (bends[i] + 2 * pair);
                factors[pair] = factors[pair] * decays[pair];
            }
        factors[0].store (factor);
        factors[1].store (factor + 2);
    }

    for (int l = 0; l < laneCount; ++l)
        if (s[l].active)
            s[l].bendFactor = factor[l];
}

// What four bending voices have worked out for their next frames: a row per frame, a lane per voice.
struct LaneFrames
{
    alignas (16) double targets[bentAhead][laneCount]; // the increments' targets
    alignas (16) float pans[bentAhead][laneCount];
    alignas (16) float leftGains[bentAhead][laneCount];
    alignas (16) float rightGains[bentAhead][laneCount];

    BentFrame frame (int n, int l) const
    {
        return { targets[n][l], pans[n][l], leftGains[n][l], rightGains[n][l] };
    }
};

// prepareBentFrames for four voices side by side: each lane holds what that voice alone would have
// worked out. The pans and gains of a frame go four voices at a time, the targets two. Lanes of
// voices that have ended get values that nothing reads.
[[gnu::always_inline]] inline void prepareLaneFrames (Running* s, const Fixed* voice,
                                                      const SpanSettings* const* pads, const SpanConstants& k,
                                                      int count, pangains::GainsOfFour& gainsOfFour,
                                                      LaneFrames& ahead)
{
    alignas (16) double bends[bentAhead][laneCount];
    laneBendsAhead (s, pads, k, count, bends);

    lanes::Floats pan = floatsOf ([&] (int l) { return s[l].pan; });
    const lanes::Floats targetPan = floatsOf ([&] (int l) { return pads[l]->pan; });
    const lanes::Floats smoothingF = k.smoothingF;
    const bool settled = panSettled (pan, floatsOf ([&] (int l) { return s[l].panOfGains; }), targetPan, k);
    if (settled)
    {
        const lanes::Floats left = floatsOf ([&] (int l) { return s[l].leftGain; });
        const lanes::Floats right = floatsOf ([&] (int l) { return s[l].rightGain; });
        for (int i = 0; i < count; ++i)
        {
            pan.store (ahead.pans[i]);
            left.store (ahead.leftGains[i]);
            right.store (ahead.rightGains[i]);
        }
    }
    // As for one voice, the range of the pans where they start and end is the range of all.
    const bool inRange = pangains::allInRange (pan) && pangains::allInRange (targetPan);
    for (int i = 0; i < count && !settled; ++i)
    {
        pan = smoothed (pan, targetPan, smoothingF);
        pan.store (ahead.pans[i]);
        lanes::Floats left, right;
        if (inRange)
            gainsOfFour.inRange (pan, left, right);
        else
            gainsOfFour (pan, left, right);
        left.store (ahead.leftGains[i]);
        right.store (ahead.rightGains[i]);
    }

    lanes::Doubles ratios[2];
    for (int pair = 0; pair < 2; ++pair)
    {
        const lanes::Doubles semitones = doublesOf (2 * pair, [&] (int l) { return pads[l]->semitones; });
        const lanes::Doubles rateRatios = doublesOf (2 * pair, [&] (int l) { return voice[l].rateRatio; });
        pitchratio::Exp2Lanes exp2Lanes;
        for (int i = 0; i < count; ++i)
            bentTargets (exp2Lanes, semitones, lanes::Doubles::load (bends[i] + 2 * pair), rateRatios,
                         ratios[pair])
                .store (ahead.targets[i] + 2 * pair);
    }

    alignas (16) double lastRatios[laneCount];
    ratios[0].store (lastRatios);
    ratios[1].store (lastRatios + 2);
    for (int l = 0; l < laneCount; ++l)
    {
        s[l].pitchOfRatio = pads[l]->pitch;
        s[l].fineOfRatio = pads[l]->fine;
        s[l].bendOfRatio = bends[count - 1][l];
        s[l].pitchRatio = lastRatios[l];
    }
}

// Step 6 for four voices: lane l interpolates between frames before[l] and before[l] + 1 of
// channels[l].
[[gnu::always_inline]] inline lanes::Floats
interpolateSideBySide (const float* const* channels, const int32_t* before, lanes::Floats fraction)
{
    lanes::Floats first, second;
    lanes::loadPairs (channels[0] + before[0], channels[1] + before[1], channels[2] + before[2],
                      channels[3] + before[3], first, second);
    return interpolate (first, second, fraction);
}

// Renders frames `from` on of a block of bending, looping voices in lanes, while every voice plays
// on at its sustain level inside the part of its region where its frame folds nothing, and its gate
// stays open: the frames renderFrame gives them, without the steps that would change nothing.
// Stops before `to` or the first frame where any of them would do more; returns the frames
// rendered. Frame n's sounds go to row n of `left` and `right`, a lane per voice.
template <bool filtered, bool stereo>
int renderLaneFrames (Running* s, const Fixed* voice, const SpanSettings* const* pads, const SpanConstants& k,
                      const LaneFrames& ahead, const float* const* leftChannels,
                      const float* const* rightChannels, int from, int to, float (*left)[laneCount],
                      float (*right)[laneCount])
{
    int last = to;
    for (int l = 0; l < laneCount; ++l)
    {
        if (!s[l].active || s[l].envelopeStage != 2 || s[l].releaseRequested ||
            !(s[l].increment > 0.0 || s[l].increment < 0.0))
            return 0;
        if (s[l].gateCountdown >= 0)
            last = std::min (last, from + s[l].gateCountdown - 1);
    }

    // Where the read position may be for the frame to fold nothing: from the region's start to the
    // loop's end moving forwards, from the loop's start to the region's end moving backwards. The
    // region's last frame, whose following frame is itself, is left to renderFrame, so that the
    // two frames interpolated here always lie side by side.
    const auto low = [&] (int l) { return s[l].increment > 0.0 ? voice[l].start : voice[l].loopStart; };
    const auto high = [&] (int l)
    { return std::min (s[l].increment > 0.0 ? voice[l].loopEnd : voice[l].end, (double)voice[l].lastFrame); };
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
    const F a1 = floatsOf ([&] (int l) { return voice[l].a1; });
    const F a2 = floatsOf ([&] (int l) { return voice[l].a2; });
    const F a3 = floatsOf ([&] (int l) { return voice[l].a3; });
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

        // Inside the region and before its last frame, the frame index needs no clamping and the
        // next frame follows it.
        const lanes::Ints whole0 = lanes::truncate (position[0]);
        const lanes::Ints whole1 = lanes::truncate (position[1]);
        const F fraction = lanes::toFloats (position[0] - lanes::toDoubles (whole0),
                                            position[1] - lanes::toDoubles (whole1));
        alignas (16) int32_t before[laneCount];
        lanes::joinFirstTwo (whole0, whole1).store (before);

        F xLeft = interpolateSideBySide (leftChannels, before, fraction);
        F xRight = xLeft;
        if constexpr (stereo)
            xRight = interpolateSideBySide (rightChannels, before, fraction);
        if constexpr (filtered)
        {
            xLeft = lowPass (ic1Left, ic2Left, a1, a2, a3, xLeft);
            if constexpr (stereo)
                xRight = lowPass (ic1Right, ic2Right, a1, a2, a3, xRight);
            else
                xRight = xLeft;
        }

        gain = smoothed (gain, targetGain, smoothingF);
        const F amplitude = lanes::andNot (silent, gain * sustain);
        (xLeft * amplitude * F::load (ahead.leftGains[n])).store (left[n]);
        (xRight * amplitude * F::load (ahead.rightGains[n])).store (right[n]);

        for (int pair = 0; pair < 2; ++pair)
        {
            const D target = D::load (ahead.targets[n] + 2 * pair);
            const D signedTarget = lanes::bitOr (lanes::andNot (-0.0, target), signs[pair]);
            increment[pair] = smoothed (increment[pair], signedTarget, smoothing);
            position[pair] = position[pair] + increment[pair];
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
        if (s[l].gateCountdown >= 0)
            s[l].gateCountdown -= rendered;
        s[l].samplesPlayed = (int32_t)std::min<int64_t> (std::numeric_limits<int32_t>::max(),
                                                         (int64_t)s[l].samplesPlayed + rendered);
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
    const float* leftChannels[laneCount];
    const float* rightChannels[laneCount];
    for (int l = 0; l < laneCount; ++l)
    {
        leftChannels[l] = stored[l]->leftFrames;
        rightChannels[l] = stored[l]->rightFrames;
    }

    LaneFrames ahead;
    pangains::GainsOfFour gainsOfFour;
    alignas (16) float left[chunk][laneCount], right[chunk][laneCount];

    for (int frame = 0; frame < frames; frame += bentAhead)
    {
        const int count = std::min (bentAhead, frames - frame);
        prepareLaneFrames (s, voice, pads, k, count, gainsOfFour, ahead);

        for (int next = 0; next < count;)
        {
            next += renderLaneFrames<filtered, stereo> (s, voice, pads, k, ahead, leftChannels, rightChannels,
                                                        next, count, left + frame, right + frame);
            if (next == count)
                break;

            for (int l = 0; l < laneCount; ++l)
            {
                left[frame + next][l] = right[frame + next][l] = 0.0f;
                if (s[l].active)
                    renderFrame<true, filtered, stereo, true> (s[l], voice[l], *pads[l], k, leftChannels[l],
                                                               rightChannels[l], ahead.frame (next, l),
                                                               left[frame + next][l], right[frame + next][l]);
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

// Adds the next `frames` frames of every sounding voice into `left` and `right`, in voice order.
// Bending, looping voices of one kind render four at a time in lanes, into their rows of `rowsLeft`
// and `rowsRight` first, each row added in its voice's turn; the others add in their turn directly.
// `left` and `right` and the rows hold a whole number of fours.
void renderVoices (std::array<Voice, TessaroProcessor::numVoices>& voices,
                   const std::array<Pad, TessaroProcessor::numPads>& pads, const SpanConstants& k,
                   float* left, float* right, float (*rowsLeft)[chunk], float (*rowsRight)[chunk], int frames)
{
    constexpr int numVoices = TessaroProcessor::numVoices;
    std::optional<SpanSettings> settings[numVoices];

    // The groups: four voices of one kind each, in voice order; a voice left over renders alone.
    int waiting[4][laneCount], waitingCount[4] = {};
    int groups[numVoices / laneCount][laneCount], groupKinds[numVoices / laneCount], groupCount = 0;
    int groupOf[numVoices];
    for (int v = 0; v < numVoices; ++v)
    {
        groupOf[v] = -1;
        auto& voice = voices[(size_t)v];
        if (!voice.active || voice.sample == nullptr)
            continue;
        const auto& pad = settings[v].emplace (pads[(size_t)voice.pad], voice.velocity, k.rate, k.soloActive);
        if (!voice.looping || pad.bend == 0.0f)
            continue;
        const int kind = (pad.filter ? 1 : 0) | (voice.rightFrames != voice.leftFrames ? 2 : 0);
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

    bool groupRendered[numVoices / laneCount] = {};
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
            laneRenderers[groupKinds[g]](group, groupSettings, k, groupLeft, groupRight, frames);
            groupRendered[g] = true;
        }
        for (int i = 0; i < frames; i += 4)
        {
            (lanes::Floats::load (left + i) + lanes::Floats::load (rowsLeft[v] + i)).store (left + i);
            (lanes::Floats::load (right + i) + lanes::Floats::load (rowsRight[v] + i)).store (right + i);
        }
    }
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
    voice.panOfGains = voice.pan;
    pangains::gains (voice.pan, voice.leftGain, voice.rightGain);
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
    renderSpan (buffer, frame, 1);
}

void TessaroProcessor::renderSpan (juce::AudioBuffer<float>& buffer, int start, int count)
{
    if (constantsRate != sampleRate)
    {
        constantsRate = sampleRate;
        smoothing = 1.0 - std::exp (-1.0 / (0.01 * sampleRate));
        smoothingF = (float)smoothing;
        fadeFrames = 0.003 * sampleRate;
    }
    const SpanConstants constants{ sampleRate,        smoothing,  fadeFrames,
                                   (float)sampleRate, smoothingF, soloActive };

    // Each voice adds a chunk into the sums in voice order: the same additions in the same order as
    // mixing all voices frame by frame.
    alignas (16) float rowsLeft[numVoices][chunk], rowsRight[numVoices][chunk];
    alignas (16) float left[chunk], right[chunk];
    float* outLeft = buffer.getWritePointer (0);
    float* outRight = buffer.getNumChannels() > 1 ? buffer.getWritePointer (1) : nullptr;

    for (int done = 0; done < count; done += chunk)
    {
        const int frames = std::min (chunk, count - done);
        std::fill_n (left, wholeFours (frames), 0.0f);
        std::fill_n (right, wholeFours (frames), 0.0f);
        renderVoices (voices, pads, constants, left, right, rowsLeft, rowsRight, frames);

        // A change of the master level from the message thread has no defined frame either: one
        // reading serves the chunk. The peak is the largest of the chunk's, published once.
        const float master = masterLevel->load();
        float peak = 0.0f;
        for (int i = 0; i < frames; ++i)
        {
            float l, r;
            softclip::clipFrame (left[i] * master, right[i] * master, l, r);
            const int frame = start + done + i;
            outLeft[frame] = l;
            if (outRight != nullptr)
                outRight[frame] = r;
            peak = std::max (peak, std::max (std::abs (l), std::abs (r)));
        }
        if (peak > peakLevel.load())
            peakLevel.store (peak);
    }
}

void TessaroProcessor::noteOff (int note)
{
    for (auto& voice : voices)
        if (voice.active && voice.note == note && (voice.looping || pads[(size_t)voice.pad].gate))
            voice.releaseRequested = true;
}
