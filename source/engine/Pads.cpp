#include "Processor.h"
#include "SoundFields.h"

namespace
{
using namespace soundfields;

bool isPadIndex (int pad)
{
    return pad >= 0 && pad < TessaroProcessor::numPads;
}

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
