// Stems: one file per pad with steps, each the mix's render with only that pad audible, adding up
// to the mix while the master keeps the soft clip linear.
#include "Stems.h"
#include "RenderFixture.h"

namespace
{
struct NameCase
{
    int pad;
    const char* name;
    const char* file;
};

void PrintTo (const NameCase& c, std::ostream* os)
{
    *os << c.file;
}

class StemFileName : public testing::TestWithParam<NameCase>
{
};

TEST_P (StemFileName, IsThePadNumberAndANameThatCannotMakeAPath)
{
    EXPECT_EQ (patternrender::stemFileName (GetParam().pad, juce::String::fromUTF8 (GetParam().name)),
               GetParam().file);
}

INSTANTIATE_TEST_SUITE_P (
    Names, StemFileName,
    testing::Values (NameCase{ 0, "Kick", "01-Kick.wav" }, NameCase{ 2, "Closed Hat", "03-Closed Hat.wav" },
                     NameCase{ 7, "  Bass  ", "08-Bass.wav" }, NameCase{ 1, "", "02-Pad.wav" },
                     NameCase{ 3, "a/b\\c", "04-a_b_c.wav" }, NameCase{ 4, "..", "05-_.wav" },
                     NameCase{ 5, "../../etc/x", "06-____etc_x.wav" }, NameCase{ 6, "...", "07-_.wav" },
                     NameCase{ 0, "line\nbreak\x7f", "01-line_break_.wav" },
                     NameCase{ 1, "Caf\xc3\xa9 snare", "02-Caf\xc3\xa9 snare.wav" }),
    [] (const auto& p) { return "Case" + std::to_string (p.index); });

juce::AudioBuffer<float> readWav (const juce::File& file)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    if (reader == nullptr)
        return {};
    juce::AudioBuffer<float> audio ((int)reader->numChannels, (int)reader->lengthInSamples);
    reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
    return audio;
}

// Seven pads play, overlapping so that they share and steal voices; the Clap's track is empty; the
// Rim's name tries to leave the folder. Master and pad levels are low enough that the mix peaks far
// below the soft clip's bend.
TEST (Stems, AddUpToTheMixOfAQuietProjectAndLeaveOutPadsWithoutSteps)
{
    const auto file = renderfixture::project (
        [] (juce::ValueTree& document)
        {
            renderfixture::setParameter (document, "master", 0.01);
            renderfixture::setPatterns (document,
                                        { 0x4141, 0x1010, 0x5555, 0x8000, 0x0808, 0, 0x2222, 0x0481 });
            for (int pad = 0; pad < 8; ++pad)
                rawstate::padNode (document, pad).setProperty ("level", 0.02, nullptr);
            rawstate::padNode (document, 6).setProperty ("name", "../Rim/..", nullptr);
        });
    ASSERT_NE (file, nullptr);
    auto settings = renderfixture::exactSettings();
    settings.state = file->getFile();
    settings.bars = 1.0;

    juce::String error;
    const auto mix = renderfixture::render (settings, error);
    ASSERT_GT (mix.getNumSamples(), 0) << error;
    const float peak = patternrender::measure (mix).peak;
    ASSERT_GT (peak, 0.0f);
    ASSERT_LT (peak, 3.0e-4f) << "the clip stays linear to float rounding";

    juce::TemporaryFile folder;
    juce::Array<juce::File> written;
    ASSERT_TRUE (patternrender::writeStems (settings, folder.getFile(), written, error)) << error;

    juce::StringArray names;
    for (const auto& entry : folder.getFile().findChildFiles (juce::File::findFilesAndDirectories, true))
        names.add (entry.getRelativePathFrom (folder.getFile()));
    names.sort (false);
    EXPECT_EQ (names, juce::StringArray ("01-Kick.wav", "02-Snare.wav", "03-Closed Hat.wav",
                                         "04-Open Hat.wav", "05-Tom.wav", "07-__Rim__.wav", "08-Bass.wav"));
    ASSERT_EQ (written.size(), 7);

    juce::AudioBuffer<float> sum (2, mix.getNumSamples());
    sum.clear();
    for (const auto& stem : written)
    {
        const auto audio = readWav (stem);
        ASSERT_EQ (audio.getNumSamples(), mix.getNumSamples()) << stem.getFileName();
        EXPECT_GT (patternrender::measure (audio).peak, 0.0f) << stem.getFileName();
        for (int c = 0; c < 2; ++c)
            sum.addFrom (c, 0, audio, c, 0, mix.getNumSamples());
    }

    // Seven stems summed in another order than the voices: a few roundings of the peak's size.
    const float tolerance = 8.0f * std::numeric_limits<float>::epsilon() * peak;
    float largest = 0.0f;
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < mix.getNumSamples(); ++i)
            largest = std::max (largest, std::abs (sum.getSample (c, i) - mix.getSample (c, i)));
    EXPECT_LE (largest, tolerance);
}
} // namespace

namespace
{
TEST (Stems, SayWhyWhenTheFolderCannotBeMade)
{
    juce::TemporaryFile blocker;
    ASSERT_TRUE (blocker.getFile().replaceWithText ("a file, not a folder"));
    auto settings = renderfixture::exactSettings();
    settings.bars = 0.25;
    juce::Array<juce::File> written;
    juce::String error;
    EXPECT_FALSE (
        patternrender::writeStems (settings, blocker.getFile().getChildFile ("stems"), written, error));
    EXPECT_TRUE (error.contains ("stems")) << error;
    EXPECT_TRUE (written.isEmpty());
}
} // namespace
