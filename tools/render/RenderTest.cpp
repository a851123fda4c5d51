// The pattern bouncer renders the demo pattern through the bundle; from the second bar on the
// bars repeat sample for sample.
#include "PatternDocument.h"
#include "RenderFixture.h"

namespace
{
using renderfixture::exactSettings;

// One bar at the fixture's 48 kHz and 120 BPM: four beats of 24000 frames, 0.5 s each. The Snare
// test below finds its second beat at frame 24000.
constexpr int barFrames = 96000;

// Compares both channels of bars `a` and `b` with memcmp, so equal values with different bits,
// such as 0.0f and -0.0f, count as different. Neither bar is checked against the buffer's length,
// so the caller must pass bars that lie inside it.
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
    // Uses the default settings, with no state file and no bar count, so the render plays the
    // demo.
    const auto audio = renderfixture::render (exactSettings(), error);
    // Asserted rather than expected: barsEqual below reads whole bars and would run past a shorter
    // buffer.
    ASSERT_EQ (audio.getNumSamples(), 4 * barFrames) << error;

    const auto levels = patternrender::measure (audio);
    // The peak must land between 0.3 and full scale, so the demo is audible and unclipped.
    EXPECT_GT (levels.peak, 0.3f);
    EXPECT_LT (levels.peak, 1.0f);
    EXPECT_GT (levels.rms, 0.01f);
    EXPECT_NE (audio.getSample (0, 0), 0.0f) << "the first step sounds on the first frame";

    EXPECT_TRUE (barsEqual (audio, 1, 2));
    EXPECT_TRUE (barsEqual (audio, 1, 3));
    // Bar 1 carries the tails of bar 0's notes, which makes it differ from bar 0. Every later bar
    // starts after a bar just like it, so bars 1, 2 and 3 match.
    EXPECT_FALSE (barsEqual (audio, 0, 1)) << "the first bar has no tails from a bar before it";
}

// A state file whose pattern holds only the Snare on step 5 renders that and nothing else.
TEST (PatternRender, PlaysTheStateFileGivenInsteadOfTheDemo)
{
    const auto file = renderfixture::project (
        [] (juce::ValueTree& document) {
            // Pad 1's word 0x0010 sets bit 4. silentBecause masks step bits from bit 0 upward, so
            // bit 4 is step 5.
            renderfixture::setPatterns (document, { 0, 0x0010, 0, 0, 0, 0, 0, 0 });
        });
    ASSERT_NE (file, nullptr);
    auto settings = exactSettings();
    settings.state = file->getFile();
    settings.bars = 1.0;
    juce::String error;
    const auto audio = renderfixture::render (settings, error);
    ASSERT_EQ (audio.getNumSamples(), barFrames) << error;

    // Frames 0 to 23999 (the whole first beat) must be exactly zero. The first 6000 frames of the
    // second beat, 125 ms, must then be loud.
    EXPECT_EQ (audio.getMagnitude (0, 24000), 0.0f);
    EXPECT_GT (audio.getMagnitude (24000, 6000), 0.1f) << "step 5 is the second beat";
}

// The tempo and swing asked for are the instance's plain parameter values, not normalised ones.
TEST (PatternRender, GivesTheInstanceTheSwingAndTempoAskedFor)
{
    // Swing is asked in percent; the document holds a fraction, so 62 must read back as 0.62.
    for (const float swing : { 50.0f, 62.0f, 75.0f })
    {
        auto settings = exactSettings();
        settings.swing = swing;
        settings.tempo = 97.5;
        juce::String error;
        // openInstance only loads and sets up the instance. No audio is rendered here.
        auto instance = patternrender::openInstance (settings, error);
        ASSERT_NE (instance, nullptr) << error;
        const auto document = patternrender::readDocument (*instance);
        EXPECT_DOUBLE_EQ (document.swing, swing / 100.0);
        // getText formats the parameter's plain value. "97.50" appears only if the instance
        // received 97.5 BPM itself and not a normalised value.
        EXPECT_EQ (pluginhost::parameterNamed (*instance, "Tempo")
                       ->getText (pluginhost::parameterNamed (*instance, "Tempo")->getValue(), 20),
                   "97.50");
    }
}

TEST (PatternRender, RefusesSettingsThatCannotRender)
{
    auto settings = exactSettings();
    settings.blockSize = 0;
    juce::String error;
    // A zero block size must fail with an empty buffer and a message.
    EXPECT_EQ (renderfixture::render (settings, error).getNumSamples(), 0);
    EXPECT_FALSE (error.isEmpty());

    settings = exactSettings();
    settings.bundle = juce::File ("/nonexistent/Tessaro.vst3");
    // The error string is cleared first, so this check cannot pass on the message left by the
    // first case.
    error.clear();
    EXPECT_EQ (renderfixture::render (settings, error).getNumSamples(), 0);
    EXPECT_FALSE (error.isEmpty());
}

