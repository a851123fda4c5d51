/*
 * Loads the built VST3 bundle through JUCE's VST3 format and gets it ready for block processing.
 * describe() scans the bundle for its plug-in descriptions, and load() builds an instance from the
 * first of them, turns output buses on or off, then prepares it at the given rate and block size.
 * TestPlayHead answers the plug-in's position queries from fields the caller sets before each
 * block. parameterNamed() looks up a host parameter by its display name.
 */
#include "PluginHost.h"

namespace pluginhost
{
juce::File builtBundle()
{
    // TESSARO_VST3_BUNDLE is a path string the build has to supply as a preprocessor definition.
    return juce::File (TESSARO_VST3_BUNDLE);
}

juce::OwnedArray<juce::PluginDescription> describe (const juce::File& bundle)
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> descriptions;
    format.findAllTypesForFile (descriptions, bundle.getFullPathName());
    return descriptions;
}

std::unique_ptr<juce::AudioPluginInstance> load (const juce::File& bundle, double sampleRate, int blockSize,
                                                 juce::String& error, Outputs outputs)
{
    auto descriptions = describe (bundle);
    if (descriptions.isEmpty())
    {
        error = "No plug-in found in " + bundle.getFullPathName();
        return nullptr;
    }

    juce::VST3PluginFormat format;
    // Only the first description is used, even when the bundle registers several.
    auto instance = format.createInstanceFromDescription (*descriptions[0], sampleRate, blockSize, error);
    if (instance == nullptr)
        return nullptr;

    // The bus layout is settled before prepareToPlay, so the instance is prepared with the outputs
    // it will render; Outputs::main keeps bus 0 on and turns off every other output bus.
    if (outputs == Outputs::all)
        instance->enableAllBuses();
    else
        for (int b = 0; b < instance->getBusCount (false); ++b)
            instance->getBus (false, b)->enable (b == 0);
    instance->setRateAndBufferSizeDetails (sampleRate, blockSize);
    instance->prepareToPlay (sampleRate, blockSize);
    return instance;
}

juce::Optional<juce::AudioPlayHead::PositionInfo> TestPlayHead::getPosition() const
{
    // With `available` false the plug-in gets no position at all; when `ppq` is unset it gets only
    // tempo and play state.
    if (!available)
        return {};

    PositionInfo info;
    info.setBpm (bpm);
    info.setIsPlaying (isPlaying);
    if (ppq.has_value())
        info.setPpqPosition (*ppq);
    return info;
}

juce::AudioProcessorParameter* parameterNamed (juce::AudioPluginInstance& instance, const juce::String& name)
{
    // The first parameter whose name, cut to 200 characters, matches exactly wins.
    for (auto* p : instance.getParameters())
        if (p->getName (200) == name)
            return p;
    return nullptr;
}
} // namespace pluginhost
