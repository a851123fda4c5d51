#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <functional>

// Small audio files made by the tests themselves with JUCE's writers, so no binaries are committed.
namespace fixtures
{
// A fresh, empty temporary folder, removed when the object goes.
struct TempFolder
{
    TempFolder();
    ~TempFolder();
    juce::File file (const juce::String& name) const
    {
        return folder.getChildFile (name);
    }
    juce::File folder;
};

// Fills frame `i` of channel `c`.
using Generator = std::function<float (int channel, int frame)>;

float ramp (int channel, int frame);

// Writes `frames` frames of `channels` channels at `rate` with the named format ("WAV", "AIFF",
// "FLAC", "Ogg"). Returns false when the writer could not be made.
bool writeAudio (const juce::File& file, const juce::String& formatName, int channels, int frames,
                 double rate, int bits = 16, Generator generator = ramp);

// A RIFF/WAVE header of PCM audio written by hand, so that it can lie: it declares `dataBytes`
// bytes of audio whatever follows it.
juce::MemoryBlock wavHeader (int channels, int rate, int bits, juce::uint32 dataBytes);

juce::AudioBuffer<float> makeBuffer (int channels, int frames, Generator generator = ramp);
} // namespace fixtures
