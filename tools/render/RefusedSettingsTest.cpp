// Settings the renderer cannot carry out are refused with a reason before anything is written: rates
// a WAV file is not written at, and lengths beyond what a WAV or a MIDI file holds.
#include "ChildProgram.h"
#include "PatternMidi.h"
#include "RenderFixture.h"

namespace
{
// One refused command line: `label` names the test case, and `reason` must appear somewhere in the
// program's standard error.
struct Refusal
{
    const char* label;
    std::vector<std::string> options; // "OUT", "STEMS" and "MIDI" stand for the output paths
    const char* reason;
};

void PrintTo (const Refusal& refusal, std::ostream* os)
{
    *os << refusal.label;
}

class RefusedSettings : public testing::TestWithParam<Refusal>
{
};

// Runs the program with the case's options, writing into an empty folder. The run must exit with
// 1, print the reason and leave the folder empty, so not even a partial file is kept.
TEST_P (RefusedSettings, EndInTheReasonAndAFailureWithNothingWritten)
{
    // TemporaryFile supplies an unused path, and that path is made into the folder the outputs go
    // in.
    juce::TemporaryFile folder;
    ASSERT_TRUE (folder.getFile().createDirectory());
    const auto path = [&] (const char* name)
    { return folder.getFile().getChildFile (name).getFullPathName().toStdString(); };
    std::vector<std::string> args{ TESSARO_RENDER_PROGRAM };
    // Each placeholder becomes a path inside the folder, such as ".../OUT". The reason is matched
    // as a substring, so "OUT would take" matches the end of the full path.
    for (const auto& option : GetParam().options)
        args.push_back (option == "OUT" || option == "STEMS" || option == "MIDI" ? path (option.c_str())
                                                                                 : option);

    const auto finished = childprogram::runPiped (args);
    EXPECT_EQ (finished.exitCode, 1);
    EXPECT_NE (finished.errors.find (GetParam().reason), std::string::npos) << finished.errors;
    EXPECT_EQ (folder.getFile().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
}

// The list settingsProblem builds from the WAV format's rates, so every refused rate ends with the
// same sentence.
const char* const rates = "a WAV file is written at 8000, 11025, 12000, 16000, 22050, 32000, 44100, 48000, "
                          "88200, 96000, 176400, 192000, 352800 or 384000 Hz.";

INSTANTIATE_TEST_SUITE_P (
    Settings, RefusedSettings,
    testing::Values (
        Refusal{ "HalfAHertz", { "--rate", "0.5", "--out", "OUT" }, "Unable to render at 0.5 Hz: " },
        Refusal{ "HalfAHertzForMidi", { "--rate", "0.5", "--midi", "MIDI" }, rates },
        Refusal{ "FractionalRate", { "--rate", "44100.5", "--stems", "STEMS" }, rates },
        Refusal{ "RateBelowTheWavRates", { "--rate", "1000", "--out", "OUT" }, rates },
        Refusal{ "RateAboveTheWavRates", { "--rate", "768000", "--out", "OUT" }, rates },
        Refusal{ "MixBeyondFourGiB",
                 { "--bars", "30000", "--out", "OUT" },
                 "OUT would take 16.1 GB, more than the 4 GiB a WAV file holds: at 48000 Hz and 120 BPM at "
                 "most 7456 bars fit." },
        Refusal{ "StemsBeyondFourGiBBeforeTheMix",
                 { "--bars", "6000", "--out", "OUT", "--stems", "STEMS" },
                 "Each stem would take 4.3 GB, more than the 4 GiB a WAV file holds: at 48000 Hz and 120 BPM "
                 "at most 5592 bars fit." },
        Refusal{ "MixBeyondFourGiBBeforeTheMidi",
                 { "--bars", "30000", "--midi", "MIDI", "--out", "OUT" },
                 "more than the 4 GiB a WAV file holds" },
        Refusal{ "MidiBeyondItsTicks",
                 { "--bars", "70000", "--midi", "MIDI" },
                 "A MIDI file counts at most 268435455 ticks: at most 69905 bars fit." },
        Refusal{
            "PatternBeyondTheBank", { "--pattern", "17", "--out", "OUT" }, "The pattern must be 1 to 16." },
        Refusal{ "PatternZero", { "--pattern", "0", "--midi", "MIDI" }, "The pattern must be 1 to 16." },
        Refusal{ "ChainEntryBeyondTheBank",
                 { "--chain", "1 0 2", "--stems", "STEMS" },
                 "The chain must hold 1 to 64 patterns, each 1 to 16." },
        Refusal{
            "ChainOfWords", { "--chain", "1 two", "--out", "OUT" }, "The chain must hold 1 to 64 patterns" },
        Refusal{ "EmptyChain", { "--chain", "", "--out", "OUT" }, "The chain must hold 1 to 64 patterns" },
        Refusal{ "ChainTooLong",
                 { "--chain",
                   []
                   {
                       // 65 entries, one more than the longest chain allowed.
                       std::string chain;
                       for (int i = 0; i < 65; ++i)
                           chain += "1 ";
                       return chain;
                   }(),
                   "--out", "OUT" },
                 "The chain must hold 1 to 64 patterns" }),
    [] (const auto& p) { return std::string (p.param.label); });

// The most bars the messages name fit; a bar more does not.
TEST (RefusedSettings, StopExactlyWhereTheFilesAreFull)
{
    // The edges at the defaults: 7456 bars × 96000 × 6 is 4294656000 bytes and fits, while one
    // more bar adds 576000 bytes and passes 4 GiB. The same holds for 5592 and 5593 bars at 8
    // bytes a frame.
    patternrender::Settings settings;
    settings.bars = 7456.0;
    EXPECT_EQ (patternrender::wavSizeProblem (settings, 24, "mix"), "");
    settings.bars = 7457.0;
    EXPECT_NE (patternrender::wavSizeProblem (settings, 24, "mix"), "");
    settings.bars = 5592.0;
    EXPECT_EQ (patternrender::wavSizeProblem (settings, 32, "stem"), "");
    settings.bars = 5593.0;
    EXPECT_NE (patternrender::wavSizeProblem (settings, 32, "stem"), "");
    // 69906 bars need 268439040 ticks, past the MIDI limit.
    settings.bars = 69905.0;
    EXPECT_EQ (patternrender::midiLengthProblem (settings), "");
    settings.bars = 69906.0;
    EXPECT_NE (patternrender::midiLengthProblem (settings), "");
}

// Every rate a WAV file is written at renders.
TEST (RefusedSettings, NoneOfTheWavRates)
{
    // Each rate passes settingsProblem when every other setting keeps its default.
    for (const int rate : juce::WavAudioFormat().getPossibleSampleRates())
    {
        patternrender::Settings settings;
        settings.sampleRate = rate;
        EXPECT_EQ (patternrender::settingsProblem (settings), "") << rate;
    }
    // 8000 Hz, the lowest rate, is actually rendered. A quarter of a bar at 120 BPM is one beat of
    // 4000 frames.
    auto settings = renderfixture::exactSettings();
    settings.sampleRate = 8000.0;
    settings.bars = 0.25;
    juce::String error;
    EXPECT_EQ (renderfixture::render (settings, error).getNumSamples(), 4000) << error;
}
} // namespace
