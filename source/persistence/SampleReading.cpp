// Reading a sample file, on disk or in memory, through the header guard and the framework's readers,
// with every limit a sample has checked before its audio is decoded.
#include "SampleReading.h"

#include "SampleHeaders.h"
#include "SampleLimits.h"

#include <functional>
#include <limits>

namespace
{
using sampleReading::Outcome;

// The reader of the first format that opens the file, each given a fresh stream through the
// header guard, in the order the manager itself tries them. `handles` picks the formats to try.
// `tooLong` tells whether a format refused the file for decoding to more than a sample holds.
std::unique_ptr<juce::AudioFormatReader>
open (juce::AudioFormatManager& formats, const std::function<std::unique_ptr<juce::InputStream>()>& stream,
      const std::function<bool (juce::AudioFormat&)>& handles, bool& tooLong)
{
    tooLong = false;
    for (auto* format : formats)
    {
        if (!handles (*format))
            continue;
        auto guarded = sampleHeaders::guard (*format, stream());
        tooLong = tooLong || guarded.tooLong;
        if (guarded.stream != nullptr)
            if (auto* reader = format->createReaderFor (guarded.stream.release(), true))
                return std::unique_ptr<juce::AudioFormatReader> (reader);
    }
    return {};
}

// Frame sizes the readers decode: any number of bits they report for compressed formats, only
// whole bytes of 8 to 32 bits (floating point only 32) for uncompressed ones.
bool isDecodableSampleSize (const juce::AudioFormatReader& reader)
{
    const auto format = reader.getFormatName();
    if (format == "WAV file" || format == "AIFF file")
        return sampleLimits::isUncompressedSampleSize ((int)reader.bitsPerSample,
                                                       reader.usesFloatingPointData);
    return reader.bitsPerSample >= 1 && reader.bitsPerSample <= 32;
}

Outcome readAll (juce::AudioFormatReader* reader, bool tooLong, juce::int64 fileBytes,
                 juce::int64 maxFileBytes, sampleReading::Decoded& decoded)
{
    if (reader == nullptr && tooLong)
        return Outcome::outOfLimits;
    if (reader == nullptr || reader->numChannels < 1 ||
        reader->numChannels > (unsigned)sampleLimits::maxFileChannels || !isDecodableSampleSize (*reader))
        return Outcome::unsupported;

    const auto frames = reader->lengthInSamples;
    const auto channels = (int)reader->numChannels;
    if (!sampleLimits::isUsableRate (reader->sampleRate))
        return Outcome::unusableRate;
    if (!sampleLimits::isAcceptableLength (frames, reader->sampleRate, channels) || fileBytes > maxFileBytes)
        return Outcome::outOfLimits;

    if (sampleLimits::claimsMoreThanItHolds (*reader, fileBytes))
        return Outcome::failed;

    // A FLAC reader takes up every stream header it meets while decoding, so a stream that carries
    // a second, different one changes its reader's format in the middle of the read. What was read
    // then no longer matches what was checked.
    const auto rate = reader->sampleRate;
    const int kept = juce::jmin (channels, sampleLimits::maxChannels);
    decoded.audio.setSize (kept, (int)frames);
    if (!reader->read (&decoded.audio, 0, (int)frames, 0, true, kept > 1) || reader->sampleRate != rate ||
        reader->numChannels != (unsigned)channels || reader->lengthInSamples != frames)
        return Outcome::failed;
    decoded.rate = rate;
    return Outcome::read;
}
} // namespace

namespace sampleReading
{
Outcome read (juce::AudioFormatManager& formats, const juce::File& file, Decoded& decoded)
{
    bool tooLong = false;
    const auto reader = open (
        formats,
        [&file]() -> std::unique_ptr<juce::InputStream>
        {
            // Header walks step through a file a few bytes at a time.
            constexpr int bufferBytes = 65536;
            if (auto in = file.createInputStream())
                return std::make_unique<juce::BufferedInputStream> (in.release(), bufferBytes, true);
            return {};
        },
        [&file] (juce::AudioFormat& format) { return format.canHandleFile (file); }, tooLong);
    return readAll (reader.get(), tooLong, file.getSize(), sampleLimits::maxFileBytes, decoded);
}

Outcome read (juce::AudioFormatManager& formats, const juce::MemoryBlock& file, Decoded& decoded)
{
    bool tooLong = false;
    const auto reader = open (
        formats, [&file] { return std::make_unique<juce::MemoryInputStream> (file, false); },
        [] (juce::AudioFormat&) { return true; }, tooLong);
    return readAll (reader.get(), tooLong, (juce::int64)file.getSize(),
                    std::numeric_limits<juce::int64>::max(), decoded);
}
} // namespace sampleReading
