#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>
#include <vector>

// A stereo WAV file of 24-bit integer or 32-bit float samples, written block by block straight
// from float channels. Its bytes are those the framework's WAV writer (juce::WavAudioFormat) makes
// of the same samples: the header is the framework's own, made once for no frames and given its
// sizes at the end, and the samples are converted with the framework's arithmetic. Unlike the
// framework's writer it keeps one buffer for the file's bytes instead of clearing new scratch
// buffers and converting each sample twice for every block.
namespace patternrender
{
// The bytes of audio a plain RIFF WAV file holds: its sizes are 32-bit, and the header's own bytes
// count in the outer one. Past 4 GiB the framework's writer turns the file into RF64, which many
// programs that read WAV files do not open.
constexpr juce::int64 mostWavBytes = 0xffffffffLL - 1024;

class WavWriter
{
public:
    // A new file at `file` (an earlier one there is replaced), or nullptr when it cannot be made.
    static std::unique_ptr<WavWriter> create (const juce::File& file, double sampleRate, int bitsPerSample);

    ~WavWriter(); // finishes the file

    // Appends `frames` frames of the two channels. False once a write fails, or when the file would
    // grow past the 4 GiB a plain WAV file holds (the framework's writer would turn it into RF64);
    // the file then keeps what came before.
    bool write (const float* left, const float* right, int frames);
    bool write (const juce::AudioBuffer<float>& block); // its first two channels

    // Completes the header; false when the file could not be written whole. Nothing is written
    // after it.
    bool finish();

private:
    WavWriter (std::unique_ptr<juce::FileOutputStream> stream, juce::MemoryBlock header, int bitsPerSample);

    std::unique_ptr<juce::FileOutputStream> stream;
    juce::MemoryBlock header; // the framework's header for no frames
    int bytesPerSample;
    std::vector<unsigned char> bytes; // one block's samples, interleaved
    juce::int64 dataBytes = 0;
    bool failed = false, finished = false;
};
} // namespace patternrender
