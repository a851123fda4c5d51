// Painting the editor window with the software renderer, at the initial and the largest size: one
// paint of the window's own picture, frame, step numbers, meter and banner; the whole component
// tree over it; and one tick of the 30-per-second timer as a window on screen pays for it on the
// message thread (the timer callback, then painting the areas it asked to have repainted, the
// peer's job), idle and with the demo pattern playing.
#include "editor/Editor.h"
#include "editor/EditorLayout.h"
#include "support/ProcessorAccess.h"
#include "support/RepaintRecorder.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 400;
constexpr int blocksPerTick = 4; // 1600 frames: one thirtieth of a second

struct Window
{
    explicit Window (benchmark::State& state)
        : editor (processor, ProcessorTestAccess::history (processor)),
          dirty (RepaintRecorder::attachTo (editor))
    {
        editor.stopTimer();
        editor.setVisible (true);
        editor.setSize ((int)state.range (0), (int)state.range (1));
        processor.prepareToPlay (sampleRate, blockSize);
        editor.timerCallback();
    }

    ~Window()
    {
        processor.releaseResources();
    }

    // One tick painted into `canvas`; returns the number of pixels painted.
    double tick (juce::Image& canvas)
    {
        editor.timerCallback();
        const auto region = dirty.take();
        RepaintRecorder::paintRegion (editor, canvas, region);
        double pixels = 0.0;
        for (const auto& r : region)
            pixels += (double)r.getWidth() * r.getHeight();
        return pixels;
    }

    void playOneTickOfAudio()
    {
        for (int b = 0; b < blocksPerTick; ++b)
        {
            midi.clear();
            processor.processBlock (audio, midi);
        }
    }

    TessaroProcessor processor;
    TessaroEditor editor;
    RepaintRecorder& dirty;
    juce::AudioBuffer<float> audio{ 2, blockSize };
    juce::MidiBuffer midi;
};

juce::Image canvasFor (const Window& window)
{
    return juce::Image (juce::Image::ARGB, window.editor.getWidth(), window.editor.getHeight(), true,
                        juce::SoftwareImageType());
}

// Times `draw` on a software-rendered canvas the size of the window.
template <typename Draw>
void repaint (benchmark::State& state, Draw draw)
{
    Window window (state);
    auto canvas = canvasFor (window);
    for (auto _ : state)
    {
        juce::Graphics g (canvas);
        draw (window.editor, g);
    }
}

void editorPaint (benchmark::State& state)
{
    repaint (state, [] (TessaroEditor& editor, juce::Graphics& g) { editor.paint (g); });
}
BENCHMARK (editorPaint)->Args ({ 1000, 800 })->Args ({ 1550, 1200 })->Unit (benchmark::kMillisecond);

void wholeWindowRepaint (benchmark::State& state)
{
    repaint (state, [] (TessaroEditor& editor, juce::Graphics& g) { editor.paintEntireComponent (g, true); });
}
BENCHMARK (wholeWindowRepaint)->Args ({ 1000, 800 })->Args ({ 1550, 1200 })->Unit (benchmark::kMillisecond);

// What every paint would cost without the kept scaled picture: stretching 1754 x 897 pixels.
void stretchedPictureOnly (benchmark::State& state)
{
    repaint (state,
             [] (TessaroEditor& editor, juce::Graphics& g)
             {
                 const float pictureHeight =
                     editorlayout::panelHeight (editor.getWidth(), editor.getHeight());
                 g.drawImage (facade::loadPicture(),
                              juce::Rectangle<float> (0.0f, 0.0f, (float)editor.getWidth(), pictureHeight),
                              juce::RectanglePlacement::stretchToFit, false);
             });
}
BENCHMARK (stretchedPictureOnly)->Args ({ 1000, 800 })->Args ({ 1550, 1200 })->Unit (benchmark::kMillisecond);
// The counter "repainted" is the share of the window's pixels painted per tick. `prepare` runs
// before the timing starts, `betweenTicks` outside it.
template <typename Prepare, typename BetweenTicks>
void ticks (benchmark::State& state, Prepare prepare, BetweenTicks betweenTicks)
{
    Window window (state);
    auto canvas = canvasFor (window);
    prepare (window);
    window.tick (canvas); // the first tick after sizing and preparing changes much
    double pixels = 0.0;
    for (auto _ : state)
    {
        state.PauseTiming();
        betweenTicks (window);
        state.ResumeTiming();
        pixels += window.tick (canvas);
    }
    const double windowPixels = (double)window.editor.getWidth() * window.editor.getHeight();
    state.counters["repainted"] = benchmark::Counter (pixels / windowPixels / (double)state.iterations());
}

void idleTick (benchmark::State& state)
{
    ticks (
        state, [] (Window&) {}, [] (Window&) {});
}
BENCHMARK (idleTick)->Args ({ 1000, 800 })->Args ({ 1550, 1200 })->Unit (benchmark::kMillisecond);

// Each tick's audio is rendered outside the timing; the tick sees pads light, the step numbers
// move and the meter rise and fall as they do while the demo pattern plays.
void demoPlayingTick (benchmark::State& state)
{
    ticks (
        state,
        [] (Window& window)
        {
            window.processor.setDemoPattern();
            window.processor.playing = true;
        },
        [] (Window& window) { window.playOneTickOfAudio(); });
}
BENCHMARK (demoPlayingTick)->Args ({ 1000, 800 })->Args ({ 1550, 1200 })->Unit (benchmark::kMillisecond);
} // namespace

int main (int argc, char** argv)
{
    // One framework lifetime for every benchmark: windows expect it, and it must not restart.
    juce::ScopedJuceInitialiser_GUI gui;
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
