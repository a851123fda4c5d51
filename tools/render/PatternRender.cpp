#include "PatternRender.h"
#include "RawState.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace patternrender
{
namespace
{
bool setParameter (juce::AudioPluginInstance& instance, const juce::String& name, float value,
                   juce::String& error)
{
    auto* parameter = pluginhost::parameterNamed (instance, name);
    if (parameter == nullptr)
    {
        error = "The instrument has no parameter \"" + name + "\".";
        return false;
    }
    // A hosted VST3 parameter takes normalised values and knows nothing of the plug-in's ranges:
    // the plug-in itself turns the plain value, as text, into its normalised form.
    parameter->setValueNotifyingHost (parameter->getValueForText (juce::String (value)));
    return true;
}

// Whether the instance took `state`. The instrument either reads a document whole or changes
// nothing, and a VST3 host is not told which; so when the instance comes back as it was, the
// state is set again over a different starting point: a document that was read ends both times in
// the same place, one that was refused stays where it started.
bool takesState (juce::AudioPluginInstance& instance, const juce::MemoryBlock& state)
{
    const auto before = rawstate::get (instance);
    rawstate::set (instance, state);
    if (rawstate::get (instance) != before)
        return true;

    rawstate::set (instance, rawstate::edited (instance,
                                               [] (juce::ValueTree& document)
                                               {
                                                   auto pad = rawstate::padNode (document, 0);
                                                   pad.setProperty ("pattern", (int)pad["pattern"] ^ 1,
                                                                    nullptr);
                                               }));
    rawstate::set (instance, state);
    return rawstate::get (instance) == before;
}

bool restoreState (juce::AudioPluginInstance& instance, const juce::File& file, juce::String& error)
{
    juce::MemoryBlock state;
    if (!file.existsAsFile() || !file.loadFileAsData (state))
    {
        error = "Unable to read " + file.getFullPathName();
        return false;
    }
    if (takesState (instance, state))
        return true;

    // A document's stream opens with its type's name and a zero byte.
    const juce::MemoryBlock documentType ("TESSARO", 8);
    const bool isDocument =
        state.getSize() >= documentType.getSize() &&
        std::memcmp (state.getData(), documentType.getData(), documentType.getSize()) == 0;
    error = file.getFullPathName() +
            (isDocument ? " is damaged: the instrument could not read it." : " is not a Tessaro project.");
    return false;
}
} // namespace

std::unique_ptr<juce::AudioPluginInstance> openInstance (const Settings& settings, juce::String& error)
{
    if (settings.blockSize < 1 || settings.sampleRate <= 0.0 || settings.tempo <= 0.0 || settings.bars <= 0.0)
    {
        error = "Bars, tempo, sample rate and block size must be positive.";
        return {};
    }

    auto instance = pluginhost::load (settings.bundle, settings.sampleRate, settings.blockSize, error);
    if (instance == nullptr)
        return {};

    if (settings.state != juce::File() && !restoreState (*instance, settings.state, error))
        return {};

    if (!setParameter (*instance, "Sync DAW", 1.0f, error) ||
        !setParameter (*instance, "Tempo", (float)settings.tempo, error))
        return {};
    if (settings.swing.has_value() && !setParameter (*instance, "Swing", *settings.swing, error))
        return {};
    return instance;
}

double framesPerBeat (const Settings& settings)
{
    return settings.sampleRate * 60.0 / settings.tempo;
}

juce::int64 totalFrames (const Settings& settings)
{
    return (juce::int64)std::ceil (settings.bars * 4.0 * framesPerBeat (settings));
}

double hostBeat (const Settings& settings, juce::int64 frame)
{
    return (double)frame / framesPerBeat (settings);
}

juce::AudioBuffer<float> render (const Settings& settings, juce::String& error)
{
    auto instance = openInstance (settings, error);
    if (instance == nullptr)
        return {};

    if (totalFrames (settings) > std::numeric_limits<int>::max())
    {
        error = "The render is too long to hold in memory.";
        return {};
    }
    const int total = (int)totalFrames (settings);
    juce::AudioBuffer<float> audio (2, total);
    juce::AudioBuffer<float> block (2, settings.blockSize);

    pluginhost::TestPlayHead head;
    head.bpm = settings.tempo;
    head.isPlaying = true;
    instance->setPlayHead (&head);

    for (int done = 0; done < total; done += settings.blockSize)
    {
        const int frames = std::min (settings.blockSize, total - done);
        head.ppq = hostBeat (settings, done);
        block.setSize (2, frames, false, false, true);
        block.clear();
        juce::MidiBuffer midi;
        instance->processBlock (block, midi);
        for (int c = 0; c < 2; ++c)
            audio.copyFrom (c, done, block, c, 0, frames);
    }

    instance->setPlayHead (nullptr);
    instance->releaseResources();
    return audio;
}

Levels measure (const juce::AudioBuffer<float>& audio)
{
    Levels levels;
    double sum = 0.0;
    for (int c = 0; c < audio.getNumChannels(); ++c)
    {
        levels.peak = std::max (levels.peak, audio.getMagnitude (c, 0, audio.getNumSamples()));
        for (int i = 0; i < audio.getNumSamples(); ++i)
            sum += (double)audio.getSample (c, i) * audio.getSample (c, i);
    }
    const double count = (double)audio.getNumChannels() * audio.getNumSamples();
    levels.rms = count > 0.0 ? (float)std::sqrt (sum / count) : 0.0f;
    return levels;
}

bool writeWav (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate,
               int bitsPerSample)
{
    file.deleteFile();
    auto stream = file.createOutputStream();
    if (stream == nullptr)
        return false;

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (
        stream.get(), sampleRate, (unsigned int)audio.getNumChannels(), bitsPerSample, {}, 0));
    if (writer == nullptr)
        return false;
    stream.release(); // the writer owns it now
    return writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
}
} // namespace patternrender
