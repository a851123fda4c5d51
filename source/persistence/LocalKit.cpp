// Local kits: a small JSON file naming eight sample files in its folder, loaded all or nothing.
#include "LocalKit.h"

#include "../engine/PadSettings.h"

#include "NumberReading.h"
#include "RegularFile.h"
#include "SampleLimits.h"
#include "SampleReading.h"

#include <filesystem>

namespace
{
constexpr juce::int64 maxKitBytes = 65536;
constexpr int kitVersion = 1;
constexpr int maxNameCharacters = 80;
const char* const formatTag = "tessaro-local-kit";

// The kit has three levels of nesting; the framework's JSON parser recurses once per level, so a
// file of 64 KiB of brackets would exhaust the stack. Deeper text is not a kit.
constexpr int maxJsonDepth = 32;

namespace message
{
const char* const notFound = "Local kit not found or too large.";
const char* const unrecognised = "Unrecognized local kit format.";
const char* const notEightPads = "A kit must contain eight pads.";
const char* const notRelative = "Kit files must use relative paths.";
const char* const outsideLibrary = "Sample is outside the local library.";
const char* const unreadable = "Sample not found or unreadable: ";
const char* const badSize = "Invalid sample size or duration.";
const char* const readFailed = "Unable to read audio: ";
} // namespace message

// Whether the framework's JSON parser can read `text` without recursing deeper than maxJsonDepth.
// The scan follows the parser's reading exactly: strings open with a double or a single quote and
// close with the same one, a backslash takes the next character with it, and a minus sign takes
// the next character after any whitespace as its first digit, whatever that character is. So that
// a quote or a bracket cannot hide there, a minus must be followed by a digit, as in any JSON.
bool parsesWithinDepth (const juce::String& text)
{
    int depth = 0;
    juce::juce_wchar quote = 0;
    bool escaped = false, afterMinus = false;
    for (auto c : text)
    {
        if (quote != 0)
        {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == quote)
                quote = 0;
            continue;
        }
        if (afterMinus)
        {
            if (juce::CharacterFunctions::isWhitespace (c))
                continue;
            if (!juce::CharacterFunctions::isDigit (c))
                return false;
            afterMinus = false;
        }
        else if (c == '"' || c == '\'')
            quote = c;
        else if (c == '-')
            afterMinus = true;
        else if ((c == '[' || c == '{') && ++depth > maxJsonDepth)
            return false;
        else if (c == ']' || c == '}')
            --depth;
    }
    return !afterMinus;
}

// The file that `path` names below `folder`, with "." and ".." components resolved here rather
// than by the framework, which keeps a trailing ".." as a name; an empty file when the path
// leads out of the folder or to the folder itself.
juce::File resolveInside (const juce::File& folder, const juce::String& path)
{
    juce::StringArray kept;
    for (const auto& part : juce::StringArray::fromTokens (path, "/", ""))
    {
        if (part.isEmpty() || part == ".")
            continue;
        if (part != "..")
            kept.add (part);
        else if (kept.isEmpty())
            return {};
        else
            kept.remove (kept.size() - 1);
    }
    return kept.isEmpty() ? juce::File() : folder.getChildFile (kept.joinIntoString ("/"));
}

// `file` with every symbolic link on its path followed, so that a link inside the library cannot
// lead out of it; `file` itself when it does not exist (its reading fails later).
juce::File withLinksResolved (const juce::File& file)
{
    std::error_code failed;
    const auto real = std::filesystem::canonical (file.getFullPathName().toStdString(), failed);
    return failed ? file : juce::File (juce::String::fromUTF8 (real.c_str()));
}

bool isKitHeader (const juce::var& kit)
{
    return kit.isObject() && kit.getProperty ("format", {}).toString() == formatTag &&
           numberReading::integerOr (kit.getProperty ("version", {}), 0) == kitVersion;
}

