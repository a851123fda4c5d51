#include "WavWriter.h"
#include "engine/Lanes.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>

namespace patternrender
{
namespace
{
// The framework's conversion of a float sample to a 32-bit integer (AudioFormatWriter's
// convertFloatsToInts), of which its 24-bit writer keeps the top 24 bits: the same arithmetic, so
// the same integer for every float, a NaN included.
inline int32_t frameworkInt32 (float value)
{
    const double sample = value;
    if (sample <= -1.0)
        return std::numeric_limits<int>::min();
    if (sample >= 1.0)
        return std::numeric_limits<int>::max();
    return juce::roundToInt (std::numeric_limits<int>::max() * sample);
}

// The same values' top 24 bits for four samples at a time, none of them a NaN (the limits would
// drop it). The sample is limited to -1..1 first: the nearest integer to it times 2^31 - 1 is then
// the framework's but at -1 and below, where the framework takes -2^31 and this -2^31 + 1, whose
// top 24 bits are the same.
inline lanes::Ints frameworkTop24 (lanes::Floats samples)
{
    const auto limited = lanes::min (lanes::max (samples, lanes::Floats (-1.0f)), lanes::Floats (1.0f));
    const lanes::Doubles scale ((double)std::numeric_limits<int>::max());
    return lanes::joinFirstTwo (lanes::nearest (lanes::lowToDoubles (limited) * scale),
                                lanes::nearest (lanes::highToDoubles (limited) * scale)) >>
           8;
}

inline bool anyNaN (lanes::Floats samples)
{
    return !lanes::allSet (lanes::equal (samples, samples));
}

inline void put24 (unsigned char* out, int32_t value)
{
    out[0] = (unsigned char)value;
    out[1] = (unsigned char)(value >> 8);
    out[2] = (unsigned char)(value >> 16);
}

// One frame of two 24-bit values at out[0..5]. Where the processor is little-endian this stores 8
// bytes at once, so out[6..7] must exist too: the next frame's, or spare bytes after the last.
inline void putFrame24 (unsigned char* out, int32_t left, int32_t right)
{
    if constexpr (std::endian::native == std::endian::little)
    {
        const uint64_t frame = ((uint64_t)left & 0xffffff) | (((uint64_t)right & 0xffffff) << 24);
        std::memcpy (out, &frame, sizeof (frame));
    }
    else
    {
        put24 (out, left);
        put24 (out + 3, right);
    }
}

inline void put32 (unsigned char* out, uint32_t value)
{
    out[0] = (unsigned char)value;
    out[1] = (unsigned char)(value >> 8);
    out[2] = (unsigned char)(value >> 16);
    out[3] = (unsigned char)(value >> 24);
}

uint32_t get32 (const void* in)
{
    const auto* bytes = static_cast<const unsigned char*> (in);
    return (uint32_t)bytes[0] | ((uint32_t)bytes[1] << 8) | ((uint32_t)bytes[2] << 16) |
           ((uint32_t)bytes[3] << 24);
}

// The header the framework's writer makes for a stereo file of no frames; empty when it makes none.
juce::MemoryBlock frameworkHeader (double sampleRate, int bitsPerSample)
{
    juce::MemoryBlock header;
    auto stream = std::make_unique<juce::MemoryOutputStream> (header, false);
    std::unique_ptr<juce::AudioFormatWriter> writer (juce::WavAudioFormat().createWriterFor (
        stream.get(), sampleRate, 2, (unsigned int)bitsPerSample, {}, 0));
    if (writer == nullptr)
        return {};
    stream.release(); // the writer owns it now
    writer.reset();   // writes the header again, as when a file ends, and trims the block to it
    return header;
}
} // namespace

std::unique_ptr<WavWriter> WavWriter::create (const juce::File& file, double sampleRate, int bitsPerSample)
{
    if (bitsPerSample != 24 && bitsPerSample != 32)
        return nullptr;
    auto header = frameworkHeader (sampleRate, bitsPerSample);
    // The header ends in the data chunk's size, and the outer size comes after "RIFF".
    if (header.getSize() < 12)
        return nullptr;
    file.deleteFile();
    auto stream = file.createOutputStream();
    if (stream == nullptr || !stream->write (header.getData(), header.getSize()))
        return nullptr;
    return std::unique_ptr<WavWriter> (new WavWriter (std::move (stream), std::move (header), bitsPerSample));
}

WavWriter::WavWriter (std::unique_ptr<juce::FileOutputStream> out, juce::MemoryBlock frameworkHeaderBytes,
                      int bitsPerSample)
    : stream (std::move (out)), header (std::move (frameworkHeaderBytes)), bytesPerSample (bitsPerSample / 8)
{
}

WavWriter::~WavWriter()
{
    finish();
}

bool WavWriter::write (const juce::AudioBuffer<float>& block)
{
    return write (block.getReadPointer (0), block.getReadPointer (1), block.getNumSamples());
}

bool WavWriter::write (const float* left, const float* right, int frames)
{
    if (failed || finished)
        return false;
    const auto size = (size_t)frames * 2 * (size_t)bytesPerSample;
    if (dataBytes + (juce::int64)size > mostWavBytes)
    {
        failed = true;
        return false;
    }
    if (bytes.size() < size + 2) // two spare bytes for putFrame24
        bytes.resize (size + 2);

    auto* out = bytes.data();
    if (bytesPerSample == 3)
    {
        // Four frames at a time in lanes, those with a NaN and the last few one by one.
        int i = 0;
        alignas (16) int32_t lefts[4], rights[4];
        for (; i + 4 <= frames; i += 4, out += 24)
        {
            const auto l = lanes::Floats::loadUnaligned (left + i),
                       r = lanes::Floats::loadUnaligned (right + i);
            if (anyNaN (l) || anyNaN (r))
                for (int k = 0; k < 4; ++k)
                {
                    lefts[k] = frameworkInt32 (left[i + k]) >> 8;
                    rights[k] = frameworkInt32 (right[i + k]) >> 8;
                }
            else
            {
                frameworkTop24 (l).store (lefts);
                frameworkTop24 (r).store (rights);
            }
            for (int k = 0; k < 4; ++k)
                putFrame24 (out + 6 * k, lefts[k], rights[k]);
        }
        for (; i < frames; ++i, out += 6)
            putFrame24 (out, frameworkInt32 (left[i]) >> 8, frameworkInt32 (right[i]) >> 8);
    }
    else
    {
        // The framework's float files hold each float's bits as they are.
        for (int i = 0; i < frames; ++i, out += 8)
        {
            put32 (out, std::bit_cast<uint32_t> (left[i]));
            put32 (out + 4, std::bit_cast<uint32_t> (right[i]));
        }
    }

    if (!stream->write (bytes.data(), size))
    {
        failed = true;
        return false;
    }
    dataBytes += (juce::int64)size;
    return true;
}

bool WavWriter::finish()
{
    if (finished)
        return !failed;
    finished = true;

    // A stereo frame of 24 or 32-bit samples is an even number of bytes, so no pad byte follows the
    // data and the outer size grows by the data's size exactly.
    auto* bytesOfHeader = static_cast<unsigned char*> (header.getData());
    const auto dataSize = (uint32_t)dataBytes;
    put32 (bytesOfHeader + 4, get32 (bytesOfHeader + 4) + dataSize);
    put32 (bytesOfHeader + header.getSize() - 4, dataSize);

    if (!stream->setPosition (0) || !stream->write (header.getData(), header.getSize()))
        failed = true;
    stream->flush();
    if (stream->getStatus().failed())
        failed = true;
    stream.reset();
    return !failed;
}
} // namespace patternrender
