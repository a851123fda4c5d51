// The pattern as a MIDI file, read back with the framework's reader: every step at its tick, swung
// as the sequencer plays it, over a pattern length that does not divide the bar.
#include "PatternMidi.h"
#include "RenderFixture.h"

#include <tuple>

namespace
{
// (tick, note-on 1 or note-off 0, note, channel, velocity)
using Event = std::tuple<int, int, int, int, int>;

std::vector<Event> noteEvents (const juce::MidiMessageSequence& track)
{
    std::vector<Event> events;
    for (const auto* holder : track)
    {
        const auto& m = holder->message;
        if (m.isNoteOnOrOff())
            events.emplace_back ((int)m.getTimeStamp(), m.isNoteOn() ? 1 : 0, m.getNoteNumber(),
                                 m.getChannel(), m.isNoteOn() ? (int)m.getVelocity() : 0);
    }
    std::sort (events.begin(), events.end());
    return events;
}

// The sixteenth n of the file (from 0) in ticks: the even ones on the straight grid, the odd ones
// pushed to the swing's share of their eighth note.
int tickOf (int n, double swingPercent)
{
    return n % 2 == 0 ? n * 240 : (n - 1) * 240 + juce::roundToInt (swingPercent / 50.0 * 240.0);
}

class PatternMidi : public testing::TestWithParam<double>
{
};

// Two bars of length-12 pattern at 120 BPM on channel 3 with pad 1 on note 40: pad 1 plays every
// step, pad 4 steps 0, 5 and 10, pad 8 only step 15, which a length of 12 never reaches.
TEST_P (PatternMidi, PutsEveryStepOnItsTick)
{
    const double swing = GetParam();
    const std::array<int, 8> words{ 0xffff, 0, 0, 0x0421, 0, 0, 0, 0x8000 };
    const auto project = renderfixture::project (
        [&] (juce::ValueTree& document)
        {
            renderfixture::setParameter (document, "length", 12);
            renderfixture::setParameter (document, "noteBase", 40);
            renderfixture::setParameter (document, "midiChannel", 3);
            renderfixture::setPatterns (document, words);
        });
    ASSERT_NE (project, nullptr);
    auto settings = renderfixture::exactSettings();
    settings.state = project->getFile();
    settings.bars = 2.0;
    settings.swing = (float)swing;

    juce::TemporaryFile file (".mid");
    juce::String error;
    ASSERT_TRUE (patternrender::writeMidi (settings, file.getFile(), error)) << error;

    juce::FileInputStream stream (file.getFile());
    juce::MidiFile midi;
    int format = -1;
    ASSERT_TRUE (midi.readFrom (stream, true, &format));
    EXPECT_EQ (format, 0);
    EXPECT_EQ (midi.getTimeFormat(), 960);
    ASSERT_EQ (midi.getNumTracks(), 1);
    const auto& track = *midi.getTrack (0);

    double secondsPerQuarter = 0.0;
    for (const auto* holder : track)
        if (holder->message.isTempoMetaEvent())
            secondsPerQuarter = holder->message.getTempoSecondsPerQuarterNote();
    EXPECT_DOUBLE_EQ (secondsPerQuarter, 0.5);
    EXPECT_TRUE (track.getEventPointer (track.getNumEvents() - 1)->message.isEndOfTrackMetaEvent());
    EXPECT_EQ (track.getEndTime(), 2 * 4 * 960) << "the file ends with its second bar";

    std::vector<Event> expected;
    for (int n = 0; n < 32; ++n)
        for (int pad = 0; pad < 8; ++pad)
            if ((words[(size_t)pad] >> (n % 12)) & 1)
            {
                expected.emplace_back (tickOf (n, swing), 1, 40 + pad, 3, 127);
                expected.emplace_back (n < 31 ? tickOf (n + 1, swing) : 7680, 0, 40 + pad, 3, 0);
            }
    std::sort (expected.begin(), expected.end());
    EXPECT_EQ (noteEvents (track), expected);
}

INSTANTIATE_TEST_SUITE_P (Swing, PatternMidi, testing::Values (50.0, 75.0),
                          [] (const auto& p) { return "Swing" + std::to_string ((int)p.param); });

// The MIDI steps fall where the audio's do: a lone Snare hit per step sounds from the frame nearest
// its note's tick.
TEST (PatternMidiAndAudio, StepsSoundAtTheirNotesTicks)
{
    const auto project = renderfixture::project (
        [] (juce::ValueTree& document) {
            renderfixture::setPatterns (document, { 0, 0x0202, 0, 0, 0, 0, 0, 0 });
        });
    ASSERT_NE (project, nullptr);
    auto settings = renderfixture::exactSettings();
    settings.state = project->getFile();
    settings.bars = 1.0;
    settings.swing = 62.0f;

    juce::TemporaryFile file (".mid");
    juce::String error;
    ASSERT_TRUE (patternrender::writeMidi (settings, file.getFile(), error)) << error;
    juce::FileInputStream stream (file.getFile());
    juce::MidiFile midi;
    ASSERT_TRUE (midi.readFrom (stream));
    const auto audio = renderfixture::render (settings, error);
    ASSERT_GT (audio.getNumSamples(), 0) << error;

    std::vector<int> onsets;
    for (const auto* holder : *midi.getTrack (0))
        if (holder->message.isNoteOn())
            onsets.push_back ((int)holder->message.getTimeStamp());
    // Steps 1 and 9 lie 62 % into the first and fifth eighth notes: frames 7440 and 55440.
    ASSERT_EQ (onsets, (std::vector<int>{ 298, 1920 + 298 }));

    for (const int tick : onsets)
    {
        const int frame = tick * 25; // 24000 frames a quarter note, 960 ticks: within 12 of the onset
        EXPECT_EQ (audio.getMagnitude (frame - 40, 20), 0.0f) << tick;
        EXPECT_GT (audio.getMagnitude (frame - 12, 24), 0.0f) << tick;
    }
}
} // namespace

