#pragma once

// The host side of the state tests: a "TESSARO" document built from scratch with the host's own
// framework copy, the state block a JUCE-based host keeps for a VST3 instance (its XML with the
// component state in text form), and a fixed script of blocks, MIDI and transport to render.
#include "PluginHost.h"
#include "RawState.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace hoststate
{
// One pad of a document: its audio and whatever keys it should carry besides "index", "name" and
// "audio".
struct PadSpec
{
    juce::AudioBuffer<float> audio;
    double rate = 48000.0;
    juce::NamedValueSet settings;
};

inline juce::String wavText (const juce::AudioBuffer<float>& audio, double rate)
{
    juce::MemoryBlock file;
    {
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (new juce::MemoryOutputStream (file, false), rate,
                                 (unsigned int)audio.getNumChannels(), 24, {}, 0));
        writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
    }
    return file.toBase64Encoding();
}

// The document's bytes: "version" 1, the given host parameters (id, value) and the eight pads.
inline juce::MemoryBlock document (const std::vector<PadSpec>& pads,
                                   const std::vector<std::pair<const char*, double>>& parameters)
{
    juce::ValueTree root ("TESSARO");
    root.setProperty ("version", 1, nullptr);

    juce::ValueTree state ("PARAMETERS");
    for (const auto& [id, value] : parameters)
    {
        juce::ValueTree param ("PARAM");
        param.setProperty ("id", id, nullptr);
        param.setProperty ("value", value, nullptr);
        state.appendChild (param, nullptr);
    }
    root.appendChild (state, nullptr);

    for (size_t i = 0; i < pads.size(); ++i)
    {
        juce::ValueTree pad ("PAD");
        pad.setProperty ("index", (int)i, nullptr);
        for (const auto& setting : pads[i].settings)
            pad.setProperty (setting.name, setting.value, nullptr);
        pad.setProperty ("name", "pad " + juce::String (i), nullptr);
        pad.setProperty ("audio", wavText (pads[i].audio, pads[i].rate), nullptr);
        root.appendChild (pad, nullptr);
    }

    juce::MemoryBlock bytes;
    juce::MemoryOutputStream stream (bytes, false);
    root.writeToStream (stream);
    stream.flush();
    return bytes;
}

inline juce::MemoryBlock stateOf (juce::AudioPluginInstance& instance)
{
    juce::MemoryBlock block;
    instance.getStateInformation (block);
    return block;
}

// The pads (0..7) whose nodes in the document `bytes` carry `key`.
inline std::vector<int> padsCarrying (const juce::MemoryBlock& bytes, const char* key)
{
    auto document = juce::ValueTree::readFromData (bytes.getData(), bytes.getSize());
    std::vector<int> pads;
    for (int pad = 0; pad < 8; ++pad)
        if (rawstate::padNode (document, pad).hasProperty (key))
            pads.push_back (pad);
    return pads;
}

// Renders blocks `first` .. `first + blocks - 1` of `blockSize` frames with the host playing from
// the first beat at block 0, and MIDI from `midiAt` (called with the block's index and its buffer).
inline juce::AudioBuffer<float> render (juce::AudioPluginInstance& instance, int first, int blocks,
                                        int blockSize, double sampleRate,
                                        const std::function<void (int, juce::MidiBuffer&)>& midiAt)
{
    pluginhost::TestPlayHead head;
    head.isPlaying = true;
    head.bpm = 120.0;
    instance.setPlayHead (&head);

    // Every channel of every output the host turned on (the main output's first).
    const int channels = std::max (2, instance.getTotalNumOutputChannels());
    juce::AudioBuffer<float> output (channels, blocks * blockSize), block (channels, blockSize);
    for (int b = 0; b < blocks; ++b)
    {
        head.ppq = (double)((first + b) * blockSize) / sampleRate * head.bpm / 60.0;
        juce::MidiBuffer midi;
        midiAt (first + b, midi);
        block.clear();
        instance.processBlock (block, midi);
        for (int c = 0; c < channels; ++c)
            output.copyFrom (c, b * blockSize, block, c, 0, blockSize);
    }
    instance.setPlayHead (nullptr);
    return output;
}
} // namespace hoststate
