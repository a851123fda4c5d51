// Stems: one file per pad with steps, each the mix's render with only that pad audible, adding up
// to the mix while the master keeps the soft clip linear.
#include "Stems.h"
#include "RenderFixture.h"

namespace
{
// One stemFileName case: pad index from 0, the name as UTF-8 bytes, and the file name expected.
struct NameCase
{
    int pad;
    const char* name;
    const char* file;
};

// gtest prints a case through PrintTo; this shows its expected file.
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

// Traces: "../../etc/x" becomes ".._.._etc_x" once slashes are replaced, and each ".." then
// becomes "_", giving "____etc_x". "..." becomes "_." and the trailing dot is trimmed.
INSTANTIATE_TEST_SUITE_P (
    Names, StemFileName,
    testing::Values (NameCase{ 0, "Kick", "01-Kick.wav" }, NameCase{ 2, "Closed Hat", "03-Closed Hat.wav" },
                     NameCase{ 7, "  Bass  ", "08-Bass.wav" }, NameCase{ 1, "", "02-Pad.wav" },
                     NameCase{ 3, "a/b\\c", "04-a_b_c.wav" }, NameCase{ 4, "..", "05-_.wav" },
                     NameCase{ 5, "../../etc/x", "06-____etc_x.wav" }, NameCase{ 6, "...", "07-_.wav" },
                     NameCase{ 0, "line\nbreak\x7f", "01-line_break_.wav" },
                     NameCase{ 1, "Caf\xc3\xa9 snare", "02-Caf\xc3\xa9 snare.wav" }),
    [] (const auto& p) { return "Case" + std::to_string (p.index); });

using renderfixture::readWav;

// Seven pads play, overlapping so that they share and steal voices; the Clap's track is empty; the
// Rim's name tries to leave the folder. Master and pad levels are low enough that the mix peaks far
// below the soft clip's bend.
TEST (Stems, AddUpToTheMixOfAQuietProjectAndLeaveOutPadsWithoutSteps)
{
    const auto file = renderfixture::project (
        [] (juce::ValueTree& document)
        {
            // With master at 0.01 and every pad at 0.02, the mix stays in the soft clip's linear
            // part, where stems must add up to it.
            renderfixture::setParameter (document, "master", 0.01);
            renderfixture::setPatterns (document,
                                        { 0x4141, 0x1010, 0x5555, 0x8000, 0x0808, 0, 0x2222, 0x0481 });
            for (int pad = 0; pad < 8; ++pad)
                rawstate::padNode (document, pad).setProperty ("level", 0.02, nullptr);
            // "../Rim/.." becomes ".._Rim_.." when slashes are replaced, then "__Rim__" when each
            // ".." is replaced.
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
    // Asserted first, since the summing check below only holds while the clip is linear.
    ASSERT_LT (peak, 3.0e-4f) << "the clip stays linear to float rounding";

    juce::TemporaryFile folder;
    juce::Array<juce::File> written;
    std::vector<patternrender::SkippedStem> skipped;
    ASSERT_TRUE (patternrender::writeStems (settings, folder.getFile(), written, skipped, error)) << error;
    ASSERT_EQ (skipped.size(), 1u);
    EXPECT_EQ (skipped[0].fileName, "06-Clap.wav");
    EXPECT_EQ (skipped[0].reason, "no steps");

    juce::StringArray names;
    // A recursive search that also lists folders, so any file escaping into a subfolder shows up
    // as a relative path.
    for (const auto& entry : folder.getFile().findChildFiles (juce::File::findFilesAndDirectories, true))
        names.add (entry.getRelativePathFrom (folder.getFile()));
    names.sort (false);
    EXPECT_EQ (names, juce::StringArray ("01-Kick.wav", "02-Snare.wav", "03-Closed Hat.wav",
                                         "04-Open Hat.wav", "05-Tom.wav", "07-__Rim__.wav", "08-Bass.wav"));
    ASSERT_EQ (written.size(), 7);

    // Accumulates every written stem channel by channel, to compare with the mix.
    juce::AudioBuffer<float> sum (2, mix.getNumSamples());
    sum.clear();
    for (const auto& stem : written)
    {
        const auto audio = readWav (stem);
        // Each stem must span the mix's length; addFrom below would otherwise read past a shorter
        // stem.
        ASSERT_EQ (audio.getNumSamples(), mix.getNumSamples()) << stem.getFileName();
        EXPECT_GT (patternrender::measure (audio).peak, 0.0f) << stem.getFileName();
        for (int c = 0; c < 2; ++c)
            sum.addFrom (c, 0, audio, c, 0, mix.getNumSamples());
    }

    // Seven stems summed in another order than the voices: a few roundings of the peak's size.
    const float tolerance = 8.0f * std::numeric_limits<float>::epsilon() * peak;
    // The largest per-sample difference between the stems' sum and the mix, over both channels.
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
    // A plain file at the path, so "stems" beneath it can never be made as a folder.
    juce::TemporaryFile blocker;
    ASSERT_TRUE (blocker.getFile().replaceWithText ("a file, not a folder"));
    auto settings = renderfixture::exactSettings();
    settings.bars = 0.25;
    juce::Array<juce::File> written;
    std::vector<patternrender::SkippedStem> skipped;
    juce::String error;
    EXPECT_FALSE (patternrender::writeStems (settings, blocker.getFile().getChildFile ("stems"), written,
                                             skipped, error));
    // The error must name the folder that could not be made.
    EXPECT_TRUE (error.contains ("stems")) << error;
    EXPECT_TRUE (written.isEmpty());
}
} // namespace

namespace
{
// One silentBecause case for pad 2: its word, the pattern length, its own mute and solo, and
// whether pad 5 is soloed.
struct SilenceCase
{
    const char* label;
    uint16_t word;
    int length;
    bool mute, solo, otherSolo;
    const char* reason;
};

void PrintTo (const SilenceCase& c, std::ostream* os)
{
    *os << c.label;
}

class SilentPad : public testing::TestWithParam<SilenceCase>
{
};

// Pad 5 gets a step and an optional solo, so another soloed pad can silence pad 2.
TEST_P (SilentPad, IsToldByTheDocument)
{
    const auto& c = GetParam();
    patternrender::PatternDocument pattern;
    pattern.words[2] = c.word;
    pattern.length = c.length;
    pattern.mute[2] = c.mute;
    pattern.solo[2] = c.solo;
    pattern.solo[5] = c.otherSolo;
    pattern.words[5] = 1;
    EXPECT_EQ (patternrender::silentBecause (pattern, 2), juce::String (c.reason));
}

// silentBecause checks in order: no steps, steps beyond the length, muted, another pad soloed. So
// "MutedAndSoloed" reports "muted". 0xff00 masked by length 8 (0xff) leaves 0; 0x0002 masked by
// length 1 leaves 0.
INSTANTIATE_TEST_SUITE_P (
    Cases, SilentPad,
    testing::Values (SilenceCase{ "Plays", 0x0001, 16, false, false, false, "" },
                     SilenceCase{ "PlaysItsLastStep", 0x8000, 16, false, false, false, "" },
                     SilenceCase{ "PlaysTheOnlyStepOfLengthOne", 0x0001, 1, false, false, false, "" },
                     SilenceCase{ "PlaysWhenSoloedWithAnother", 0x0001, 16, false, true, true, "" },
                     SilenceCase{ "Muted", 0x0001, 16, true, false, false, "muted" },
                     SilenceCase{ "MutedAndSoloed", 0x0001, 16, true, true, false, "muted" },
                     SilenceCase{ "AnotherSoloed", 0x0001, 16, false, false, true, "another pad is soloed" },
                     SilenceCase{ "NoSteps", 0x0000, 16, false, false, false, "no steps" },
                     SilenceCase{ "StepsBeyondTheLength", 0xff00, 8, false, false, false,
                                  "its steps lie beyond the pattern's length of 8" },
                     SilenceCase{ "StepBeyondLengthOne", 0x0002, 1, false, false, false,
                                  "its steps lie beyond the pattern's length of 1" }),
    [] (const auto& p) { return std::string (p.param.label); });

// Of eight pads with mutes, solos and a short pattern, two sound: they get stems that are not silent;
// the others are listed with their reasons, and the program prints that list.
TEST (Stems, SkipPadsThatStaySilentAndSayWhy)
{
    const auto project = renderfixture::project (
        [] (juce::ValueTree& document)
        {
            // Traces with length 8: pad 1's 0x0100 is step 9, beyond the length. Pads 0 and 3 are
            // muted, and pad 3's mute wins over its solo. Pads 4 and 7 lose to the solos on pads 2
            // and 6. Pad 5 has no steps.
            renderfixture::setParameter (document, "length", 8);
            renderfixture::setPatterns (document,
                                        { 0x0011, 0x0100, 0x0001, 0x0010, 0x0004, 0, 0x0040, 0x0002 });
            for (const int pad : { 0, 3 })
                rawstate::padNode (document, pad).setProperty ("mute", true, nullptr);
            for (const int pad : { 2, 3, 6 })
                rawstate::padNode (document, pad).setProperty ("solo", true, nullptr);
        });
    ASSERT_NE (project, nullptr);
    auto settings = renderfixture::exactSettings();
    settings.state = project->getFile();
    settings.bars = 0.5;

    juce::TemporaryFile folder;
    juce::Array<juce::File> written;
    std::vector<patternrender::SkippedStem> skipped;
    juce::String error;
    ASSERT_TRUE (patternrender::writeStems (settings, folder.getFile(), written, skipped, error)) << error;

    juce::StringArray files;
    // Only files directly in the folder; silent pads must leave none.
    for (const auto& entry : folder.getFile().findChildFiles (juce::File::findFiles, false))
        files.add (entry.getFileName());
    files.sort (false);
    EXPECT_EQ (files, juce::StringArray ("03-Closed Hat.wav", "07-Rim.wav"));
    for (const auto& stem : written)
        EXPECT_GT (patternrender::measure (readWav (stem)).peak, 0.0f) << stem.getFileName();

    const std::vector<std::pair<std::string, std::string>> expected{
        { "01-Kick.wav", "muted" },     { "02-Snare.wav", "its steps lie beyond the pattern's length of 8" },
        { "04-Open Hat.wav", "muted" }, { "05-Tom.wav", "another pad is soloed" },
        { "06-Clap.wav", "no steps" },  { "08-Bass.wav", "another pad is soloed" }
    };
    std::vector<std::pair<std::string, std::string>> actual;
    for (const auto& stem : skipped)
        actual.emplace_back (stem.fileName.toStdString(), stem.reason.toStdString());
    // Skipped stems come in pad order, each with the file it would have been.
    EXPECT_EQ (actual, expected);

    juce::TemporaryFile again;
    juce::ChildProcess program;
    ASSERT_TRUE (
        program.start (juce::StringArray{ TESSARO_RENDER_PROGRAM, project->getFile().getFullPathName(),
                                          "--bars", "0.5", "--stems", again.getFile().getFullPathName() }));
    const auto printed = program.readAllProcessOutput();
    // readAllProcessOutput returns only once the program has closed its output, so the exit code
    // is read after it ends.
    EXPECT_EQ (program.getExitCode(), 0u);
    EXPECT_TRUE (printed.contains ("Wrote 2 stems into " + again.getFile().getFullPathName() +
                                   "\n  03-Closed Hat.wav\n  07-Rim.wav\n"
                                   "Skipped 6 silent pads\n  01-Kick.wav: muted\n"
                                   "  02-Snare.wav: its steps lie beyond the pattern's length of 8\n"))
        << printed;
}
} // namespace

namespace
{
juce::String repeated (const char* utf8, int times)
{
    // The result is `times` copies of the UTF-8 text.
    return juce::String::fromUTF8 (utf8).repeatedString (juce::String::fromUTF8 (utf8), times);
}

struct LongName
{
    const char* label;
    juce::String name;
    juce::String kept; // the part of the name the file keeps
};

void PrintTo (const LongName& c, std::ostream* os)
{
    *os << c.label;
}

class LongStemName : public testing::TestWithParam<LongName>
{
};

// 255 bytes hold "01-", ".wav" and 248 bytes of the name in UTF-8, in whole characters.
TEST_P (LongStemName, KeepsTheWholeCharactersThatFitAFileName)
{
    // Pad 0 gives the "01-" prefix, leaving 255 - 3 - 4 = 248 bytes for the name.
    const auto file = patternrender::stemFileName (0, GetParam().name);
    EXPECT_EQ (file, "01-" + GetParam().kept + ".wav");
    EXPECT_LE (file.getNumBytesAsUTF8(), 255u);
}

// Traces of the 248-byte budget: two-byte characters fit 124 times; one byte plus three-byte
// characters fit 82 times (247 bytes); four-byte characters fit 62 times. "CutBeforeADot" keeps
// 246 a's, the dot and the space, and trims both. "CutAfterASpace" keeps 247 a's and the space,
// then trims the space.
INSTANTIATE_TEST_SUITE_P (
    Names, LongStemName,
    testing::Values (LongName{ "Ascii", repeated ("a", 300), repeated ("a", 248) },
                     LongName{ "AsciiThatFits", repeated ("a", 248), repeated ("a", 248) },
                     LongName{ "TwoBytes", repeated ("\xc3\xa9", 200), repeated ("\xc3\xa9", 124) },
                     LongName{ "ThreeBytesAfterOne", "a" + repeated ("\xe6\xbc\xa2", 100),
                               "a" + repeated ("\xe6\xbc\xa2", 82) },
                     LongName{ "FourBytes", repeated ("\xf0\x9f\xa5\x81", 80),
                               repeated ("\xf0\x9f\xa5\x81", 62) },
                     LongName{ "CutBeforeADot", repeated ("a", 246) + ". b", repeated ("a", 246) },
                     LongName{ "CutAfterASpace", repeated ("a", 247) + " b", repeated ("a", 247) }),
    [] (const auto& p) { return std::string (p.param.label); });

// A pad named with 80 four-byte characters (the longest name a project keeps) gets its stem.
TEST (Stems, WritesAStemWhoseNameIsTooLongForAFile)
{
    const auto project = renderfixture::project (
        [] (juce::ValueTree& document)
        {
            renderfixture::setPatterns (document, { 0, 0, 0, 0, 0x0001, 0, 0, 0 });
            // 80 four-byte characters are 320 bytes, past the 248-byte budget. The stem keeps 62
            // of them.
            rawstate::padNode (document, 4).setProperty ("name", repeated ("\xf0\x9f\xa5\x81", 80), nullptr);
        });
    ASSERT_NE (project, nullptr);
    auto settings = renderfixture::exactSettings();
    settings.state = project->getFile();
    settings.bars = 0.25;

    juce::TemporaryFile folder;
    juce::Array<juce::File> written;
    std::vector<patternrender::SkippedStem> skipped;
    juce::String error;
    ASSERT_TRUE (patternrender::writeStems (settings, folder.getFile(), written, skipped, error)) << error;
    ASSERT_EQ (written.size(), 1);
    EXPECT_EQ (written[0].getFileName(), "05-" + repeated ("\xf0\x9f\xa5\x81", 62) + ".wav");
    // The long name must still produce a file on disk, not just a returned name.
    EXPECT_TRUE (written[0].existsAsFile());
}
} // namespace
