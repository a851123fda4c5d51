#include "Processor.h"

namespace
{
bool isPadIndex (int pad)
{
    return pad >= 0 && pad < TessaroProcessor::numPads;
}
} // namespace

std::shared_ptr<const TessaroProcessor::Sample> TessaroProcessor::padSample (int pad) const
{
    jassert (isPadIndex (pad));
    return std::atomic_load (&pads[(size_t)pad].sample);
}

void TessaroProcessor::install (int pad, std::shared_ptr<const Sample> sample)
{
    jassert (isPadIndex (pad));
    retainedSamples.push_back (sample);
    // The exchange hands back the previous pointer, which is released here, after the store.
    auto previous = std::atomic_exchange (&pads[(size_t)pad].sample, std::move (sample));
    previous.reset();
}

void TessaroProcessor::resetPadSettings (int pad)
{
    if (!isPadIndex (pad))
        return;

    auto& p = pads[(size_t)pad];
    p.pitch = 0.0f;
    p.level = 1.0f;
    p.pan = 0.0f;
    p.fine = 0.0f;
    p.start = 0.0f;
    p.end = 1.0f;
    p.loopStart = 0.0f;
    p.loopEnd = 1.0f;
    p.attack = 2.0f;
    p.decay = 0.0f;
    p.sustain = 1.0f;
    p.releaseMs = 80.0f;
    p.cutoff = 20000.0f;
    p.resonance = 0.0f;
    p.bend = 0.0f;
    p.bendTime = 100.0f;
    p.rate = 0;
    p.reverse = false;
    p.loop = false;
    p.pingPong = false;
    p.gate = false;
    p.filter = false;
    p.mute = false;
    p.solo = false;
    resetPads.fetch_or (1u << pad);
}

TessaroProcessor::SoundSettings TessaroProcessor::copySound (int pad) const
{
    jassert (isPadIndex (pad));
    const auto& p = pads[(size_t)pad];
    SoundSettings s;
    s.sample = padSample (pad);
    s.pitch = p.pitch;
    s.level = p.level;
    s.pan = p.pan;
    s.fine = p.fine;
    s.start = p.start;
    s.end = p.end;
    s.loopStart = p.loopStart;
    s.loopEnd = p.loopEnd;
    s.attack = p.attack;
    s.decay = p.decay;
    s.sustain = p.sustain;
    s.releaseMs = p.releaseMs;
    s.cutoff = p.cutoff;
    s.resonance = p.resonance;
    s.bend = p.bend;
    s.bendTime = p.bendTime;
    s.reverse = p.reverse;
    s.loop = p.loop;
    s.pingPong = p.pingPong;
    s.gate = p.gate;
    s.filter = p.filter;
    s.rate = p.rate;
    return s;
}

void TessaroProcessor::pasteSound (int pad, const SoundSettings& s)
{
    if (s.sample == nullptr || !isPadIndex (pad))
        return;

    install (pad, s.sample);
    auto& p = pads[(size_t)pad];
    p.pitch = s.pitch;
    p.level = s.level;
    p.pan = s.pan;
    p.fine = s.fine;
    p.start = s.start;
    p.end = s.end;
    p.loopStart = s.loopStart;
    p.loopEnd = s.loopEnd;
    p.attack = s.attack;
    p.decay = s.decay;
    p.sustain = s.sustain;
    p.releaseMs = s.releaseMs;
    p.cutoff = s.cutoff;
    p.resonance = s.resonance;
    p.bend = s.bend;
    p.bendTime = s.bendTime;
    p.reverse = s.reverse;
    p.loop = s.loop;
    p.pingPong = s.pingPong;
    p.gate = s.gate;
    p.filter = s.filter;
    p.rate = s.rate;
}
