#include "Stems.h"
#include "RawState.h"

#include <algorithm>

namespace patternrender
{
juce::String stemFileName (int pad, const juce::String& name)
{
    const auto prefix = juce::String (pad + 1).paddedLeft ('0', 2) + "-";
    const juce::String extension (".wav");
    // The bytes the name may take in UTF-8 beside the number and the extension.
    auto budget = (int)(longestFileName - prefix.getNumBytesAsUTF8() - extension.getNumBytesAsUTF8());

    juce::String safe;
    for (const auto c : name.trim())
        safe += (c == '/' || c == '\\' || c < 0x20 || c == 0x7f ? juce::juce_wchar ('_') : c);
    while (safe.contains (".."))
        safe = safe.replace ("..", "_");

    // Whole characters only, so a cut never splits one.
    juce::String kept;
    for (const auto c : safe)
    {
        budget -= (int)juce::CharPointer_UTF8::getBytesRequiredFor (c);
        if (budget < 0)
            break;
        kept += c;
    }
    // A dot at the end would make ".." with the extension's; a cut may leave a space there.
    kept = kept.trimCharactersAtEnd (". ");
    return prefix + (kept.isEmpty() ? juce::String ("Pad") : kept) + extension;
}

juce::String silentBecause (const PatternDocument& pattern, int pad)
{
    const auto index = (size_t)pad;
    const auto word = pattern.wordsPlayed()[index];
    if (word == 0)
        return "no steps";
    if ((word & ((1u << pattern.length) - 1u)) == 0)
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
    const auto pattern = readDocument (settings, directory, error);
    if (!pattern.document.isValid())
        return false;

    std::vector<int> sounding;
    for (int pad = 0; pad < 8; ++pad)
    {
        if (const auto reason = silentBecause (pattern, pad); reason.isNotEmpty())
            skipped.push_back ({ stemFileName (pad, pattern.names[(size_t)pad]), reason });
        else
            sounding.push_back (pad);
    }

    for (size_t k = 0; k < sounding.size(); ++k)
    {
        const int pad = sounding[k];
        juce::TemporaryFile state (".tsro");
        auto solo = settings;
        solo.state = state.getFile();
        if (!writeSoloState (pattern.document.createCopy(), pad, solo.state))
        {
            error = "Unable to write " + solo.state.getFullPathName();
            return false;
        }
        // The stems' progress runs once over all of them.
        const auto stemProgress = [&] (juce::int64 done, juce::int64 total)
        {
            if (progress)
                progress ((juce::int64)k * total + done, (juce::int64)sounding.size() * total);
        };
        const auto file = directory.getChildFile (stemFileName (pad, pattern.names[(size_t)pad]));
        Levels levels;
        if (!renderWav (solo, file, 32, levels, error, stemProgress))
            return false;
        written.add (file);
    }
    return true;
}
} // namespace patternrender
