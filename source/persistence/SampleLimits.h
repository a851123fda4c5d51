#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <array>
#include <cmath>

// Limits of the sample files the instrument accepts, and the messages that say a file broke one.
namespace sampleLimits
{
inline constexpr double maxSeconds = 120.0;
inline constexpr juce::int64 maxFileBytes = 31457280; // 30 MiB
inline constexpr int maxChannels = 2;

// A sample file may carry at most this many channels (of which the first maxChannels are kept);
// real files stay far below it. It also keeps one frame of uncompressed audio far smaller than the
// block the framework's readers step through, which they cannot advance past otherwise.
inline constexpr int maxFileChannels = 64;

// Sample sizes in bits that uncompressed (WAV and AIFF) files may use: those their readers decode.
// Floating-point samples must be 32 bits.
inline constexpr std::array<int, 4> uncompressedSampleBits{ 8, 16, 24, 32 };
inline constexpr int floatSampleBits = 32;

// A sample's source version holds at most this many values (frames times kept channels): 120
// seconds of stereo at 192 kHz. The instrument saves every sample it holds into the host's state,
// which the host passes back as a 32-bit byte count; this bound keeps eight of the largest samples
// inside it, so whatever the instrument accepts it can also save and restore.
inline constexpr juce::int64 maxSampleValues = 46080000;

// Rates outside this span are header damage, not audio: they would make the 120-second limit
// meaningless (and the buffer unbounded) or divide by zero.
inline constexpr double minSourceRate = 1000.0;
inline constexpr double maxSourceRate = 384000.0;

inline const char* const unsupportedMessage = "Unsupported format. Use WAV or AIFF.";
inline const char* const tooLargeMessage = "Maximum: 120 seconds and 30 MB per sample.";
inline const char* const unreadableMessage = "Unable to read the file.";

inline bool isUsableRate (double rate)
{
    return std::isfinite (rate) && rate >= minSourceRate && rate <= maxSourceRate;
}

// True when a sample of `frames` frames at `rate` Hz with `channels` channels in its file (at
// most two are kept) is neither empty nor longer than 120 seconds nor above maxSampleValues.
inline bool isAcceptableLength (juce::int64 frames, double rate, int channels)
{
    const auto kept = (juce::int64)juce::jlimit (1, maxChannels, channels);
    return frames >= 1 && (double)frames <= rate * maxSeconds && frames <= maxSampleValues / kept;
}

inline bool isUncompressedSampleSize (int bits, bool floatingPoint)
{
    if (floatingPoint)
        return bits == floatSampleBits;
    return std::find (uncompressedSampleBits.begin(), uncompressedSampleBits.end(), bits) !=
           uncompressedSampleBits.end();
}

// True when an uncompressed (WAV or AIFF) reader declares more frames than the file's bytes hold.
inline bool claimsMoreThanItHolds (const juce::AudioFormatReader& reader, juce::int64 fileBytes)
{
    const auto format = reader.getFormatName();
    if (format != "WAV file" && format != "AIFF file")
        return false;

    const auto bytesPerFrame =
        (juce::int64)reader.numChannels * (juce::int64) ((reader.bitsPerSample + 7) / 8);
    return bytesPerFrame > 0 && reader.lengthInSamples > fileBytes / bytesPerFrame;
}
} // namespace sampleLimits
