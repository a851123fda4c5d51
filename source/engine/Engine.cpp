// The engine as a host sets it up: its seven parameters, its outputs, and preparation.
#include "Engine.h"
#include "HostParameters.h"

namespace
{
juce::ParameterID id (const char* name)
{
    return { name, 1 };
}

std::unique_ptr<hostparameters::Float> linearFloat (const char* paramId, const char* name, float low,
                                                    float high, float defaultValue)
{
    return std::make_unique<hostparameters::Float> (
        id (paramId), name, juce::NormalisableRange<float> (low, high, 0.01f), defaultValue);
}
} // namespace

TessaroEngine::TessaroEngine()
    : juce::AudioProcessor (outputBuses()), parameters (*this, nullptr, "PARAMETERS", layout())
{
    formatManager.registerBasicFormats();

    for (int p = 0; p < numPads; ++p)
        resetDemo (p);

    setDemoPattern();
}

TessaroEngine::~TessaroEngine() = default;

juce::AudioProcessorValueTreeState::ParameterLayout TessaroEngine::layout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout result;
    result.add (linearFloat ("tempo", "Tempo", 40.0f, 240.0f, 120.0f));
    result.add (linearFloat ("swing", "Swing", 50.0f, 75.0f, 50.0f));
    result.add (linearFloat ("master", "Master", 0.0f, 1.0f, 0.7f));
    result.add (std::make_unique<hostparameters::Bool> (id ("sync"), "Sync DAW", true));
    result.add (std::make_unique<hostparameters::Int> (id ("length"), "Pattern length", 1, 16, 16));
    result.add (
        std::make_unique<hostparameters::Int> (id ("midiChannel"), "MIDI channel (0 = all)", 0, 16, 0));
    result.add (std::make_unique<hostparameters::Int> (id ("noteBase"), "MIDI first pad note", 0, 120, 36));
    return result;
}

void TessaroEngine::prepareToPlay (double newSampleRate, int)
{
    sampleRate = newSampleRate;
    stepCountdown = 0.0;
    nextStep = 0;
    lastFiredStep = -1;
    sequencerRunning = false;
    hostWasPlaying = false;
    hostTimeline.reset();

    // The voice keeps its sample reference until it is reused, so nothing is freed here that a
    // later block could still need.
    for (auto& voice : voices)
        voice.active = false;
}

void TessaroEngine::releaseResources() {}

// The buses a host sees: the main stereo output "Stereo", then a stereo output of each pad's own,
// "Pad 1" to "Pad 8", off until the host turns it on (on in the standalone application). An LV2
// plug-in's ports are fixed, and a host connects them all, so the plug-in could not tell an output
// the user routes from one the host leaves unheard: there the pads sound on the main output alone.
juce::AudioProcessor::BusesProperties TessaroEngine::outputBuses()
{
    const auto stereo = juce::AudioChannelSet::stereo();
    auto buses = BusesProperties().withOutput ("Stereo", stereo, true);
    const auto loadedAs = juce::PluginHostType::getPluginLoadedAs();
    if (loadedAs == wrapperType_LV2)
        return buses;
    for (int p = 0; p < numPads; ++p)
        buses = buses.withOutput ("Pad " + juce::String (p + 1), stereo, loadedAs == wrapperType_Standalone);
    return buses;
}

bool TessaroEngine::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    // The standalone program keeps every output on: its framework turns all but the main one off as
    // it creates the processor, and the pads' outputs are the standalone's channels 3 to 18.
    if (wrapperType == wrapperType_Standalone)
        for (const auto& bus : layouts.outputBuses)
            if (bus.isDisabled())
                return false;
    // A pad's own output in another layout than stereo leaves the pad on the main output.
    return layouts.getMainOutputChannelSet() == juce::AudioChannelSet::stereo();
}
