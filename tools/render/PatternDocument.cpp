#include "PatternDocument.h"
#include "RawState.h"

namespace patternrender
{
namespace
{
// A host parameter's value as the document stores it (in its own range), or `fallback`.
double parameter (const juce::ValueTree& document, const juce::String& id, double fallback)
{
    for (const auto& param : document.getChildWithName ("PARAMETERS"))
        if (param.getProperty ("id").toString() == id)
            return param.getProperty ("value", fallback);
    return fallback;
}
} // namespace

PatternDocument readDocument (juce::AudioPluginInstance& instance)
{
    PatternDocument result;
    const auto bytes = rawstate::get (instance);
    result.document = juce::ValueTree::readFromData (bytes.getData(), bytes.getSize());

    for (int pad = 0; pad < 8; ++pad)
    {
        const auto node = rawstate::padNode (result.document, pad);
        result.words[(size_t)pad] = (uint16_t)((int)node.getProperty ("pattern", 0) & 0xffff);
        result.names[(size_t)pad] = node.getProperty ("name").toString();
        result.mute[(size_t)pad] = node.getProperty ("mute", false);
        result.solo[(size_t)pad] = node.getProperty ("solo", false);
    }
    // The engine reads these parameters the same way: length truncated and limited, swing as a
    // fraction of the stored percentage.
    result.length = juce::jlimit (1, 16, (int)parameter (result.document, "length", 16.0));
    result.noteBase = (int)parameter (result.document, "noteBase", 36.0);
    result.midiChannel = (int)parameter (result.document, "midiChannel", 0.0);
    result.swing = parameter (result.document, "swing", 50.0) / 100.0;
    return result;
}

PatternDocument readDocument (const Settings& settings, juce::String& error)
{
    auto instance = openInstance (settings, error);
    if (instance == nullptr)
        return {};
    auto result = readDocument (*instance);
    if (!result.document.isValid())
        error = "The instrument gave no readable state.";
    return result;
}
} // namespace patternrender
