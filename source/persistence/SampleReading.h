#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

// The one way a sample file enters the instrument, whatever it comes from (an import or a drop, a
// kit, the host's state or a project): the file's header is checked before any reader sees it, and
// the same limits apply everywhere, so whatever one path accepts the others accept too.
namespace sampleReading
{
enum class Outcome
{
    read,
    unsupported,  // no reader opens it, or its header is refused: more channels than
                  // sampleLimits::maxFileChannels, a sample size its format does not define, a
                  // header the readers could not get through in bounded time and memory
    unusableRate, // a rate outside sampleLimits' span
    outOfLimits,  // no frames, longer than 120 seconds, too many values, or a file above 30 MiB
    failed,       // the decoder failed, or an uncompressed file claims more frames than it holds
};

struct Decoded
{
    juce::AudioBuffer<float> audio; // one channel for a mono file, the first two otherwise
    double rate = 0.0;
};

// Reads the file with the formats that handle its extension.
Outcome read (juce::AudioFormatManager& formats, const juce::File& file, Decoded& decoded);

// Reads a file held in memory (its bytes are not copied) with any format that opens it.
Outcome read (juce::AudioFormatManager& formats, const juce::MemoryBlock& file, Decoded& decoded);
} // namespace sampleReading
