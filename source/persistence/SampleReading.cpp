#include "SampleReading.h"

#include "../engine/SampleLimits.h"

namespace sampleReading
{
Outcome readAll (juce::AudioFormatReader& reader, juce::int64 fileBytes, juce::AudioBuffer<float>& audio)
{
    const auto frames = reader.lengthInSamples;
    const auto channels = (int)reader.numChannels;
    if (channels < 1 || !sampleLimits::isUsableRate (reader.sampleRate) ||
        !sampleLimits::isAcceptableLength (frames, reader.sampleRate, channels))
        return Outcome::outOfLimits;

    if (sampleLimits::claimsMoreThanItHolds (reader, fileBytes))
        return Outcome::failed;

    const int kept = juce::jmin (channels, sampleLimits::maxChannels);
    audio.setSize (kept, (int)frames);
    if (!reader.read (&audio, 0, (int)frames, 0, true, kept > 1))
        return Outcome::failed;
    return Outcome::read;
}
} // namespace sampleReading
