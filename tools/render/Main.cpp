// tessaro-render: bounces a Tessaro pattern through the built VST3 bundle to a WAV file.
#include "PatternRender.h"

#include <iostream>

namespace
{
const char* const usage =
    "usage: tessaro-render [options] [state-file]\n"
    "  state-file         raw state bytes (a saved project); default: the demo pattern\n"
    "  --out FILE         WAV file to write (default tessaro-render.wav)\n"
    "  --bars N           bars of four quarter notes (default 4)\n"
    "  --tempo BPM        (default 120)\n"
    "  --swing PERCENT    50 to 75 (default: the instance's own)\n"
    "  --rate HZ          sample rate (default 48000)\n"
    "  --block FRAMES     block size (default 512)\n"
    "  --bundle PATH      the Tessaro.vst3 bundle (default: this build's)\n";

juce::File fromArgument (const juce::String& path)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile (path);
}

// Fills `settings` and `out` from the command line; false on a malformed one.
bool parse (const juce::StringArray& args, patternrender::Settings& settings, juce::File& out)
{
    for (int i = 0; i < args.size(); ++i)
    {
        const auto& arg = args[i];
        if (!arg.startsWith ("--"))
        {
            settings.state = fromArgument (arg);
            continue;
        }
        if (i + 1 >= args.size())
            return false;
        const auto value = args[++i];
        if (arg == "--out")
            out = fromArgument (value);
        else if (arg == "--bars")
            settings.bars = value.getDoubleValue();
        else if (arg == "--tempo")
            settings.tempo = value.getDoubleValue();
        else if (arg == "--swing")
            settings.swing = juce::jlimit (50.0f, 75.0f, value.getFloatValue());
        else if (arg == "--rate")
            settings.sampleRate = value.getDoubleValue();
        else if (arg == "--block")
            settings.blockSize = value.getIntValue();
        else if (arg == "--bundle")
            settings.bundle = fromArgument (value);
        else
            return false;
    }
    return true;
}
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    patternrender::Settings settings;
    auto out = fromArgument ("tessaro-render.wav");
    if (args.contains ("--help") || !parse (args, settings, out))
    {
        std::cerr << usage;
        return 2;
    }

    const auto started = juce::Time::getMillisecondCounterHiRes();
    juce::String error;
    const auto audio = patternrender::render (settings, error);
    if (audio.getNumSamples() == 0)
    {
        std::cerr << "tessaro-render: " << error << "\n";
        return 1;
    }
    if (!patternrender::writeWav (out, audio, settings.sampleRate))
    {
        std::cerr << "tessaro-render: unable to write " << out.getFullPathName() << "\n";
        return 1;
    }

    const auto seconds = juce::Time::getMillisecondCounterHiRes() - started;
    const auto levels = patternrender::measure (audio);
    std::cout << "Rendered " << out.getFullPathName() << "\n"
              << "  length " << audio.getNumSamples() << " frames, "
              << juce::String (audio.getNumSamples() / settings.sampleRate, 3) << " s at "
              << settings.sampleRate << " Hz\n"
              << "  peak " << juce::String (levels.peak, 4) << " ("
              << juce::String (juce::Decibels::gainToDecibels (levels.peak), 1) << " dBFS), RMS "
              << juce::String (levels.rms, 4) << " ("
              << juce::String (juce::Decibels::gainToDecibels (levels.rms), 1) << " dBFS)\n"
              << "  rendered in " << juce::String (seconds / 1000.0, 2) << " s\n";
    return 0;
}
