// Resident memory after forty openings of one project, each an undoable edit as the window makes
// it: eight pads of 5-second stereo 44.1 kHz samples. Every opening replaces eight samples, which
// then only the edit history holds; its budget bounds what they cost. Counters, in MiB: the
// resident memory before the first opening and after the last, its growth, the same growth once
// freed heap memory has been handed back to the system, and the samples the instrument still holds.
#include "persistence/ProjectFile.h"
#include "plugin/Processor.h"
#include "support/AudioFixtures.h"
#include "support/EngineAccess.h"
#include "support/ProcessorAccess.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include <cmath>
#include <malloc.h>

namespace
{
constexpr double rate = 44100.0;
constexpr int frames = 5 * 44100;
constexpr int openings = 40;

double residentMegabytes()
{
    const auto status = juce::File ("/proc/self/status").loadFileAsString();
    return (double)status.fromFirstOccurrenceOf ("VmRSS:", false, false).trimStart().getLargeIntValue() /
           1024.0;
}

juce::File makeProject (const juce::File& file)
{
    TessaroProcessor source;
    for (int i = 0; i < TessaroProcessor::numPads; ++i)
        source.install (
            i, TessaroProcessor::makeSample (
                   "pad " + juce::String (i),
                   fixtures::makeBuffer (2, frames,
                                         [i] (int c, int f)
                                         { return 0.5f * std::sin (0.001f * (float)((i + 1) * f + c)); }),
                   rate));
    projectFile::save (source, file);
    return file;
}

void FortyProjectOpenings (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    fixtures::TempFolder folder;
    const auto project = makeProject (folder.file ("song.tsro"));

    for (auto _ : state)
    {
        auto processor = std::make_unique<TessaroProcessor>();
        auto& history = ProcessorTestAccess::history (*processor);
        malloc_trim (0);
        const auto before = residentMegabytes();
        for (int i = 0; i < openings; ++i)
            history.edit (
                "open project",
                [&] {
                    projectFile::load (*processor, project,
                                       [&] (const auto& commit) { history.commitInstrument (commit); });
                },
                EditHistory::Scope::withParameters);
        const auto after = residentMegabytes();
        malloc_trim (0);
        const auto trimmed = residentMegabytes();

        state.counters["before_MiB"] = before;
        state.counters["after_MiB"] = after;
        state.counters["growth_MiB"] = after - before;
        state.counters["growth_trimmed_MiB"] = trimmed - before;
        state.counters["samples_held"] = (double)EngineTestAccess::retainedSamples (*processor).size();
        state.counters["steps"] = (double)ProcessorTestAccess::history (*processor).size();
    }
}
BENCHMARK (FortyProjectOpenings)->Iterations (1)->Unit (benchmark::kSecond);
} // namespace

BENCHMARK_MAIN();
