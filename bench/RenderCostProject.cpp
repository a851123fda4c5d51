// Writes the project bench/render-cost.sh renders: eight pads holding DIR/pad0.wav to pad7.wav, each
// looping and filtered on all sixteen steps, pad v with cutoff 800 + 1500 v Hz, resonance 0.5, pitch
// (v mod 5) - 2, fine 7 ((v mod 3) - 1), level 0.4 + 0.05 v, pan -0.7 + 0.2 v, attack 2 ms, decay
// 100 ms, sustain 0.6 and the Original rate: every voice sounds on every frame.
//
//   tessaro_render_cost_project DIR PROJECT
#include "PluginHost.h"
#include "RawState.h"

#include <iostream>

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    if (argc != 3)
    {
        std::cerr << "usage: tessaro_render_cost_project SAMPLE_DIR PROJECT\n";
        return 2;
    }
    const auto here = juce::File::getCurrentWorkingDirectory();
    const auto samples = here.getChildFile (argv[1]);
    const auto project = here.getChildFile (argv[2]);

    juce::String error;
    auto instance = pluginhost::load (pluginhost::builtBundle(), 48000.0, 512, error);
    if (instance == nullptr)
    {
        std::cerr << error << "\n";
        return 1;
    }
    auto state = rawstate::get (*instance);
    for (int pad = 0; pad < 8; ++pad)
    {
        juce::MemoryBlock file;
        const auto sample = samples.getChildFile ("pad" + juce::String (pad) + ".wav");
        if (!sample.loadFileAsData (file))
        {
            std::cerr << "Unable to read " << sample.getFullPathName() << "\n";
            return 1;
        }
        state = rawstate::withPadFile (state, pad, file);
    }

    auto document = juce::ValueTree::readFromData (state.getData(), state.getSize());
    for (int v = 0; v < 8; ++v)
    {
        auto pad = rawstate::padNode (document, v);
        pad.setProperty ("pattern", 0xffff, nullptr);
        pad.setProperty ("loop", true, nullptr);
        pad.setProperty ("filter", true, nullptr);
        pad.setProperty ("cutoff", 800.0 + 1500.0 * v, nullptr);
        pad.setProperty ("resonance", 0.5, nullptr);
        pad.setProperty ("pitch", v % 5 - 2, nullptr);
        pad.setProperty ("fine", 7 * (v % 3 - 1), nullptr);
        pad.setProperty ("level", 0.4 + 0.05 * v, nullptr);
        pad.setProperty ("pan", -0.7 + 0.2 * v, nullptr);
        pad.setProperty ("attack", 2.0, nullptr);
        pad.setProperty ("decay", 100.0, nullptr);
        pad.setProperty ("sustain", 0.6, nullptr);
        pad.setProperty ("rate", 0, nullptr);
    }
    juce::MemoryOutputStream bytes;
    document.writeToStream (bytes);

    // The instance must read it whole, or the renderer would refuse it.
    rawstate::set (*instance, bytes.getMemoryBlock());
    const auto taken = rawstate::get (*instance);
    auto read = juce::ValueTree::readFromData (taken.getData(), taken.getSize());
    if ((double)rawstate::padNode (read, 7).getProperty ("cutoff") != 11300.0 ||
        !project.replaceWithData (bytes.getData(), bytes.getDataSize()))
    {
        std::cerr << "Unable to make " << project.getFullPathName() << "\n";
        return 1;
    }
    return 0;
}
