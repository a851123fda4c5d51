// tessaro-render: bounces a Tessaro pattern through the built VST3 bundle to a WAV file, to one WAV
// file per pad (stems), to one WAV file per output the pads sound on, and to a MIDI file.
#include "Outputs.h"
#include "PatternMidi.h"
#include "PatternRender.h"
#include "Stems.h"

#include <unistd.h>

#include <iostream>
#include <optional>

namespace
{
// Printed to standard error on --help or a malformed command line, with exit code 2.
const char* const usage =
    "usage: tessaro-render [options] [state-file]\n"
    "  state-file         raw state bytes (a saved project); default: the demo pattern\n"
    "  --out FILE         WAV file of the mix, every pad on the main output (default\n"
    "                     tessaro-render.wav; with --stems, --outputs or --midi the mix is written\n"
    "                     only when --out is given)\n"
    "  --stems DIR        one 32-bit float WAV per pad that sounds, DIR/01-Kick.wav and so on\n"
    "                     (pads muted, silenced by another's solo or with no step within the\n"
    "                     pattern's length are skipped and listed; names too long for the file\n"
    "                     system are shortened): the same render with only that pad audible,\n"
    "                     through the same master level and soft clip. The clip is not linear, so\n"
    "                     the stems add up to the mix only while the master is low enough for the\n"
    "                     clip to stay linear (to float rounding while the mix peaks below about\n"
    "                     -70 dBFS)\n"
    "  --outputs DIR      one 32-bit float WAV per output, from one render with every output of\n"
    "                     the instrument on: DIR/00-Main.wav, the main output, and for each pad\n"
    "                     set to sound on its own output that output, named as the pad's stem\n"
    "                     (DIR/03-Closed Hat.wav); such a pad sounds there and not on the main\n"
    "                     output. With no pad on its own output, 00-Main.wav alone, the mix\n"
    "  --midi FILE        the pattern as a MIDI file (format 0, 960 ticks per quarter note,\n"
    "                     one note per step at the note that plays its pad and the step's\n"
    "                     velocity, swing as played)\n"
    "  --bars N           bars of four quarter notes (default 4). A WAV file holds at most 4 GiB\n"
    "                     (at 48 kHz and 120 BPM 7456 bars of the 24-bit mix, 4 h 8 min, and\n"
    "                     5592 bars of a 32-bit stem or output) and a MIDI file 69905 bars:\n"
    "                     longer renders are refused before anything is written\n"
    "  --tempo BPM        (default 120)\n"
    "  --swing PERCENT    50 to 75 (default: the instance's own)\n"
    "  --pattern N        play pattern N, 1 to 16, with the chain off (default: the instance's own)\n"
    "  --chain \"1 1 2 3\"  play this chain of up to 64 patterns, one pass of the pattern's length\n"
    "                     each, from its first entry at the start and looping; the mix, the stems,\n"
    "                     the outputs and the MIDI file follow it (default: the instance's own)\n"
    "  --rate HZ          sample rate (default 48000): 8000, 11025, 12000, 16000, 22050, 32000,\n"
    "                     44100, 48000, 88200, 96000, 176400, 192000, 352800 or 384000\n"
    "  --block FRAMES     block size (default 512)\n"
    "  --bundle PATH      the Tessaro.vst3 bundle (default: this build's)\n"
    "Progress goes to standard error while it is a terminal.\n";

// Whether standard error ends in a progress line not finished yet.
bool progressLineOpen = false;

// How far a render is, as one line of standard error rewritten at each new percent while standard
// error is a terminal; nothing otherwise, so logs and pipes get no progress lines.
patternrender::Progress terminalProgress (const juce::String& what)
{
    // When standard error is not a terminal, an empty Progress is returned.
    if (isatty (STDERR_FILENO) == 0)
        return {};
    // shown starts at -1, so the first call always prints, even at 0%. Because the lambda is
    // mutable, each returned Progress keeps its own last percent.
    return [what, shown = juce::int64 (-1)] (juce::int64 done, juce::int64 total) mutable
    {
        // Integer percent, for example 12345 of 96000 done gives 12. A total of zero reports 100.
        const auto percent = total > 0 ? done * 100 / total : 100;
        if (percent == shown)
            return;
        shown = percent;
        // Records whether the line is still unfinished so that fail() can start its message on a
        // new line. The final call ends the line itself.
        progressLineOpen = done < total;
        std::cerr << "\rRendering " << what << ": " << percent << "%" << (done >= total ? "\n" : "")
                  << std::flush;
    };
}

juce::File fromArgument (const juce::String& path)
{
    // Relative paths resolve against the working directory; absolute paths are used as given.
    return juce::File::getCurrentWorkingDirectory().getChildFile (path);
}

struct Outputs
{
    std::optional<juce::File> mix, stems, outputs, midi;
};

// Fills `settings` and `outputs` from the command line; false on a malformed one.
bool parse (const juce::StringArray& args, patternrender::Settings& settings, Outputs& outputs)
{
    // Any argument not starting with "--" is the state file, and a later one replaces an earlier
    // one. Every option takes exactly one value.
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
        // The next argument is taken as the value even if it starts with "--": "--out --bars"
        // names the mix file "--bars".
        const auto value = args[++i];
        // Numbers are read leniently, so text that is not a number reads as 0. Only swing is
        // clamped here, to 50..75. An unknown option makes the whole line malformed.
        if (arg == "--out")
            outputs.mix = fromArgument (value);
        else if (arg == "--stems")
            outputs.stems = fromArgument (value);
        else if (arg == "--outputs")
            outputs.outputs = fromArgument (value);
        else if (arg == "--midi")
            outputs.midi = fromArgument (value);
        else if (arg == "--bars")
            settings.bars = value.getDoubleValue();
        else if (arg == "--tempo")
            settings.tempo = value.getDoubleValue();
        else if (arg == "--swing")
            settings.swing = juce::jlimit (50.0f, 75.0f, value.getFloatValue());
        else if (arg == "--pattern")
            settings.pattern = value.getIntValue();
        else if (arg == "--chain")
        {
            // Tokens are split on spaces or commas.
            std::vector<int> chain;
            for (const auto& number : juce::StringArray::fromTokens (value, " ,", ""))
                chain.push_back (number.containsOnly ("0123456789") ? number.getIntValue() : 0);
            // This does not clear settings.pattern, so a command line can set both a chain and a
            // pattern.
            settings.chain = chain;
        }
        else if (arg == "--rate")
            settings.sampleRate = value.getDoubleValue();
        else if (arg == "--block")
            settings.blockSize = value.getIntValue();
        else if (arg == "--bundle")
            settings.bundle = fromArgument (value);
        else
            return false;
    }
    // The default mix file is used only when no output of any kind was asked for.
    if (!outputs.mix && !outputs.stems && !outputs.outputs && !outputs.midi)
        outputs.mix = fromArgument ("tessaro-render.wav");
    return true;
}

