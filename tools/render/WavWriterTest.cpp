// The renderer's WAV writer makes the bytes the framework's WAV writer makes of the same samples,
// header and awkward values included, however the samples come in blocks.
#include "WavWriter.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <random>

namespace
{
using Channels = std::pair<std::vector<float>, std::vector<float>>;

// The file written the way the renderer wrote it before: juce::WavAudioFormat's writer, fed blocks
// of `blockSize` frames (the last one shorter).
juce::MemoryBlock writtenByTheFramework (const Channels& audio, int bits, double rate, int blockSize)
{
    juce::TemporaryFile file (".wav");
    auto stream = file.getFile().createOutputStream();
    std::unique_ptr<juce::AudioFormatWriter> writer (
        juce::WavAudioFormat().createWriterFor (stream.get(), rate, 2, (unsigned int)bits, {}, 0));
    if (writer == nullptr)
        return {};
    stream.release();
    const auto frames = (int)audio.first.size();
    for (int done = 0; done < frames; done += blockSize)
    {
        float* channels[] = { const_cast<float*> (audio.first.data()) + done,
                              const_cast<float*> (audio.second.data()) + done };
        const juce::AudioBuffer<float> block (channels, 2, std::min (blockSize, frames - done));
        EXPECT_TRUE (writer->writeFromAudioSampleBuffer (block, 0, block.getNumSamples()));
    }
    writer.reset();
    juce::MemoryBlock bytes;
    file.getFile().loadFileAsData (bytes);
    return bytes;
}

juce::MemoryBlock writtenByTheRenderer (const Channels& audio, int bits, double rate, int blockSize)
{
    juce::TemporaryFile file (".wav");
    auto writer = patternrender::WavWriter::create (file.getFile(), rate, bits);
    if (writer == nullptr)
        return {};
    const auto frames = (int)audio.first.size();
    for (int done = 0; done < frames; done += blockSize)
        EXPECT_TRUE (writer->write (audio.first.data() + done, audio.second.data() + done,
                                    std::min (blockSize, frames - done)));
    EXPECT_TRUE (writer->finish());
    writer.reset();
    juce::MemoryBlock bytes;
    file.getFile().loadFileAsData (bytes);
    return bytes;
}

float fromBits (uint32_t bits)
{
    return std::bit_cast<float> (bits);
}

// Values at and past full scale, at and between 24-bit steps, below the smallest step, signed
// zeros, infinities and NaNs with and without payloads (the framework's 24-bit conversion keeps
// part of a NaN's payload).
std::vector<float> awkwardValues()
{
    constexpr float step = 1.0f / 8388608.0f; // one step of 24 bits
    const float inf = std::numeric_limits<float>::infinity();
    return { 0.0f,
             -0.0f,
             1.0f,
             -1.0f,
             std::nextafter (1.0f, 0.0f),
             std::nextafter (-1.0f, 0.0f),
             std::nextafter (1.0f, 2.0f),
             std::nextafter (-1.0f, -2.0f),
             2.0f,
             -2.0f,
             1.0e30f,
             -1.0e30f,
             inf,
             -inf,
             0.5f,
             -0.5f,
             step,
             -step,
             0.5f * step,
             -0.5f * step,
             1.5f * step,
             -1.5f * step,
             0.9999f * step,
             -1.0001f * step,
             1.0e-10f,
             -1.0e-10f,
             std::numeric_limits<float>::min(),
             std::numeric_limits<float>::denorm_min(),
             -std::numeric_limits<float>::denorm_min(),
             0.1f,
             -0.7071068f,
             std::numeric_limits<float>::quiet_NaN(),
             -std::numeric_limits<float>::quiet_NaN(),
             fromBits (0x7fc00001),
             fromBits (0x7fc00007),
             fromBits (0xffc00005),
             fromBits (0x7fffffff),
             fromBits (0x7f800001), // signalling
             fromBits (0xffbfffff) };
}

// Every awkward value in both channels, then each against every other, then a second of noise a
// little past full scale.
Channels testAudio()
{
    const auto values = awkwardValues();
    Channels audio;
    for (const float value : values)
    {
        audio.first.push_back (value);
        audio.second.push_back (value);
    }
    for (const float left : values)
        for (const float right : values)
        {
            audio.first.push_back (left);
            audio.second.push_back (right);
        }
    std::mt19937 random (7);
    std::uniform_real_distribution<float> noise (-1.2f, 1.2f);
    for (int i = 0; i < 48000; ++i)
    {
        audio.first.push_back (noise (random));
        audio.second.push_back (noise (random));
    }
    return audio;
}

struct FileCase
{
    int bits;
    double rate;
    int blockSize;
};

void PrintTo (const FileCase& c, std::ostream* os)
{
    *os << c.bits << " bits, " << c.rate << " Hz, blocks of " << c.blockSize;
}

class WavWriterBytes : public testing::TestWithParam<FileCase>
{
};

TEST_P (WavWriterBytes, AreTheFrameworkWritersBytes)
{
    const auto audio = testAudio();
    const auto [bits, rate, blockSize] = GetParam();
    const auto expected = writtenByTheFramework (audio, bits, rate, blockSize);
    const auto actual = writtenByTheRenderer (audio, bits, rate, blockSize);
    ASSERT_GT (expected.getSize(), audio.first.size() * 2 * (size_t)bits / 8);
    ASSERT_EQ (actual.getSize(), expected.getSize());
    for (size_t i = 0; i < expected.getSize(); ++i)
        ASSERT_EQ ((int)(unsigned char)actual[i], (int)(unsigned char)expected[i]) << "byte " << i;
}

// Blocks of one frame, of the renderer's sizes, and longer than the framework's writer converts at
// once (2048 stereo frames).
INSTANTIATE_TEST_SUITE_P (Files, WavWriterBytes,
                          testing::Values (FileCase{ 24, 48000.0, 512 }, FileCase{ 32, 48000.0, 512 },
                                           FileCase{ 24, 44100.0, 1 }, FileCase{ 32, 44100.0, 1 },
                                           FileCase{ 24, 96000.0, 375 }, FileCase{ 32, 8000.0, 5000 },
                                           FileCase{ 24, 384000.0, 5000 }),
                          [] (const auto& p) { return "Case" + std::to_string (p.index); });

// A file given no frames is the framework's empty file.
TEST (WavWriter, WritesTheFrameworksEmptyFile)
{
    for (const int bits : { 24, 32 })
    {
        const Channels none;
        EXPECT_EQ (writtenByTheRenderer (none, bits, 48000.0, 512),
                   writtenByTheFramework (none, bits, 48000.0, 512))
            << bits;
    }
}
} // namespace
