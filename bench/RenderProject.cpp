// tessaro_render_project SAMPLE_DIR PROJECT_FILE [BEND]: writes the project that the render cost is
// measured on (render-cost.sh): eight looping, filtered pads holding SAMPLE_DIR/pad0.wav to pad7.wav,
// every pad on all sixteen steps, pad v with cutoff 800 + 1500 v Hz, resonance 0.5, pitch (v mod 5) - 2,
// fine 7 ((v mod 3) - 1), level 0.4 + 0.05 v, pan -0.7 + 0.2 v, attack 2 ms, decay 100 ms, sustain 0.6
// and rate mode Original; with BEND, each pad also bends by BEND semitones over 60 + 10 v ms.
#include "persistence/SampleFiles.h"
#include "persistence/StateDocument.h"
#include "plugin/Processor.h"

#include <iostream>

int main (int argc, char** argv)
{
    if (argc < 3)
    {
        std::cerr << "usage: tessaro_render_project SAMPLE_DIR PROJECT_FILE [BEND]\n";
        return 2;
    }
    const juce::ScopedJuceInitialiser_GUI juce;
    const auto cwd = juce::File::getCurrentWorkingDirectory();
    const auto samples = cwd.getChildFile (argv[1]);
    const float bend = argc > 3 ? (float)std::atof (argv[3]) : 0.0f;

    TessaroProcessor processor;
    processor.prepareToPlay (48000.0, 512);
    for (int p = 0; p < TessaroProcessor::numPads; ++p)
    {
        juce::String error;
        if (!sampleFiles::load (processor, p, samples.getChildFile ("pad" + juce::String (p) + ".wav"),
                                error))
        {
            std::cerr << error << "\n";
            return 1;
        }
        auto& pad = processor.pads[(size_t)p];
        const auto v = (float)p;
        pad.loop = true;
        pad.filter = true;
        pad.cutoff = 800.0f + 1500.0f * v;
        pad.resonance = 0.5f;
        pad.pitch = (float)(p % 5 - 2);
        pad.fine = 7.0f * (float)(p % 3 - 1);
        pad.level = 0.4f + 0.05f * v;
        pad.pan = -0.7f + 0.2f * v;
        pad.attack = 2.0f;
        pad.decay = 100.0f;
        pad.sustain = 0.6f;
        pad.rate = 0;
        pad.bend = bend;
        pad.bendTime = 60.0f + 10.0f * v;
        processor.pattern[(size_t)p] = 0xffff;
    }

    juce::MemoryBlock state;
    stateDocument::write (processor, state);
    if (!cwd.getChildFile (argv[2]).replaceWithData (state.getData(), state.getSize()))
    {
        std::cerr << "unable to write " << argv[2] << "\n";
        return 1;
    }
    return 0;
}