int fail (const juce::String& error)
{
    // Finishes an open progress line first so the error does not run on after the percentage.
    std::cerr << (progressLineOpen ? "\n" : "") << "tessaro-render: " << error << "\n";
    return 1;
}

int renderMix (const patternrender::Settings& settings, const juce::File& out)
{
    // Wall-clock time for the whole render, including writing the file.
    const auto started = juce::Time::getMillisecondCounterHiRes();
    juce::String error;
    patternrender::Levels levels;
    // The mix is written at 24 bits.
    if (!patternrender::renderWav (settings, out, 24, levels, error,
                                   terminalProgress (out.getFullPathName())))
        return fail (error);

    const auto seconds = juce::Time::getMillisecondCounterHiRes() - started;
    // The reported length and seconds come from the settings' frame count: 96000 frames at 48000
    // Hz print as 2.000 s.
    const auto frames = patternrender::totalFrames (settings);
    std::cout << "Rendered " << out.getFullPathName() << "\n"
              << "  length " << frames << " frames, "
              << juce::String ((double)frames / settings.sampleRate, 3) << " s at " << settings.sampleRate
              << " Hz\n"
              << "  peak " << juce::String (levels.peak, 4) << " ("
              << juce::String (juce::Decibels::gainToDecibels (levels.peak), 1) << " dBFS), RMS "
              << juce::String (levels.rms, 4) << " ("
              << juce::String (juce::Decibels::gainToDecibels (levels.rms), 1) << " dBFS)\n"
              << "  rendered in " << juce::String (seconds / 1000.0, 2) << " s\n";
    return 0;
}

