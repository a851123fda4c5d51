#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// The instrument's own state bytes (what a project file holds) in and out of a hosted instance.
// The hosting layer keeps VST3 state as a document of its own around the component's bytes.
namespace rawstate
{
inline void set (juce::AudioPluginInstance& instance, const juce::MemoryBlock& state)
{
    juce::XmlElement document ("VST3PluginState");
    document.createNewChildElement ("IComponent")->addTextElement (state.toBase64Encoding());
    juce::MemoryBlock wrapped;
    juce::AudioProcessor::copyXmlToBinary (document, wrapped);
    instance.setStateInformation (wrapped.getData(), (int)wrapped.getSize());
}

// The component's bytes as the instrument wrote them (the plug-in wrapper may append its own
// trailer, which the instrument's reader ignores); empty when the instance gives none.
inline juce::MemoryBlock get (juce::AudioPluginInstance& instance)
{
    juce::MemoryBlock wrapped, state;
    instance.getStateInformation (wrapped);
    if (const auto document =
            juce::AudioProcessor::getXmlFromBinary (wrapped.getData(), (int)wrapped.getSize()))
        if (const auto* component = document->getChildByName ("IComponent"))
            state.fromBase64Encoding (component->getAllSubText());
    return state;
}

// The instance's state document with `edit` applied to it, as bytes to restore.
template <typename Edit>
juce::MemoryBlock edited (juce::AudioPluginInstance& instance, Edit&& edit)
{
    const auto bytes = get (instance);
    auto document = juce::ValueTree::readFromData (bytes.getData(), bytes.getSize());
    edit (document);
    juce::MemoryOutputStream stream;
    document.writeToStream (stream);
    return stream.getMemoryBlock();
}

// The PAD node of pad `index` in a state document.
inline juce::ValueTree padNode (juce::ValueTree& document, int index)
{
    for (auto child : document)
        if (child.hasType ("PAD") && (int)child.getProperty ("index") == index)
            return child;
    return {};
}
} // namespace rawstate
