#include "Processor.h"

#include "SampleLimits.h"

#include <cmath>

namespace
{
float sanitise (float value)
{
    if (!std::isfinite (value))
        return 0.0f;
    return juce::jlimit (-1.0f, 1.0f, value);
}

// Linear interpolation between neighbouring source frames, no anti-aliasing, then 12-bit
// quantisation (halves away from zero) into -1 .. 2047/2048.
void resample (const juce::AudioBuffer<float>& source, double sourceRate, double targetRate,
               juce::AudioBuffer<float>& target)
{
    const int sourceFrames = source.getNumSamples();
    const int channels = source.getNumChannels();
    const int frames = juce::jmax (1, (int)std::ceil ((double)sourceFrames * targetRate / sourceRate));
    target.setSize (channels, frames);

    for (int c = 0; c < channels; ++c)
    {
        const float* in = source.getReadPointer (c);
        float* out = target.getWritePointer (c);
        for (int k = 0; k < frames; ++k)
        {
            // Multiplied before dividing: (k x sourceRate) is exact, so p is the correctly
            // rounded position, which k x (sourceRate / targetRate) is not always.
            const double p = (double)k * sourceRate / targetRate;
            const int j = juce::jmin ((int)p, sourceFrames - 1);
            const int k2 = juce::jmin (j + 1, sourceFrames - 1);
            const float f = (float)(p - (double)j);
            const float v = ((1.0f - f) * in[j] + f * in[k2]) * 2048.0f;
            const float q = std::round (v) / 2048.0f;
            out[k] = juce::jlimit (-1.0f, sampleLimits::twelveBitMax, q);
        }
    }
}
} // namespace

std::shared_ptr<const TessaroProcessor::Sample>
TessaroProcessor::makeSample (juce::String name, juce::AudioBuffer<float> audio, double sourceRate)
{
    jassert (sourceRate > 0.0);
    auto sample = std::make_shared<Sample>();
    sample->name = std::move (name);

    // An empty buffer would leave the voices nothing to read: keep one silent frame instead.
    if (audio.getNumSamples() < 1 || audio.getNumChannels() < 1)
    {
        audio.setSize (juce::jmax (1, audio.getNumChannels()), 1);
        audio.clear();
    }

    sample->rates[0] = sourceRate;
    for (size_t m = 1; m < 4; ++m)
        sample->rates[m] = sampleLimits::rateModes[m].rate;

    sample->buffers[0] = std::move (audio);
    auto& source = sample->buffers[0];
    for (int c = 0; c < source.getNumChannels(); ++c)
    {
        float* data = source.getWritePointer (c);
        for (int i = 0; i < source.getNumSamples(); ++i)
            data[i] = sanitise (data[i]);
    }

    for (size_t m = 1; m < 4; ++m)
        resample (source, sourceRate, sample->rates[m], sample->buffers[m]);

    return sample;
}

bool TessaroProcessor::loadSample (int pad, const juce::File& file, juce::String& error)
{
    std::unique_ptr<juce::AudioFormatReader> reader (formatManager.createReaderFor (file));

    if (reader == nullptr || reader->numChannels < 1 || !sampleLimits::isUsableRate (reader->sampleRate))
    {
        error = sampleLimits::unsupportedMessage;
        return false;
    }

    const auto frames = reader->lengthInSamples;
    if (!sampleLimits::isAcceptableLength (frames, reader->sampleRate, (int)reader->numChannels) ||
        file.getSize() > sampleLimits::maxFileBytes)
    {
        error = sampleLimits::tooLargeMessage;
        return false;
    }

    // An uncompressed file cannot hold more frames than its bytes allow; a header that claims
    // more is lying, and the reader would pad the difference with silence.
    if (sampleLimits::claimsMoreThanItHolds (*reader, file.getSize()))
    {
        error = sampleLimits::unreadableMessage;
        return false;
    }

    const int channels = juce::jmin ((int)reader->numChannels, 2);
    juce::AudioBuffer<float> buffer (channels, (int)frames);
    if (!reader->read (&buffer, 0, (int)frames, 0, true, channels > 1))
    {
        error = sampleLimits::unreadableMessage;
        return false;
    }

    auto sample = makeSample (file.getFileNameWithoutExtension(), std::move (buffer), reader->sampleRate);
    reader.reset();

    resetPadSettings (pad);
    install (pad, std::move (sample));
    error = {};
    return true;
}
