#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

// What the framework's audio readers are handed of an untrusted sample file. Their header parsers
// trust the file: a WAV or AIFF header can make them allocate gigabytes for a metadata chunk, walk
// a chunk list for ever, parse XML until the stack runs out, or step through samples in frames
// larger than their read block, which never advances; a FLAC stream that does not state its
// length makes them decode all of it, however far it expands, just to count its frames; an Ogg
// Vorbis setup header can make the decoder sort millions of codebook entries on the stack and
// reserve gigabytes for them, and a chained Ogg file can make it open thousands of streams.
namespace sampleHeaders
{
struct Guarded
{
    std::unique_ptr<juce::InputStream> stream; // empty when the header is refused
    bool tooLong = false;                      // refused for decoding to more than a sample holds
};

// The stream that a reader of `format` may be given for the file in `source` (positioned at its
// start): `source` itself, or for WAV and AIFF a view of it whose metadata chunks are renamed so
// that the reader skips them (the instrument reads none of them). Refused: a WAV or AIFF sample
// format with more channels than sampleLimits::maxFileChannels, a sample size other than those the
// readers decode, a block alignment that disagrees with them, or a format chunk too short for its
// fields; a FLAC stream without a stated length that decodes to more frames than a sample may
// hold (tooLong) or stops making progress; an Ogg Vorbis stream, alone or inside RIFF, whose
// headers ask more of the decoder than oggVorbisHeaders allows. A format not named here is refused.
Guarded guard (const juce::AudioFormat& format, std::unique_ptr<juce::InputStream> source);
} // namespace sampleHeaders
