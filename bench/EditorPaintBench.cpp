// One repaint of the editor window with the software renderer, as its 30-per-second timer asks:
// the window's own paint (picture, frame, step numbers, meter, banner) and the whole component
// tree over it, at the initial and the largest size.
#include "editor/Editor.h"

#include <benchmark/benchmark.h>

namespace
{
struct Window
{
    explicit Window (benchmark::State& state) : editor (processor)
    {
        editor.stopTimer();
        editor.setSize ((int)state.range (0), (int)state.range (1));
        editor.timerCallback();
    }

    TessaroProcessor processor;
    TessaroEditor editor;
};

// Times `draw` on a software-rendered canvas the size of the window.
template <typename Draw>
void repaint (benchmark::State& state, Draw draw)
{
    Window window (state);
    juce::Image canvas (juce::Image::ARGB, window.editor.getWidth(), window.editor.getHeight(), true,
                        juce::SoftwareImageType());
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
                 g.drawImage (
                     editor.facadeImage,
                     juce::Rectangle<float> (0.0f, 0.0f, (float)editor.getWidth(), editor.panelHeight),
                     juce::RectanglePlacement::stretchToFit, false);
             });
}
BENCHMARK (stretchedPictureOnly)->Args ({ 1000, 800 })->Args ({ 1550, 1200 })->Unit (benchmark::kMillisecond);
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
