// Conversion and import cost: makeSample on the longest sample, opening the largest file onto a pad.
#include "persistence/SampleFiles.h"
#include "plugin/Processor.h"
#include "support/AudioFixtures.h"

#include <benchmark/benchmark.h>

namespace
{
void makeSampleOf120SecondsStereo (benchmark::State& state)
{
    // Two minutes at 48 kHz is 5,760,000 frames per channel; two channels of 4-byte floats make
    // 46,080,000 bytes, the figure each iteration reports as processed.
    const int frames = 120 * 48000;
    const auto source = fixtures::makeBuffer (2, frames);
    for (auto _ : state)
    {
        // makeSample takes the buffer by move, so each iteration copies the source first, and that
        // copy is timed too.
        auto copy = source;
        benchmark::DoNotOptimize (TessaroProcessor::makeSample ("long", std::move (copy), 48000.0));
    }
    state.SetBytesProcessed (state.iterations() * (int64_t)frames * 2 * (int64_t)sizeof (float));
}
BENCHMARK (makeSampleOf120SecondsStereo)->Unit (benchmark::kMillisecond);

void loadSampleOf30MiBWav (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    fixtures::TempFolder temp;
    const auto file = temp.file ("big.wav");
    // 16-bit stereo at 96 kHz: 30 MiB is about 82 seconds.
    const int frames = (31457280 - 4096) / 4;
    fixtures::writeAudio (file, "WAV", 2, frames, 96000.0);
    TessaroProcessor processor;
    juce::String error;
    // Every iteration loads onto pad 0 again, replacing the sample before; a failed load ends the
    // run with the error's text.
    for (auto _ : state)
        if (!sampleFiles::load (processor, 0, file, error))
            state.SkipWithError (error.toRawUTF8());
    // Bytes counted are the whole file's size on disk.
    state.SetBytesProcessed (state.iterations() * file.getSize());
}
BENCHMARK (loadSampleOf30MiBWav)->Unit (benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
