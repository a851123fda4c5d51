#pragma once

#include "PluginHost.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <optional>

// Bounces the current pattern of a Tessaro instance, loaded from the built VST3 bundle, to audio:
// the host plays from quarter note 0 with Sync DAW on, so the pattern starts at its first step.
namespace patternrender
{
struct Settings
{
    juce::File bundle = pluginhost::builtBundle();
    juce::File state;           // raw state bytes (a saved project); none: the fresh instance's demo
    double bars = 4.0;          // of four quarter notes
    double tempo = 120.0;       // beats per minute
    std::optional<float> swing; // percent, 50..75; none: the instance's own setting
    double sampleRate = 48000.0;
    int blockSize = 512;
};

struct Levels
{
    float peak = 0.0f, rms = 0.0f;
};

// The rendered stereo audio, or an empty buffer with `error` filled.
juce::AudioBuffer<float> render (const Settings& settings, juce::String& error);

// The instance render() plays, ready for its first block: the bundle loaded, the state file (if
// any) restored, Sync DAW on, the tempo and the swing set. nullptr with `error` filled on failure.
std::unique_ptr<juce::AudioPluginInstance> openInstance (const Settings& settings, juce::String& error);
// How many frames render() produces, the frames in a quarter note, and the host's position in
// quarter notes at one of them. Long renders pass 2^31 frames, so frames count in 64 bits.
juce::int64 totalFrames (const Settings& settings);
double framesPerBeat (const Settings& settings);
double hostBeat (const Settings& settings, juce::int64 frame);

Levels measure (const juce::AudioBuffer<float>& audio);

// 24-bit integer or (32) float samples.
bool writeWav (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate,
               int bitsPerSample = 24);
} // namespace patternrender
