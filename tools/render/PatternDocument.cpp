/*
 * Reads a hosted instance's raw state into a ValueTree and copies out pattern words, per-step
 * velocities, the chain, pad settings and playing parameters. Pattern 1's words come from the pad
 * nodes' "pattern" property, while patterns 2 to 16 and all velocities come from the "SEQUENCE"
 * child. The readDocument overloads build on each other: settings open an instance, the instance
 * yields the tree, and the directory variant also creates the directory. Every failure shows up as
 * an invalid `document`, so callers test only document.isValid(). patternIn and wordsPlayed answer
 * which pattern plays in a pass and which steps any played pattern uses.
 */
#include "PatternDocument.h"
#include "RawState.h"

#include "engine/StepTiming.h"

namespace patternrender
{
namespace
{
// A host parameter's value as the document stores it (in its own range), or `fallback`.
double parameter (const juce::ValueTree& document, const juce::String& id, double fallback)
{
    // The first child whose id matches wins; with no PARAMETERS child the loop runs zero times and
    // the fallback is returned.
    for (const auto& param : document.getChildWithName ("PARAMETERS"))
        if (param.getProperty ("id").toString() == id)
            return param.getProperty ("value", fallback);
    return fallback;
}

// The numbers of a text of numbers separated by spaces.
std::vector<int> numbersIn (const juce::var& text)
{
    std::vector<int> numbers;
    // A word that is not a number becomes 0 through getIntValue.
    for (const auto& word : juce::StringArray::fromTokens (text.toString(), " ", ""))
        numbers.push_back (word.getIntValue());
    return numbers;
}

int bankIndex (int number)
{
    // Turns a 1-based pattern number into an index 0..15, clamped: 0 gives 0, 5 gives 4, 17 gives
    // 15.
    return juce::jlimit (0, 15, number - 1);
}

// The bank beyond pattern 1's words, as the instance wrote it ("SEQUENCE").
void readSequence (const juce::ValueTree& sequence, PatternDocument& result)
{
    // A missing "selected" defaults to 1, which is index 0. A missing SEQUENCE child is an invalid
    // tree, so all defaults apply and the loop finds no patterns.
    result.selected = bankIndex (sequence.getProperty ("selected", 1));
    for (const int number : numbersIn (sequence.getProperty ("chain")))
        result.chain.push_back (bankIndex (number));
    result.chainOn = sequence.getProperty ("chainOn", false);
    for (const auto& pattern : sequence)
    {
        const int index = bankIndex (pattern.getProperty ("number", 1));
        for (int track = 0; track < 8; ++track)
        {
            const auto key = juce::String (track + 1);
            // Index 0 is pattern 1, whose words come from the pad nodes, so words are stored only
            // for later patterns: number 3 gives index 2 and is stored in laterWords[1].
            if (index > 0)
                result.laterWords[(size_t)index - 1][(size_t)track] =
                    (uint16_t)((int)pattern.getProperty ("track" + key, 0) & 0xffff);
            const auto velocities = numbersIn (pattern.getProperty ("velocity" + key));
            // Values past the sixteenth are ignored, and missing ones keep the constructor's 127.
            // Stored values are clamped, so 0 becomes 1 and 200 becomes 127.
            for (size_t step = 0; step < velocities.size() && step < 16; ++step)
                result.velocities[(size_t)index][(size_t)track][step] =
                    (uint8_t)juce::jlimit (1, 127, velocities[step]);
        }
    }
}
} // namespace

PatternDocument::PatternDocument()
{
    // Every step starts at full velocity until the state gives a lower one.
    for (auto& pattern : velocities)
        for (auto& track : pattern)
            track.fill (127);
}

const std::array<uint16_t, 8>& PatternDocument::wordsOf (int pattern) const
{
    // Index 0 or below gives pattern 1's words, 1..15 gives laterWords[index - 1], and anything
    // above 15 is treated as 15.
    return pattern <= 0 ? words : laterWords[(size_t)std::min (pattern, 15) - 1];
}

int PatternDocument::patternIn (double cycle) const
{
    if (!chainOn || chain.empty())
        return selected;
    return chain[(size_t)steptiming::chainEntry (cycle, (int)chain.size())];
}

std::array<uint16_t, 8> PatternDocument::wordsPlayed() const
{
    // The words are ORed, so a step appears if it is set in any played pattern.
    std::array<uint16_t, 8> played{};
    const auto add = [&] (int pattern)
    {
        for (size_t track = 0; track < played.size(); ++track)
            played[track] = (uint16_t)(played[track] | wordsOf (pattern)[track]);
    };
    if (chainOn && !chain.empty())
        for (const int pattern : chain)
            add (pattern);
    else
        add (selected);
    return played;
}

PatternDocument readDocument (juce::AudioPluginInstance& instance)
{
    PatternDocument result;
    const auto bytes = rawstate::get (instance);
    result.document = juce::ValueTree::readFromData (bytes.getData(), bytes.getSize());

    for (int pad = 0; pad < 8; ++pad)
    {
        const auto node = rawstate::padNode (result.document, pad);
        // Only the low 16 bits are kept, one per step.
        result.words[(size_t)pad] = (uint16_t)((int)node.getProperty ("pattern", 0) & 0xffff);
        result.names[(size_t)pad] = node.getProperty ("name").toString();
        result.mute[(size_t)pad] = node.getProperty ("mute", false);
        result.solo[(size_t)pad] = node.getProperty ("solo", false);
        // "output": 0 the main output (and left out), 1 the pad's own.
        result.ownOutput[(size_t)pad] = (int)node.getProperty ("output", 0) == 1;
    }
    // The engine reads these parameters the same way: length truncated and limited, swing as a
    // fraction of the stored percentage.
    result.length = juce::jlimit (1, 16, (int)parameter (result.document, "length", 16.0));
    result.noteBase = (int)parameter (result.document, "noteBase", 36.0);
    result.midiChannel = (int)parameter (result.document, "midiChannel", 0.0);
    // A stored 62 becomes 0.62.
    result.swing = parameter (result.document, "swing", 50.0) / 100.0;
    readSequence (result.document.getChildWithName ("SEQUENCE"), result);
    return result;
}

PatternDocument readDocument (const Settings& settings, juce::String& error)
{
    auto instance = openInstance (settings, error);
    // The default document's tree is invalid, which is what callers test.
    if (instance == nullptr)
        return {};
    auto result = readDocument (*instance);
    if (!result.document.isValid())
        error = "The instrument gave no readable state.";
    return result;
}

PatternDocument readDocument (const Settings& settings, const juce::File& directory, juce::String& error)
{
    auto result = readDocument (settings, error);
    // The directory is created only after a successful read, so a failed read leaves nothing on
    // disk.
    if (result.document.isValid() && !directory.createDirectory())
    {
        error = "Unable to create " + directory.getFullPathName();
        // Clearing the tree reports this failure the same way as an unreadable state.
        result.document = {};
    }
    return result;
}
} // namespace patternrender
