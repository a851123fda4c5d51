#include "Stems.h"
#include "PatternDocument.h"
#include "RawState.h"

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
                 juce::String& error)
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
        if (pattern.words[(size_t)pad] == 0)
            continue;

        juce::TemporaryFile state (".tsro");
        auto solo = settings;
        solo.state = state.getFile();
        if (!writeSoloState (pattern.document.createCopy(), pad, solo.state))
        {
            error = "Unable to write " + solo.state.getFullPathName();
            return false;
        }
        const auto file = directory.getChildFile (stemFileName (pad, pattern.names[(size_t)pad]));
        Levels levels;
        if (!renderWav (solo, file, 32, levels, error))
            return false;
        written.add (file);
    }
    return true;
}
} // namespace patternrender
