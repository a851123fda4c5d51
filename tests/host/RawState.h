#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstring>

// The instrument's own state bytes (what a project file holds) in and out of a hosted instance.
// The hosting layer keeps VST3 state as a document of its own around the component's bytes.
namespace rawstate
{
// The block a JUCE-based host stores for a VST3 instance whose component state is `component`.
inline juce::MemoryBlock wrap (const juce::MemoryBlock& component)
{
    juce::XmlElement document ("VST3PluginState");
    document.createNewChildElement ("IComponent")->addTextElement (component.toBase64Encoding());
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (document, block);
    return block;
}

// The instrument's own bytes inside a host block, without the trailer its VST3 wrapper appends;
// empty when the block holds none.
inline juce::MemoryBlock unwrap (const juce::MemoryBlock& block)
{
    juce::MemoryBlock component;
    const auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int)block.getSize());
    if (xml == nullptr || xml->getChildByName ("IComponent") == nullptr ||
        !component.fromBase64Encoding (xml->getChildByName ("IComponent")->getAllSubText()))
        return {};

    const juce::String tag ("JUCEPrivateData");
    const auto size = component.getSize();
    const auto tagBytes = (size_t)tag.length();
    if (size >= tagBytes + 16 &&
        juce::String ((const char*)component.getData() + size - tagBytes, tagBytes) == tag)
    {
        // The trailer: an 8-byte zero, the private data, its size in 8 bytes, then the tag.
        juce::int64 privateBytes = 0;
        std::memcpy (&privateBytes, (const char*)component.getData() + size - tagBytes - 8, 8);
        if (privateBytes >= 0 && (size_t)privateBytes <= size - tagBytes - 16)
            component.setSize (size - tagBytes - 16 - (size_t)privateBytes);
    }
    return component;
}

inline void set (juce::AudioPluginInstance& instance, const juce::MemoryBlock& state)
{
    const auto block = wrap (state);
    instance.setStateInformation (block.getData(), (int)block.getSize());
}

inline juce::MemoryBlock get (juce::AudioPluginInstance& instance)
{
    juce::MemoryBlock block;
    instance.getStateInformation (block);
    return unwrap (block);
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

// The state document `bytes` with pad `index` carrying `file` as its sample file.
inline juce::MemoryBlock withPadFile (const juce::MemoryBlock& bytes, int index,
                                      const juce::MemoryBlock& file)
{
    auto document = juce::ValueTree::readFromData (bytes.getData(), bytes.getSize());
    padNode (document, index).setProperty ("audio", file.toBase64Encoding(), nullptr);
    juce::MemoryOutputStream stream;
    document.writeToStream (stream);
    return stream.getMemoryBlock();
}
} // namespace rawstate
