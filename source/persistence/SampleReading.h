#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

// Reading a whole sample from an opened audio file, for the state reader and the kit loader: the
// same limits as a file import, so whatever one path accepts the others accept too.
namespace sampleReading
{
enum class Outcome
{
    read,
    outOfLimits, // rate unusable, no frames, longer than 120 seconds or too many values
    failed,      // the decoder failed, or an uncompressed file claims more frames than it holds
};

// Reads every frame of `reader`, whose file is `fileBytes` long, into `audio`: one channel for a
// mono file, the first two otherwise.
Outcome readAll (juce::AudioFormatReader& reader, juce::int64 fileBytes, juce::AudioBuffer<float>& audio);
} // namespace sampleReading