// What the renderer program did with one input file.
struct Outcome
{
    // Stays -1 when the program could not start, since renderFile then returns a default Outcome.
    int exitCode = -1;
    juce::String errors;
    bool wroteWav = false;
};

Outcome renderFile (const juce::File& input)
{
    // The temporary WAV is removed when `out` is destroyed, so its existence is checked before
    // returning.
    juce::TemporaryFile out (".wav");
    juce::ChildProcess program;
    const auto started =
        program.start (juce::StringArray{ TESSARO_RENDER_PROGRAM, input.getFullPathName(), "--bars", "1",
                                          "--out", out.getFile().getFullPathName() },
                       juce::ChildProcess::wantStdErr);
    if (!started)
        return {};
    Outcome outcome;
    // Collects stderr until the program closes it. Only then is the exit code waited for, with a
    // 60 s limit.
    outcome.errors = program.readAllProcessOutput();
    program.waitForProcessToFinish (60000);
    outcome.exitCode = (int)program.getExitCode();
    outcome.wroteWav = out.getFile().exists();
    return outcome;
}

struct RefusedFile
{
    const char* label;
    std::function<juce::MemoryBlock (const juce::MemoryBlock& project)> contents; // none: no file at all
    const char* reason;
};

// Lets gtest print a case by its label.
std::ostream& operator<< (std::ostream& os, const RefusedFile& file)
{
    return os << file.label;
}

class RefusedFiles : public testing::TestWithParam<RefusedFile>
{
};

TEST_P (RefusedFiles, EndInAReasonAndAFailureWithNoWav)
{
    juce::String error;
    // The instance exists only to supply a fresh state document, whose bytes each case bends into
    // a bad file.
    auto instance = pluginhost::load (pluginhost::builtBundle(), 48000.0, 512, error);
    ASSERT_NE (instance, nullptr) << error;
    const auto project = rawstate::get (*instance);

    juce::TemporaryFile input (".tsro");
    // With no contents, the TemporaryFile path is never created, so the "missing" case hands the
    // program a path with no file.
    if (GetParam().contents)
    {
        const auto bytes = GetParam().contents (project);
        ASSERT_TRUE (input.getFile().create());
        // An empty result relies on create() alone to leave an empty file; replaceWithData runs
        // only when there are bytes.
        ASSERT_TRUE (bytes.isEmpty() || input.getFile().replaceWithData (bytes.getData(), bytes.getSize()));
    }

    const auto outcome = renderFile (input.getFile());
    EXPECT_EQ (outcome.exitCode, 1);
    // The message must be the path followed directly by the reason. The "missing" case has an
    // empty reason, so only the path must appear.
    EXPECT_TRUE (outcome.errors.contains (input.getFile().getFullPathName() + GetParam().reason))
        << outcome.errors;
    EXPECT_FALSE (outcome.wroteWav);
}

juce::MemoryBlock truncated (const juce::MemoryBlock& project)
{
    // Keeps the first half of the valid project's bytes.
    return juce::MemoryBlock (project.getData(), project.getSize() / 2);
}

juce::MemoryBlock textFile (const juce::MemoryBlock&)
{
    // 15 is the byte length of the text, newline included.
    return juce::MemoryBlock ("just some text\n", 15);
}

juce::MemoryBlock withAPadMissing (const juce::MemoryBlock& project)
{
    auto document = juce::ValueTree::readFromData (project.getData(), project.getSize());
    // Drops pad 3's node, so the document still parses but lacks one of the eight pads.
    document.removeChild (rawstate::padNode (document, 3), nullptr);
    juce::MemoryOutputStream stream;
    document.writeToStream (stream);
    return stream.getMemoryBlock();
}

// Each case is named by its label, for example ".../empty".
INSTANTIATE_TEST_SUITE_P (
    Inputs, RefusedFiles,
    testing::Values (RefusedFile{ "missing", nullptr, "" },
                     RefusedFile{ "empty", [] (const juce::MemoryBlock&) { return juce::MemoryBlock(); },
                                  " is not a Tessaro project." },
                     RefusedFile{ "text", textFile, " is not a Tessaro project." },
                     RefusedFile{ "truncated", truncated, " is damaged: the instrument could not read it." },
                     RefusedFile{ "padMissing", withAPadMissing,
                                  " is damaged: the instrument could not read it." }),
    [] (const auto& test) { return std::string (test.param.label); });

