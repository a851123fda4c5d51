#include "PatternRender.h"
#include "RawState.h"

#include <cmath>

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

    if (settings.state != juce::File())
    {
        juce::MemoryBlock state;
        if (!settings.state.loadFileAsData (state))
        {
            error = "Unable to read " + settings.state.getFullPathName();
            return {};
        }
        rawstate::set (*instance, state);
    }

    if (!setParameter (*instance, "Sync DAW", 1.0f, error) ||
        !setParameter (*instance, "Tempo", (float)settings.tempo, error))
        return {};
    if (settings.swing.has_value() && !setParameter (*instance, "Swing", *settings.swing, error))
        return {};
    return instance;
}

namespace
{
double framesPerBeat (const Settings& settings)
{
    return settings.sampleRate * 60.0 / settings.tempo;
}
} // namespace

int totalFrames (const Settings& settings)
{
    return (int)std::ceil (settings.bars * 4.0 * framesPerBeat (settings));
}

double hostBeat (const Settings& settings, int frame)
{
    return frame / framesPerBeat (settings);
}

juce::AudioBuffer<float> render (const Settings& settings, juce::String& error)
{
    auto instance = openInstance (settings, error);
    if (instance == nullptr)
        return {};

    const int total = totalFrames (settings);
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
