#include "WavWriter.h"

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

inline void put24 (unsigned char* out, int32_t value)
{
    out[0] = (unsigned char)value;
    out[1] = (unsigned char)(value >> 8);
    out[2] = (unsigned char)(value >> 16);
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
    if (bytes.size() < size)
        bytes.resize (size);

    auto* out = bytes.data();
    if (bytesPerSample == 3)
    {
        for (int i = 0; i < frames; ++i, out += 6)
        {
            put24 (out, frameworkInt32 (left[i]) >> 8);
            put24 (out + 3, frameworkInt32 (right[i]) >> 8);
        }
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
