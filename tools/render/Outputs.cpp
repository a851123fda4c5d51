/*
 * Renders a pattern once with every output bus of the instrument turned on, then splits each block
 * into stereo 32-bit WAV files: one for the main bus and one for each pad sent to its own output.
 * writeOutputs reads the document first, which also makes the directory, and builds the file list.
 * It then hands render a block callback that checks the channel count and opens the writers only
 * on the first block. Afterwards the writers are finished and closed. On any failure every opened
 * file is deleted; on success all are added to `written`, main first.
 */
#include "Outputs.h"
#include "Stems.h"
#include "WavWriter.h"

namespace patternrender
{
juce::String mainOutputFileName()
{
    return "00-Main.wav";
}

std::vector<int> padsOnOwnOutputs (const PatternDocument& pattern)
{
    std::vector<int> pads;
    // Pads are visited in ascending order, so the stem files follow the main file in pad order.
    for (int pad = 0; pad < 8; ++pad)
        if (pattern.ownOutput[(size_t)pad])
            pads.push_back (pad);
    return pads;
}

namespace
{
// One file of the render: the output bus it holds (0 the main one, p + 1 pad p's) and its writer
// once made.
struct OutputFile
{
    int bus;
    juce::File file;
    std::unique_ptr<WavWriter> writer;
};

// The main output and eight of the pads' own, two channels each.
constexpr int channelsWithPadOutputs = 2 * (1 + 8);
} // namespace

bool writeOutputs (const Settings& settings, const juce::File& directory, juce::Array<juce::File>& written,
                   juce::String& error, const Progress& progress)
{
    const auto pattern = readDocument (settings, directory, error);
    if (!pattern.document.isValid())
        return false;

    std::vector<OutputFile> files;
    // Bus 0 goes in first so that `written` lists the main file first.
    files.push_back ({ 0, directory.getChildFile (mainOutputFileName()), nullptr });
    for (const int pad : padsOnOwnOutputs (pattern))
        files.push_back (
            { pad + 1, directory.getChildFile (stemFileName (pad, pattern.names[(size_t)pad])), nullptr });

    bool started = false;
    const auto writeBlock = [&] (const juce::AudioBuffer<float>& block)
    {
        // Writers are opened lazily, so a render that fails before its first block leaves no file.
        // The channel check runs once.
        if (!started)
        {
            started = true;
            if (block.getNumChannels() != channelsWithPadOutputs)
            {
                error = "The instrument has no outputs of the pads' own.";
                return false;
            }
            for (auto& output : files)
                if ((output.writer = WavWriter::create (output.file, settings.sampleRate, 32)) == nullptr)
                {
                    error = "Unable to write " + output.file.getFullPathName();
                    return false;
                }
        }
        for (auto& output : files)
            if (!output.writer->write (block.getReadPointer (2 * output.bus),
                                       block.getReadPointer (2 * output.bus + 1), block.getNumSamples()))
            {
                error = "Unable to write " + output.file.getFullPathName();
                return false;
            }
        return true;
    };

    // The render runs on a copy with padOutputs forced on, so the instance exposes all nine buses
    // whatever the caller asked for.
    auto all = settings;
    all.padOutputs = true;
    bool rendered = render (all, writeBlock, error, progress);
    // Finish runs only after a successful render and only on writers that were opened.
    for (auto& output : files)
        if (rendered && output.writer != nullptr && !output.writer->finish())
        {
            error = "Unable to write " + output.file.getFullPathName();
            rendered = false;
        }
    for (auto& output : files)
    {
        const bool made = output.writer != nullptr;
        // Each writer is released before its file is deleted or reported.
        output.writer.reset();
        if (!rendered && made)
            output.file.deleteFile();
        else if (rendered)
            written.add (output.file);
    }
    return rendered;
}
} // namespace patternrender
