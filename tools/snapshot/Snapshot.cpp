// tessaro-snapshot OUTPUT.png [WIDTH HEIGHT] [sound] [playing]
//
// Renders the editor of a fresh instance (demo kit and pattern) to a PNG, in-process and without a
// display: the window is sized, its timer ticked so pads, display and panel show the engine's
// state, and the component tree painted by the software renderer.
#include "editor/Editor.h"
#include "plugin/Processor.h"

#include <iostream>

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI gui;

    if (argc < 2)
    {
        std::cerr << "usage: tessaro-snapshot OUTPUT.png [WIDTH HEIGHT] [sound] [playing]\n";
        return 2;
    }

    const juce::File output = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);
    const int width = argc > 3 ? juce::String (argv[2]).getIntValue() : 1000;
    const int height = argc > 3 ? juce::String (argv[3]).getIntValue() : 800;
    bool soundPage = false, playing = false;
    for (int i = 4; i < argc; ++i)
    {
        soundPage = soundPage || juce::String (argv[i]) == "sound";
        playing = playing || juce::String (argv[i]) == "playing";
    }

    int result = 0;
    {
        TessaroProcessor processor;
        std::unique_ptr<juce::AudioProcessorEditor> opened (processor.createEditor());
        auto& editor = dynamic_cast<TessaroEditor&> (*opened);
        editor.setSize (width, height);
        if (soundPage)
            editor.showPage (true);
        if (playing)
        {
            processor.playing = true;
            processor.currentStep = 4;
            processor.triggeredPads = 0b101;
            processor.peakLevel = 0.7f;
        }
        editor.timerCallback();

        auto image = editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);
        output.deleteFile();
        juce::FileOutputStream stream (output);
        juce::PNGImageFormat png;
        if (!stream.openedOk() || !png.writeImageToStream (image, stream))
        {
            std::cerr << "cannot write " << output.getFullPathName() << "\n";
            result = 1;
        }
        else
        {
            std::cout << output.getFullPathName() << " " << image.getWidth() << " x " << image.getHeight()
                      << "\n";
        }
    }
    return result;
}
