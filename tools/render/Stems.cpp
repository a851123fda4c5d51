#include "Stems.h"
#include "RawState.h"

#include <algorithm>

namespace patternrender
{
juce::String stemFileName (int pad, const juce::String& name)
{
    juce::String safe;
    for (const auto c : name.trim())
        safe += (c == '/' || c == '\\' || c < 0x20 || c == 0x7f ? juce::juce_wchar ('_') : c);
    while (safe.contains (".."))
        safe = safe.replace ("..", "_");
    // A dot at the end would make ".." with the extension's.
    safe = safe.trimCharactersAtEnd (".");
    return juce::String (pad + 1).paddedLeft ('0', 2) + "-" + (safe.isEmpty() ? juce::String ("Pad") : safe) +
           ".wav";
}

juce::String silentBecause (const PatternDocument& pattern, int pad)
{
    const auto index = (size_t)pad;
    if (pattern.words[index] == 0)
        return "no steps";
    if ((pattern.words[index] & ((1u << pattern.length) - 1u)) == 0)
        return "its steps lie beyond the pattern's length of " + juce::String (pattern.length);
    if (pattern.mute[index])
        return "muted";
    if (!pattern.solo[index] &&
        std::find (pattern.solo.begin(), pattern.solo.end(), true) != pattern.solo.end())
        return "another pad is soloed";
    return {};
}

namespace
{
// The state of `document` with every pad but `pad` muted, in a file the render can restore.
bool writeSoloState (juce::ValueTree document, int pad, const juce::File& file)
{
    for (int other = 0; other < 8; ++other)
        if (other != pad)
            rawstate::padNode (document, other).setProperty ("mute", true, nullptr);
    juce::MemoryOutputStream bytes;
    document.writeToStream (bytes);
    return file.replaceWithData (bytes.getData(), bytes.getDataSize());
}
} // namespace

bool writeStems (const Settings& settings, const juce::File& directory, juce::Array<juce::File>& written,
                 std::vector<SkippedStem>& skipped, juce::String& error, const Progress& progress)
{
    const auto pattern = readDocument (settings, error);
    if (!pattern.document.isValid())
        return false;
    if (!directory.createDirectory())
    {
        error = "Unable to create " + directory.getFullPathName();
        return false;
    }

    for (int pad = 0; pad < 8; ++pad)
    {
        const auto fileName = stemFileName (pad, pattern.names[(size_t)pad]);
        if (const auto reason = silentBecause (pattern, pad); reason.isNotEmpty())
        {
            skipped.push_back ({ fileName, reason });
            continue;
        }

        juce::TemporaryFile state (".tsro");
        auto solo = settings;
        solo.state = state.getFile();
        if (!writeSoloState (pattern.document.createCopy(), pad, solo.state))
        {
            error = "Unable to write " + solo.state.getFullPathName();
            return false;
        }
        const auto file = directory.getChildFile (fileName);
        Levels levels;
        if (!renderWav (solo, file, 32, levels, error, progress))
            return false;
        written.add (file);
    }
    return true;
}
} // namespace patternrender
