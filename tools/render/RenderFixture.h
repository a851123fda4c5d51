#pragma once

// What the renderer's tests share: settings whose block positions are exact, and project files
// made from a fresh instance's document with an edit applied.
#include "PatternRender.h"
#include "RawState.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace renderfixture
{
// 375 frames at 48 kHz and 120 BPM are 1/64 of a beat, so every block's host position is exact.
inline patternrender::Settings exactSettings()
{
    patternrender::Settings settings;
    settings.blockSize = 375;
    return settings;
}

// The whole render in memory, for renders short enough to hold; empty with `error` filled on failure.
inline juce::AudioBuffer<float> render (const patternrender::Settings& settings, juce::String& error)
{
    juce::AudioBuffer<float> audio;
    int done = 0;
    const auto keep = [&] (const juce::AudioBuffer<float>& block)
    {
        if (done == 0)
            audio.setSize (2, (int)patternrender::totalFrames (settings));
        for (int c = 0; c < 2; ++c)
            audio.copyFrom (c, done, block, c, 0, block.getNumSamples());
        done += block.getNumSamples();
        return true;
    };
    if (!patternrender::render (settings, keep, error))
        return {};
    return audio;
}

// The whole of a WAV file, as floats; empty when it cannot be read.
inline juce::AudioBuffer<float> readWav (const juce::File& file)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    if (reader == nullptr)
        return {};
    juce::AudioBuffer<float> audio ((int)reader->numChannels, (int)reader->lengthInSamples);
    reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
    return audio;
}

// Whether two renders hold the same samples, bit for bit.
inline bool sameBits (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
        return false;
    for (int c = 0; c < a.getNumChannels(); ++c)
        if (std::memcmp (a.getReadPointer (c), b.getReadPointer (c),
                         sizeof (float) * (size_t)a.getNumSamples()) != 0)
            return false;
    return true;
}

// A project file holding a fresh instance's state document with `edit` applied to it.
template <typename Edit>
std::unique_ptr<juce::TemporaryFile> project (Edit&& edit)
{
    juce::String error;
    auto instance = pluginhost::load (pluginhost::builtBundle(), 48000.0, 375, error);
    if (instance == nullptr)
    {
        ADD_FAILURE() << error;
        return nullptr;
    }
    const auto state = rawstate::edited (*instance, std::forward<Edit> (edit));
    auto file = std::make_unique<juce::TemporaryFile> (".tsro");
    if (!file->getFile().replaceWithData (state.getData(), state.getSize()))
        ADD_FAILURE() << "unable to write " << file->getFile().getFullPathName();
    return file;
}

// Sets host parameter `id` (in its own range) in a state document.
inline void setParameter (juce::ValueTree& document, const juce::String& id, double value)
{
    for (auto param : document.getChildWithName ("PARAMETERS"))
        if (param.getProperty ("id").toString() == id)
            param.setProperty ("value", value, nullptr);
}

inline void setPatterns (juce::ValueTree& document, const std::array<int, 8>& words)
{
    for (int pad = 0; pad < 8; ++pad)
        rawstate::padNode (document, pad).setProperty ("pattern", words[(size_t)pad], nullptr);
}
} // namespace renderfixture