int renderStems (const patternrender::Settings& settings, const juce::File& directory)
{
    juce::String error;
    juce::Array<juce::File> written;
    std::vector<patternrender::SkippedStem> skipped;
    // writeStems fills both lists. Written files are listed by name, and skipped pads by file name
    // with the reason they were skipped.
    if (!patternrender::writeStems (settings, directory, written, skipped, error, terminalProgress ("stems")))
        return fail (error);
    std::cout << "Wrote " << written.size() << " stems into " << directory.getFullPathName() << "\n";
    for (const auto& file : written)
        std::cout << "  " << file.getFileName() << "\n";
    if (!skipped.empty())
        std::cout << "Skipped " << skipped.size() << " silent pads\n";
    for (const auto& stem : skipped)
        std::cout << "  " << stem.fileName << ": " << stem.reason << "\n";
    return 0;
}

int renderOutputs (const patternrender::Settings& settings, const juce::File& directory)
{
    juce::String error;
    juce::Array<juce::File> written;
    if (!patternrender::writeOutputs (settings, directory, written, error, terminalProgress ("outputs")))
        return fail (error);
    // "output" is singular for a single file, as when only 00-Main.wav is written.
    std::cout << "Wrote " << written.size() << (written.size() == 1 ? " output" : " outputs") << " into "
              << directory.getFullPathName() << "\n";
    for (const auto& file : written)
        std::cout << "  " << file.getFileName() << "\n";
    return 0;
}

int writeMidi (const patternrender::Settings& settings, const juce::File& file)
{
    juce::String error;
    // The MIDI file is written without a progress line.
    if (!patternrender::writeMidi (settings, file, error))
        return fail (error);
    std::cout << "Wrote " << file.getFullPathName() << "\n";
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    // Keeps JUCE initialised for the whole run; it is torn down when main returns.
    juce::ScopedJuceInitialiser_GUI juce;
    juce::StringArray args;
    // Arguments after the program name, read as UTF-8.
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    patternrender::Settings settings;
    Outputs outputs;
    // "--help" anywhere shows the usage, even when it sits as an option's value. Exit code 2 sets
    // usage errors apart from render failures, which return 1.
    if (args.contains ("--help") || !parse (args, settings, outputs))
    {
        std::cerr << usage;
        return 2;
    }

    // Everything that would stop the work part-way is refused before any file is written.
    juce::StringArray problems (patternrender::settingsProblem (settings));
    // The size checks run only when the settings check returned an empty string, so they never
    // compute sizes from settings already found wrong.
    if (problems[0].isEmpty())
    {
        if (outputs.mix)
            problems.add (patternrender::wavSizeProblem (settings, 24, outputs.mix->getFullPathName()));
        if (outputs.stems)
            problems.add (patternrender::wavSizeProblem (settings, 32, "Each stem"));
        if (outputs.outputs)
            problems.add (patternrender::wavSizeProblem (settings, 32, "Each output"));
        if (outputs.midi)
            problems.add (patternrender::midiLengthProblem (settings));
    }
    // Checks that pass contribute empty strings; removing them leaves only real problems. Joining
    // with the prefix gives every problem its own "tessaro-render:" line, since fail() prefixes
    // the first.
    problems.removeEmptyStrings();
    if (!problems.isEmpty())
        return fail (problems.joinIntoString ("\ntessaro-render: "));

    // Outputs are made in a fixed order: mix, stems, outputs, MIDI. The first failure stops the
    // rest, and files already written stay.
    if (outputs.mix)
        if (const int failed = renderMix (settings, *outputs.mix))
            return failed;
    if (outputs.stems)
        if (const int failed = renderStems (settings, *outputs.stems))
            return failed;
    if (outputs.outputs)
        if (const int failed = renderOutputs (settings, *outputs.outputs))
            return failed;
    if (outputs.midi)
        if (const int failed = writeMidi (settings, *outputs.midi))
            return failed;
    // Every requested file was written.
    return 0;
}
