// The processor's shell as a host sees it: its seven parameters, the stereo output, its fixed
// answers, preparation, programs, and the factory the plug-in formats call.
#include "Processor.h"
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

TessaroProcessor::TessaroProcessor()
    : juce::AudioProcessor (BusesProperties().withOutput ("Stereo", juce::AudioChannelSet::stereo(), true)),
      parameters (*this, nullptr, "PARAMETERS", layout())
{
    formatManager.registerBasicFormats();

    for (int p = 0; p < numPads; ++p)
        resetDemo (p);

    setDemoPattern();
}

namespace
{
// The processor createPluginFilter() made last on this thread and nobody has taken yet.
thread_local TessaroProcessor* createdOnThisThread = nullptr;
} // namespace

TessaroProcessor::~TessaroProcessor()
{
    if (createdOnThisThread == this)
        createdOnThisThread = nullptr;
}

TessaroProcessor* TessaroProcessor::takeCreatedOnThisThread()
{
    return std::exchange (createdOnThisThread, nullptr);
}

juce::AudioProcessorValueTreeState::ParameterLayout TessaroProcessor::layout()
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

const juce::String TessaroProcessor::getName() const
{
    return "Tessaro";
}

void TessaroProcessor::prepareToPlay (double newSampleRate, int)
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

void TessaroProcessor::releaseResources() {}

double TessaroProcessor::getTailLengthSeconds() const
{
    return 3.2;
}

bool TessaroProcessor::acceptsMidi() const
{
    return true;
}

bool TessaroProcessor::producesMidi() const
{
    return false;
}

bool TessaroProcessor::isMidiEffect() const
{
    return false;
}

bool TessaroProcessor::hasEditor() const
{
    return true;
}

// VST3 hosts expect at least one program. An LV2 host would list each as a preset that sets
// nothing (the program changes nothing), so the LV2 build has none.
int TessaroProcessor::getNumPrograms()
{
    return wrapperType == wrapperType_LV2 ? 0 : 1;
}

int TessaroProcessor::getCurrentProgram()
{
    return 0;
}

void TessaroProcessor::setCurrentProgram (int) {}

const juce::String TessaroProcessor::getProgramName (int)
{
    return "Pattern 01";
}

void TessaroProcessor::changeProgramName (int, const juce::String&) {}

bool TessaroProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    return layouts.getMainOutputChannelSet() == juce::AudioChannelSet::stereo();
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    auto* processor = new TessaroProcessor();
    createdOnThisThread = processor;
    return processor;
}