namespace
{
TEST (PatternMidiErrors, SayWhyNoFileWasWritten)
{
    auto settings = renderfixture::exactSettings();
    settings.bundle = juce::File ("/nonexistent/Tessaro.vst3");
    juce::TemporaryFile file (".mid");
    juce::String error;
    EXPECT_FALSE (patternrender::writeMidi (settings, file.getFile(), error));
    EXPECT_TRUE (error.contains ("/nonexistent")) << error;
    EXPECT_FALSE (file.getFile().exists());

    settings = renderfixture::exactSettings();
    error.clear();
    EXPECT_FALSE (patternrender::writeMidi (
        settings, file.getFile().getChildFile ("missing-folder/pattern.mid"), error));
    EXPECT_FALSE (error.isEmpty());
}
} // namespace

namespace
{
// Every frame of the render looked at in turn, as the sequencer does: a step fires when it differs
// from the last one fired, and a one-step pattern fires on every new sixteenth. Each frame's
// position counts from the host's first, which every later block's agrees with.
std::vector<patternrender::Firing> everyFrame (const patternrender::Settings& settings,
                                               const patternrender::PatternDocument& pattern)
{
    std::vector<patternrender::Firing> result;
    int last = -1;
    int lastSixteenth = -1;
    const auto total = patternrender::totalFrames (settings);
    for (juce::int64 frame = 0; frame < total; ++frame)
    {
        const double beat = patternrender::hostBeat (settings, 0) +
                            (double)frame * settings.tempo / (60.0 * settings.sampleRate);
        const double eighth = std::floor (2.0 * beat);
        const int sixteenth = (int)(2.0 * eighth) + (beat - eighth / 2.0 >= pattern.swing / 2.0 ? 1 : 0);
        const int step = sixteenth % pattern.length;
        if (step != last || (pattern.length == 1 && sixteenth != lastSixteenth))
        {
            result.push_back ({ frame, beat, step });
            last = step;
            lastSixteenth = sixteenth;
        }
    }
    return result;
}

struct ClockCase
{
    double sampleRate, tempo, swing;
    int blockSize, length;
};

void PrintTo (const ClockCase& c, std::ostream* os)
{
    *os << c.sampleRate << " Hz, " << c.tempo << " BPM, swing " << c.swing << ", blocks of " << c.blockSize
        << ", length " << c.length;
}

class Firings : public testing::TestWithParam<ClockCase>
{
};

TEST_P (Firings, AreTheFramesWhereTheSequencerFiresItsSteps)
{
    const auto& c = GetParam();
    patternrender::Settings settings;
    settings.sampleRate = c.sampleRate;
    settings.tempo = c.tempo;
    settings.blockSize = c.blockSize;
    settings.bars = 3.3;
    patternrender::PatternDocument pattern;
    pattern.swing = c.swing;
    pattern.length = c.length;

    const auto expected = everyFrame (settings, pattern);
    const auto actual = patternrender::firings (settings, pattern);
    ASSERT_EQ (actual.size(), expected.size());
    for (size_t k = 0; k < expected.size(); ++k)
    {
        EXPECT_EQ (actual[k].frame, expected[k].frame) << k;
        EXPECT_EQ (actual[k].step, expected[k].step) << k;
        EXPECT_EQ (actual[k].beat, expected[k].beat) << k;
    }
}

INSTANTIATE_TEST_SUITE_P (Clocks, Firings,
                          testing::Values (ClockCase{ 48000.0, 120.0, 0.5, 375, 16 },
                                           ClockCase{ 44100.0, 97.3, 0.63, 333, 12 },
                                           ClockCase{ 8000.0, 240.0, 0.75, 1, 7 },
                                           ClockCase{ 192000.0, 41.7, 0.58, 4096, 1 },
                                           ClockCase{ 22050.0, 999.0, 0.71, 64, 2 }),
                          [] (const auto& p) { return "Case" + std::to_string (p.index); });

// Positions far past 2^31 frames: the step starting bar 29999 sits on that bar's first tick.
TEST (PatternMidiTicks, CountPastTwoToTheThirtyOneFrames)
{
    patternrender::Settings settings;
    settings.bars = 30000.0;
    EXPECT_EQ (patternrender::totalFrames (settings), 30000LL * 96000);
    EXPECT_EQ (patternrender::tickAt (patternrender::hostBeat (settings, 29999LL * 96000)), 29999LL * 3840);
}

juce::MidiFile readMidi (const juce::File& file)
{
    juce::FileInputStream stream (file);
    juce::MidiFile midi;
    EXPECT_TRUE (stream.openedOk() && midi.readFrom (stream));
    return midi;
}

class LongMidiExport : public testing::TestWithParam<int>
{
};

// The program writes every bar's notes of the demo pattern, one bar a pattern pass.
TEST_P (LongMidiExport, WritesTheNotesOfEveryBar)
{
    const int bars = GetParam();
    juce::String error;
    const auto demo = patternrender::readDocument (renderfixture::exactSettings(), error);
    ASSERT_TRUE (demo.document.isValid()) << error;
    ASSERT_EQ (demo.length, 16);
    int notesPerBar = 0;
    for (const auto word : demo.words)
        notesPerBar += juce::countNumberOfBits ((juce::uint32)word);

    juce::TemporaryFile file (".mid");
    juce::ChildProcess program;
    ASSERT_TRUE (program.start (juce::StringArray{ TESSARO_RENDER_PROGRAM, "--bars", juce::String (bars),
                                                   "--midi", file.getFile().getFullPathName() }));
    const auto output = program.readAllProcessOutput();
    ASSERT_EQ (program.getExitCode(), 0u) << output;

    const auto midi = readMidi (file.getFile());
    ASSERT_EQ (midi.getNumTracks(), 1);
    const auto& track = *midi.getTrack (0);
    int noteOns = 0;
    double lastBarStart = -1.0;
    for (const auto* holder : track)
        if (holder->message.isNoteOn())
        {
            ++noteOns;
            if (lastBarStart < 0.0 && holder->message.getTimeStamp() >= (bars - 1) * 3840.0)
                lastBarStart = holder->message.getTimeStamp();
        }
    EXPECT_EQ (noteOns, bars * notesPerBar);
    EXPECT_EQ (lastBarStart, (bars - 1) * 3840.0);
    EXPECT_EQ (track.getEndTime(), bars * 3840.0);
}

INSTANTIATE_TEST_SUITE_P (Bars, LongMidiExport, testing::Values (22400, 30000),
                          [] (const auto& p) { return "Bars" + std::to_string (p.param); });
} // namespace
