#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <optional>

// Loads the built Tessaro.vst3 bundle through JUCE's VST3 hosting, the way a DAW does, and drives
// it block by block with MIDI and a host play head. Shared by the integration tests and the
// command-line renderer. Call everything on the message thread.
namespace pluginhost
{
// Path of the bundle this build produced.
juce::File builtBundle();

// The descriptions the VST3 factory in `bundle` registers (one per instrument class).
juce::OwnedArray<juce::PluginDescription> describe (const juce::File& bundle);

// Which outputs load() turns on: the main stereo output alone, or every output the plug-in has.
enum class Outputs
{
    main,
    all
};

// A new instance, prepared at `sampleRate` and `blockSize` with the `outputs` turned on (the others
// off). Returns nullptr and fills `error` when the bundle cannot be loaded.
std::unique_ptr<juce::AudioPluginInstance> load (const juce::File& bundle, double sampleRate, int blockSize,
                                                 juce::String& error, Outputs outputs = Outputs::main);

// A play head whose answers the caller sets before each block. `position` empty: the host
// gives no position (tempo only); `available` false: no answer at all.
class TestPlayHead : public juce::AudioPlayHead
{
public:
    bool available = true;
    double bpm = 120.0;
    std::optional<double> ppq;
    bool isPlaying = false;

    juce::Optional<PositionInfo> getPosition() const override;
};

// The host parameter with this display name (VST3 hosts see numeric IDs, not the plug-in's), or
// nullptr.
juce::AudioProcessorParameter* parameterNamed (juce::AudioPluginInstance& instance, const juce::String& name);
} // namespace pluginhost
