/*
 * Makes audio for the tests: a temporary folder that lives as long as its object, a repeating
 * sawtooth signal, buffers filled from any generator, hand-built WAV headers, and files written
 * through JUCE's format writers in blocks.
 */
#include "AudioFixtures.h"

#include <juce_core/juce_core.h>
#include <unistd.h>

namespace fixtures
{
// The folder name joins the process id with a random 64-bit hex number, so folders of concurrent
// test processes, or several in one process, are unlikely to collide.
TempFolder::TempFolder()
    : folder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                  .getChildFile ("tessaro-test-" + juce::String ((int)getpid()) + "-" +
                                 juce::String::toHexString (juce::Random::getSystemRandom().nextInt64())))
{
    folder.createDirectory();
}

TempFolder::~TempFolder()
{
    folder.deleteRecursively();
}

float ramp (int channel, int frame)
{
    // A sawtooth of period 200 frames from -100/128 to 99/128, full on channel 0 and inverted at
    // half size on every other channel; frame 250 gives 50/128 = 0.390625 on channel 0 and
    // -0.1953125 on channel 1.
    return (float)((frame % 200) - 100) / 128.0f * (channel == 0 ? 1.0f : -0.5f);
}

juce::AudioBuffer<float> makeBuffer (int channels, int frames, Generator generator)
{
    juce::AudioBuffer<float> buffer (channels, frames);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < frames; ++i)
            buffer.setSample (c, i, generator (c, i));
    return buffer;
}

juce::MemoryBlock wavHeader (int channels, int rate, int bits, juce::uint32 dataBytes)
{
    juce::MemoryOutputStream out;
    out.write ("RIFF", 4);
    // The RIFF size counts everything after this field: the 4-byte "WAVE", 24 bytes of format
    // chunk, 8 bytes of data chunk header and the declared data.
    out.writeInt ((int)(36 + dataBytes));
    out.write ("WAVEfmt ", 8);
    out.writeInt (16);
    out.writeShort (1);
    out.writeShort ((short)channels);
    out.writeInt (rate);
    // A huge rate's byte rate wraps round in 32 bits, as a crafted header may have it.
    out.writeInt ((int)((juce::uint32)rate * (juce::uint32)channels * (juce::uint32)bits / 8));
    out.writeShort ((short)(channels * bits / 8));
    out.writeShort ((short)bits);
    out.write ("data", 4);
    out.writeInt ((int)dataBytes);
    return out.getMemoryBlock();
}

namespace
{
std::unique_ptr<juce::AudioFormat> formatNamed (const juce::String& name)
{
    if (name == "WAV")
        return std::make_unique<juce::WavAudioFormat>();
    if (name == "AIFF")
        return std::make_unique<juce::AiffAudioFormat>();
    if (name == "FLAC")
        return std::make_unique<juce::FlacAudioFormat>();
    if (name == "Ogg")
        return std::make_unique<juce::OggVorbisAudioFormat>();
    return nullptr;
}
} // namespace

bool writeAudio (const juce::File& file, const juce::String& formatName, int channels, int frames,
                 double rate, int bits, Generator generator)
{
    auto format = formatNamed (formatName);
    if (format == nullptr)
        return false;

    // Removes any earlier file first, so the new stream writes into an empty file.
    file.deleteFile();
    auto stream = file.createOutputStream();
    if (stream == nullptr)
        return false;

    // Ogg takes a quality index, here 5; the other formats are given 0.
    const int quality = formatName == "Ogg" ? 5 : 0;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        format->createWriterFor (stream.get(), rate, (unsigned int)channels, bits, {}, quality));
    if (writer == nullptr)
        return false;
    // Until this point `stream` still owns the stream, so an early return on a failed writer frees
    // it.
    stream.release(); // the writer owns the stream now

    const int chunk = 65536;
    // Writes in blocks of 65536 frames, so a large file never needs one huge buffer; 100000 frames
    // go as 65536 then 34464, and the generator is offset by `done` so the signal runs on across
    // blocks.
    for (int done = 0; done < frames; done += chunk)
    {
        const int n = juce::jmin (chunk, frames - done);
        auto buffer = makeBuffer (channels, n, [&] (int c, int i) { return generator (c, done + i); });
        if (!writer->writeFromAudioSampleBuffer (buffer, 0, n))
            return false;
    }
    return true;
}
} // namespace fixtures
