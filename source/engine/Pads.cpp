#include "Processor.h"

namespace
{
using Pad = TessaroProcessor::Pad;
using Sound = TessaroProcessor::SoundSettings;

bool isPadIndex (int pad)
{
    return pad >= 0 && pad < TessaroProcessor::numPads;
}

// The sound fields shared by a pad and a SoundSettings value, in their order, with the value a pad
// reset stores. Mute and solo are not part of a sound.
struct FloatField
{
    std::atomic<float> Pad::*pad;
    float Sound::*sound;
    float resetValue;
};

constexpr FloatField floatFields[] = {
    { &Pad::pitch, &Sound::pitch, 0.0f },
    { &Pad::level, &Sound::level, 1.0f },
    { &Pad::pan, &Sound::pan, 0.0f },
    { &Pad::fine, &Sound::fine, 0.0f },
    { &Pad::start, &Sound::start, 0.0f },
    { &Pad::end, &Sound::end, 1.0f },
    { &Pad::loopStart, &Sound::loopStart, 0.0f },
    { &Pad::loopEnd, &Sound::loopEnd, 1.0f },
    { &Pad::attack, &Sound::attack, 2.0f },
    { &Pad::decay, &Sound::decay, 0.0f },
    { &Pad::sustain, &Sound::sustain, 1.0f },
    { &Pad::releaseMs, &Sound::releaseMs, 80.0f },
    { &Pad::cutoff, &Sound::cutoff, 20000.0f },
    { &Pad::resonance, &Sound::resonance, 0.0f },
    { &Pad::bend, &Sound::bend, 0.0f },
    { &Pad::bendTime, &Sound::bendTime, 100.0f },
};

struct BoolField
{
    std::atomic<bool> Pad::*pad;
    bool Sound::*sound;
};

constexpr BoolField boolFields[] = {
    { &Pad::reverse, &Sound::reverse },   { &Pad::loop, &Sound::loop },
    { &Pad::pingPong, &Sound::pingPong }, { &Pad::gate, &Sound::gate },
    { &Pad::filter, &Sound::filter },
};

constexpr int32_t resetRate = 0;

constexpr int sweepIntervalMs = 1000;
} // namespace

std::shared_ptr<const TessaroProcessor::Sample> TessaroProcessor::padSample (int pad) const
{
    jassert (isPadIndex (pad));
    return std::atomic_load (&pads[(size_t)pad].sample);
}

void TessaroProcessor::install (int pad, std::shared_ptr<const Sample> sample)
{
    jassert (isPadIndex (pad));
    retainedSamples.keep (sample);
    // The exchange hands back the previous pointer, which is dropped here, after the store.
    auto previous = std::atomic_exchange (&pads[(size_t)pad].sample, std::move (sample));
    previous.reset();
    retainedSamples.release();
}

TessaroProcessor::SampleSweep::SampleSweep (RetainedSamples<Sample>& samplesToSweep)
    : samples (samplesToSweep)
{
    // With no message loop (a command-line host, a test) there is no timer; install() still
    // releases what it replaces.
    if (juce::MessageManager::getInstanceWithoutCreating() != nullptr)
        startTimer (sweepIntervalMs);
}

TessaroProcessor::SampleSweep::~SampleSweep()
{
    stopTimer();
}

void TessaroProcessor::SampleSweep::timerCallback()
{
    samples.release();
}

void TessaroProcessor::resetPadSettings (int pad)
{
    if (!isPadIndex (pad))
        return;

    auto& p = pads[(size_t)pad];
    for (const auto& f : floatFields)
        (p.*f.pad).store (f.resetValue);
    p.rate = resetRate;
    for (const auto& f : boolFields)
        (p.*f.pad).store (false);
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
    for (const auto& f : floatFields)
        s.*f.sound = (p.*f.pad).load();
    for (const auto& f : boolFields)
        s.*f.sound = (p.*f.pad).load();
    s.rate = p.rate;
    return s;
}

void TessaroProcessor::pasteSound (int pad, const SoundSettings& s)
{
    if (s.sample == nullptr || !isPadIndex (pad))
        return;

    install (pad, s.sample);
    auto& p = pads[(size_t)pad];
    for (const auto& f : floatFields)
        (p.*f.pad).store (s.*f.sound);
    for (const auto& f : boolFields)
        (p.*f.pad).store (s.*f.sound);
    p.rate = s.rate;
}
