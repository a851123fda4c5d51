// Saving and restoring the state of eight 10-second stereo 48 kHz pads: time per operation, and
// the most memory the operation held at once above what was in use before it started.
#include "plugin/Processor.h"
#include "support/AudioFixtures.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include <cmath>
#include <cstdio>
#include <malloc.h>

//==================================================================================================
// Peak memory: the kernel's high-water mark of the process's resident memory, reset to the current
// level before the operation, minus that level. Freed heap memory is handed back to the system
// first, so that memory the operation reuses counts as it is touched again.
namespace
{
long long statusKilobytes (const char* field)
{
    const auto status = juce::File ("/proc/self/status").loadFileAsString();
    return status.fromFirstOccurrenceOf (field, false, false).trimStart().getLargeIntValue();
}

struct PeakWatch
{
    PeakWatch()
    {
        malloc_trim (0);
        if (auto* clear = std::fopen ("/proc/self/clear_refs", "w"))
        {
            std::fputs ("5", clear); // resets the high-water mark to the current level
            std::fclose (clear);
        }
        base = statusKilobytes ("VmRSS:");
    }
    double peakMegabytes() const
    {
        return (double)(statusKilobytes ("VmHWM:") - base) / 1024.0;
    }
    long long base;
};
} // namespace

//==================================================================================================
namespace
{
constexpr double rate = 48000.0;
constexpr int frames = 10 * 48000;

struct Instrument
{
    Instrument()
    {
        for (int i = 0; i < TessaroProcessor::numPads; ++i)
            processor.install (i, TessaroProcessor::makeSample (
                                      "pad " + juce::String (i),
                                      fixtures::makeBuffer (
                                          2, frames,
                                          [i] (int c, int f) {
                                              return 0.8f * std::sin (0.001f * (float)(f * (i + 1) + c * 17));
                                          }),
                                      rate));
    }

    juce::ScopedJuceInitialiser_GUI juce;
    TessaroProcessor processor;
};

Instrument& instrument()
{
    static Instrument shared;
    return shared;
}

juce::MemoryBlock save (TessaroProcessor& processor)
{
    juce::MemoryBlock document;
    processor.getStateInformation (document);
    return document;
}

void restore (TessaroProcessor& processor, const juce::MemoryBlock& document)
{
    processor.setStateInformation (document.getData(), (int)document.getSize());
}

// The peak is measured on one run before the timed ones, which it would slow down.
void SaveEightTenSecondStereoPads (benchmark::State& state)
{
    auto& processor = instrument().processor;
    double peak = 0.0;
    {
        PeakWatch watch;
        benchmark::DoNotOptimize (save (processor).getData());
        peak = watch.peakMegabytes();
    }

    for (auto _ : state)
        benchmark::DoNotOptimize (save (processor).getData());

    state.counters["peak_MiB"] = peak;
    state.counters["document_MiB"] = (double)save (processor).getSize() / (1024.0 * 1024.0);
}

void RestoreEightTenSecondStereoPads (benchmark::State& state)
{
    auto& processor = instrument().processor;
    const auto document = save (processor);
    double peak = 0.0;
    {
        PeakWatch watch;
        restore (processor, document);
        peak = watch.peakMegabytes();
    }

    for (auto _ : state)
        restore (processor, document);

    state.counters["peak_MiB"] = peak;
    state.counters["document_MiB"] = (double)document.getSize() / (1024.0 * 1024.0);
}
} // namespace

BENCHMARK (SaveEightTenSecondStereoPads)->Unit (benchmark::kMillisecond)->MinTime (2.0);
BENCHMARK (RestoreEightTenSecondStereoPads)->Unit (benchmark::kMillisecond)->MinTime (2.0);
BENCHMARK_MAIN();
