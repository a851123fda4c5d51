#pragma once

#include "LevelMeter.h"
#include "PluginHost.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <functional>
#include <optional>
#include <vector>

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
    // The pattern that plays (1..16), its chain switched off; none: the instance's own choice.
    std::optional<int> pattern;
    // A chain of pattern numbers (1..16, at most 64) that plays, switched on; none: the instance's.
    std::optional<std::vector<int>> chain;
    double sampleRate = 48000.0;
    int blockSize = 512;
    // Every output of the instance on, each pad's own beside the main one, as a host that offers
    // them all has it: a pad set to sound on its own output sounds there alone. Off, the main
    // output alone, on which every pad sounds.
    bool padOutputs = false;
};

// Receives each rendered block as it is made: the main output's two channels, then (with
// padOutputs) two for each pad's own output in pad order; false stops the render.
using BlockSink = std::function<bool (const juce::AudioBuffer<float>& block)>;
// Told the frames done and the frames in all after each block.
using Progress = std::function<void (juce::int64 done, juce::int64 total)>;

// Renders block by block, handing each block (settings.blockSize frames, the last one shorter) to
// `sink` and keeping none: memory does not grow with the length. False with `error` filled when the
// instance cannot be made (the sink has then seen nothing) or the sink stops the render.
bool render (const Settings& settings, const BlockSink& sink, juce::String& error,
             const Progress& progress = {});

// Renders straight into a WAV file of 24-bit integer or (32) float samples, created once the
// instance is ready and removed again when the render fails; `levels` receives the peak and RMS.
bool renderWav (const Settings& settings, const juce::File& file, int bitsPerSample, Levels& levels,
                juce::String& error, const Progress& progress = {});

// Why render() cannot play `settings`, or empty: bars, tempo and block size must be positive, the
// sample rate one a WAV file is written at (whole hertz, 8 to 384 kHz), the pattern and the chain's
// entries in 1..16 and the chain 1 to 64 entries long.
juce::String settingsProblem (const Settings& settings);

// Why a WAV file of `bitsPerSample` cannot hold the render, or empty: its sizes are 32-bit, so it
// holds at most 4 GiB. `file` names the file in the message.
juce::String wavSizeProblem (const Settings& settings, int bitsPerSample, const juce::String& file);

// The instance render() plays, ready for its first block: the bundle loaded, the state file (if
// any) restored, the pattern or chain chosen, Sync DAW on, the tempo and the swing set. nullptr with `error`
// filled on failure.
std::unique_ptr<juce::AudioPluginInstance> openInstance (const Settings& settings, juce::String& error);
// How many frames render() produces, the frames in a quarter note, and the host's position in
// quarter notes at one of them. Long renders pass 2^31 frames, so frames count in 64 bits.
juce::int64 totalFrames (const Settings& settings);
double framesPerBeat (const Settings& settings);
double hostBeat (const Settings& settings, juce::int64 frame);

} // namespace patternrender
