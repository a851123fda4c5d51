// The pattern bouncer renders the demo pattern through the bundle; from the second bar on the
// bars repeat sample for sample.
#include "PatternRender.h"
#include "RawState.h"

#include <gtest/gtest.h>

namespace
{
// 375 frames at 48 kHz and 120 BPM are 1/64 of a beat, so every block's host position is exact.
patternrender::Settings demoSettings()
{
    patternrender::Settings settings;
    settings.blockSize = 375;
    return settings;
}

constexpr int barFrames = 96000;

bool barsEqual (const juce::AudioBuffer<float>& audio, int a, int b)
{
    for (int c = 0; c < 2; ++c)
        if (std::memcmp (audio.getReadPointer (c, a * barFrames), audio.getReadPointer (c, b * barFrames),
                         sizeof (float) * barFrames) != 0)
            return false;
    return true;
}

TEST (PatternRender, RendersFourBarsOfTheDemoThatRepeatFromTheSecondBar)
{
    juce::String error;
    const auto audio = patternrender::render (demoSettings(), error);
    ASSERT_EQ (audio.getNumSamples(), 4 * barFrames) << error;

    const auto levels = patternrender::measure (audio);
    EXPECT_GT (levels.peak, 0.3f);
    EXPECT_LT (levels.peak, 1.0f);
    EXPECT_GT (levels.rms, 0.01f);
    EXPECT_NE (audio.getSample (0, 0), 0.0f) << "the first step sounds on the first frame";

    EXPECT_TRUE (barsEqual (audio, 1, 2));
    EXPECT_TRUE (barsEqual (audio, 1, 3));
    EXPECT_FALSE (barsEqual (audio, 0, 1)) << "the first bar has no tails from a bar before it";
}

// A state file whose pattern holds only the Snare on step 5 renders that and nothing else.
TEST (PatternRender, PlaysTheStateFileGivenInsteadOfTheDemo)
{
    juce::String error;
    auto instance = pluginhost::load (pluginhost::builtBundle(), 48000.0, 375, error);
    ASSERT_NE (instance, nullptr) << error;
    const auto state = rawstate::edited (
        *instance,
        [] (juce::ValueTree& document)
        {
            for (int pad = 0; pad < 8; ++pad)
                rawstate::padNode (document, pad).setProperty ("pattern", pad == 1 ? 0x0010 : 0, nullptr);
        });

    juce::TemporaryFile file (".tsro");
    ASSERT_TRUE (file.getFile().replaceWithData (state.getData(), state.getSize()));
    auto settings = demoSettings();
    settings.state = file.getFile();
    settings.bars = 1.0;
    const auto audio = patternrender::render (settings, error);
    ASSERT_EQ (audio.getNumSamples(), barFrames) << error;

    EXPECT_EQ (audio.getMagnitude (0, 24000), 0.0f);
    EXPECT_GT (audio.getMagnitude (24000, 6000), 0.1f) << "step 5 is the second beat";
}

TEST (PatternRender, RefusesSettingsThatCannotRender)
{
    auto settings = demoSettings();
    settings.blockSize = 0;
    juce::String error;
    EXPECT_EQ (patternrender::render (settings, error).getNumSamples(), 0);
    EXPECT_FALSE (error.isEmpty());

    settings = demoSettings();
    settings.bundle = juce::File ("/nonexistent/Tessaro.vst3");
    error.clear();
    EXPECT_EQ (patternrender::render (settings, error).getNumSamples(), 0);
    EXPECT_FALSE (error.isEmpty());
}

TEST (PatternRender, WritesAReadableWav)
{
    juce::AudioBuffer<float> audio (2, 1000);
    for (int i = 0; i < 1000; ++i)
    {
        audio.setSample (0, i, 0.5f);
        audio.setSample (1, i, -0.25f);
    }
    juce::TemporaryFile file (".wav");
    ASSERT_TRUE (patternrender::writeWav (file.getFile(), audio, 48000.0));

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file.getFile()));
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->lengthInSamples, 1000);
    EXPECT_EQ (reader->numChannels, 2u);
    EXPECT_EQ (reader->sampleRate, 48000.0);
    EXPECT_EQ (reader->bitsPerSample, 24u);
}
} // namespace