// One entry of "pads", checked, read and converted; on failure `error` holds the message.
std::shared_ptr<const TessaroEngine::Sample> stageEntry (const juce::var& entry, const juce::File& folder,
                                                         juce::AudioFormatManager& formats,
                                                         juce::String& error)
{
    const auto path = entry.isObject() ? entry.getProperty ("file", {}).toString() : juce::String();
    if (path.isEmpty() || path.startsWithChar ('/') || path.startsWithChar ('~'))
    {
        error = message::notRelative;
        return {};
    }

    const auto named = resolveInside (folder, path);
    const auto file = withLinksResolved (named);
    if (named == juce::File() || !named.isAChildOf (folder) ||
        (file.exists() && !file.isAChildOf (withLinksResolved (folder))))
    {
        error = message::outsideLibrary;
        return {};
    }

    if (!isRegularFile (file))
    {
        error = message::unreadable + named.getFileName();
        return {};
    }

    sampleReading::Decoded decoded;
    switch (sampleReading::read (formats, file, decoded))
    {
        case sampleReading::Outcome::read:
            break;
        case sampleReading::Outcome::unsupported:
            error = message::unreadable + named.getFileName();
            return {};
        case sampleReading::Outcome::unusableRate:
        case sampleReading::Outcome::outOfLimits:
            error = message::badSize;
            return {};
        case sampleReading::Outcome::failed:
            error = message::readFailed + named.getFileName();
            return {};
    }

    auto name = entry.getProperty ("name", {}).toString().substring (0, maxNameCharacters);
    if (name.isEmpty())
        name = named.getFileNameWithoutExtension();
    return TessaroEngine::makeSample (name, std::move (decoded.audio), decoded.rate);
}
} // namespace

bool localKit::load (TessaroEngine& engine, const juce::File& kitFile, juce::String& error)
{
    if (!isRegularFile (kitFile) || kitFile.getSize() > maxKitBytes)
    {
        error = message::notFound;
        return false;
    }

    const auto text = kitFile.loadFileAsString();
    const auto kit = parsesWithinDepth (text) ? juce::JSON::parse (text) : juce::var();
    if (!isKitHeader (kit))
    {
        error = message::unrecognised;
        return false;
    }

    const auto& entries = kit.getProperty ("pads", {});
    if (!entries.isArray() || entries.size() != TessaroEngine::numPads)
    {
        error = message::notEightPads;
        return false;
    }

    std::array<std::shared_ptr<const TessaroEngine::Sample>, TessaroEngine::numPads> staged;
    // The settings a kit may give besides the sample: the choke group and the output.
    static constexpr std::array<const padsettings::Setting*, 2> kitSettings{
        &padsettings::named ("chokeGroup"), &padsettings::named ("output")
    };
    std::array<std::array<double, kitSettings.size()>, TessaroEngine::numPads> values{};
    for (int k = 0; k < TessaroEngine::numPads; ++k)
    {
        staged[(size_t)k] =
            stageEntry (entries[k], kitFile.getParentDirectory(), engine.formatManager, error);
        if (staged[(size_t)k] == nullptr)
            return false;
        // Optional: a kit without one, or with a value that is no number, leaves it at its fallback
        // (no choke group, the main output).
        for (size_t s = 0; s < kitSettings.size(); ++s)
            values[(size_t)k][s] = (double)numberReading::integerOr (
                entries[k].getProperty (kitSettings[s]->key, {}), (juce::int64)kitSettings[s]->fallback,
                (juce::int64)kitSettings[s]->low, (juce::int64)kitSettings[s]->high);
    }

    engine.stopRequested = true;
    for (int k = 0; k < TessaroEngine::numPads; ++k)
    {
        engine.install (k, staged[(size_t)k]);
        engine.resetPadSettings (k);
        for (size_t s = 0; s < kitSettings.size(); ++s)
            kitSettings[s]->store (engine.pads[(size_t)k], values[(size_t)k][s]);
    }
    error = {};
    return true;
}
