// Painting the SOUND page's waveform whole with the software renderer, at scale 1 and 2, for a
// sample of a tenth of a second and one of two minutes: the summary makes the two cost about the
// same. Also the summary's making, once per version of a loaded sample.
#include "panel/WaveformView.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{
std::shared_ptr<const TessaroEngine::Sample> noise (double seconds)
{
    const int frames = (int)(seconds * 44100.0);
    juce::AudioBuffer<float> audio (2, frames);
    juce::Random random (7);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < frames; ++i)
            audio.setSample (c, i, random.nextFloat() * 2.0f - 1.0f);
    return TessaroEngine::makeSample ("noise", std::move (audio), 44100.0);
}

// Arguments: tenths of a second of sample, the display's scale.
void paintWaveform (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    WaveformView view;
    view.setBounds (0, 0, 644, 53);
    WaveformView::Shown shown;
    shown.sample = noise ((double)state.range (0) / 10.0);
    shown.loop = true;
    view.show (shown);
    const float scale = (float)state.range (1);
    juce::Image canvas (juce::Image::ARGB, (int)(644 * scale), (int)(53 * scale), true,
                        juce::SoftwareImageType());
    for (auto _ : state)
    {
        juce::Graphics g (canvas);
        g.addTransform (juce::AffineTransform::scale (scale));
        view.paintEntireComponent (g, true);
    }
}
BENCHMARK (paintWaveform)
    ->Args ({ 1, 1 })
    ->Args ({ 1200, 1 })
    ->Args ({ 1, 2 })
    ->Args ({ 1200, 2 })
    ->Unit (benchmark::kMicrosecond);

void summariseVersion (benchmark::State& state)
{
    const auto sample = noise ((double)state.range (0) / 10.0);
    for (auto _ : state)
        benchmark::DoNotOptimize (WaveformSummary (sample->buffers[0]));
}
BENCHMARK (summariseVersion)->Arg (1)->Arg (1200)->Unit (benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