// A project the same as a fresh instance's is read, though it leaves the instance as it was.
TEST (PatternRender, RendersAProjectThatEqualsTheFreshInstance)
{
    juce::String error;
    auto instance = pluginhost::load (pluginhost::builtBundle(), 48000.0, 512, error);
    ASSERT_NE (instance, nullptr) << error;
    // A fresh instance's own state, written unchanged, must still render one full bar.
    const auto project = rawstate::get (*instance);
    juce::TemporaryFile input (".tsro");
    ASSERT_TRUE (input.getFile().replaceWithData (project.getData(), project.getSize()));

    auto settings = exactSettings();
    settings.state = input.getFile();
    settings.bars = 1.0;
    EXPECT_EQ (renderfixture::render (settings, error).getNumSamples(), barFrames) << error;
}

// Returns null when no registered format can read the file.
std::unique_ptr<juce::AudioFormatReader> openWav (const juce::File& file)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    return std::unique_ptr<juce::AudioFormatReader> (formats.createReaderFor (file));
}

// The file written block by block holds the render as it came, in 24-bit integers or 32-bit floats,
// also when the blocks do not divide the length.
TEST (PatternRender, WritesTheRenderToAWavBlockByBlock)
{
    for (const int bits : { 24, 32 })
    {
        auto settings = exactSettings();
        // Half a bar is 48000 frames, rendered in blocks of 1000.
        settings.bars = 0.5;
        settings.blockSize = 1000;
        juce::String error;
        const auto audio = renderfixture::render (settings, error);
        ASSERT_EQ (audio.getNumSamples(), barFrames / 2) << error;

        juce::TemporaryFile file (".wav");
        patternrender::Levels levels;
        ASSERT_TRUE (patternrender::renderWav (settings, file.getFile(), bits, levels, error)) << error;
        // The levels gathered while writing must match those measured on the in-memory render.
        // Peak must be exact; rms is compared within float rounding.
        EXPECT_EQ (levels.peak, patternrender::measure (audio).peak);
        EXPECT_FLOAT_EQ (levels.rms, patternrender::measure (audio).rms);

        const auto reader = openWav (file.getFile());
        ASSERT_NE (reader, nullptr);
        EXPECT_EQ (reader->lengthInSamples, audio.getNumSamples());
        EXPECT_EQ (reader->numChannels, 2u);
        EXPECT_EQ (reader->sampleRate, 48000.0);
        EXPECT_EQ (reader->bitsPerSample, (unsigned int)bits);
        juce::AudioBuffer<float> read (2, audio.getNumSamples());
        ASSERT_TRUE (reader->read (&read, 0, read.getNumSamples(), 0, true, true));
        // 1/8388608 is 2 to the power -23, one step of a 24-bit sample on the -1 to 1 scale. A
        // 32-bit float file must read back exactly.
        const float step = bits == 32 ? 0.0f : 1.0f / 8388608.0f;
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < audio.getNumSamples(); ++i)
                ASSERT_NEAR (read.getSample (c, i), audio.getSample (c, i), step)
                    << bits << " bits, frame " << i;
    }
}

TEST (PatternRender, SaysWhichFileItCouldNotWrite)
{
    auto settings = exactSettings();
    settings.bars = 0.25;
    juce::TemporaryFile folder;
    // The folder's TemporaryFile path is never created, so "missing/mix.wav" has no parent folder
    // to write into.
    const auto file = folder.getFile().getChildFile ("missing/mix.wav");
    juce::String error;
    patternrender::Levels levels;
    EXPECT_FALSE (patternrender::renderWav (settings, file, 24, levels, error));
    EXPECT_EQ (error, "Unable to write " + file.getFullPathName());
    // Nothing may be left behind at the path after the failed write.
    EXPECT_FALSE (file.exists());
}

// A render the instance refuses leaves a file already at the path as it was.
TEST (PatternRender, LeavesTheFileAloneWhenTheRenderCannotStart)
{
    juce::TemporaryFile file (".wav");
    // Marks the file so the test can see whether the failed render touched it.
    ASSERT_TRUE (file.getFile().replaceWithText ("earlier"));
    auto settings = exactSettings();
    settings.bundle = juce::File ("/nonexistent/Tessaro.vst3");
    juce::String error;
    patternrender::Levels levels;
    EXPECT_FALSE (patternrender::renderWav (settings, file.getFile(), 24, levels, error));
    EXPECT_EQ (file.getFile().loadFileAsString(), "earlier");
}
} // namespace
