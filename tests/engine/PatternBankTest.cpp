// The pattern bank: which pattern plays (selected from the window, the program list or a MIDI program
// change; queued to the wrap while the sequencer runs, at once while it is stopped), the chain on
// both clocks, a locate into a chain, step velocities and recorded velocities.
#include "SequencerFixture.h"

#include <array>
#include <string>
#include <vector>

namespace
{
struct Sound
{
    int frame, track;
    bool operator== (const Sound&) const = default;
};

std::ostream& operator<< (std::ostream& s, const Sound& sound)
{
    return s << "{" << sound.frame << ", track " << sound.track << "}";
}

// Every pad holds a one-frame sample of its own level, so the value of a frame tells which single
// track sounded on it. Pattern k (index k - 1) plays track k - 1 on every step, for k up to 8; the
// steps are 6000 frames apart (120 BPM at 48 kHz).
class Bank : public Sequencer
{
protected:
    void SetUp() override
    {
        Sequencer::SetUp();
        for (int p = 0; p < TessaroProcessor::numPads; ++p)
        {
            load ({ 0.05f * (float)(p + 1) }, rate, p);
            EngineTestAccess::trigger (processor, p, 36 + p, 1.0f, false);
            juce::AudioBuffer<float> frame (2, 1);
            EngineTestAccess::render (processor, frame, 0);
            signature[(size_t)p] = frame.getSample (0, 0);
        }
        for (int k = 0; k < TessaroProcessor::numPads; ++k)
            for (int t = 0; t < TessaroProcessor::numPads; ++t)
                processor.patterns[(size_t)k].words[(size_t)t] = t == k ? 0xffff : 0;
    }

    // Runs `frames` frames in blocks of `blockSize` (the last one shorter), as play() does, with
    // `midiAt` called for each block to add events (frames relative to the block), and returns the
    // frames that sounded with the track that sounded on each (-1: no single track).
    std::vector<Sound>
    sounds (int frames, int blockSize,
            const std::function<void (int first, int count, juce::MidiBuffer&)>& midiAt = {})
    {
        std::vector<Sound> heard;
        juce::MidiBuffer midi;
        for (int done = 0; done < frames; done += blockSize)
        {
            const int count = std::min (blockSize, frames - done);
            juce::AudioBuffer<float> block (2, count);
            midi.clear();
            if (midiAt)
                midiAt (elapsed, count, midi);
            processor.processBlock (block, midi);
            for (int i = 0; i < count; ++i)
                if (const float value = block.getSample (0, i); value != 0.0f)
                {
                    const auto found = std::find (signature.begin(), signature.end(), value);
                    heard.push_back (
                        { elapsed + i, found == signature.end() ? -1 : (int)(found - signature.begin()) });
                }
            elapsed += count;
            if (host.ppq.has_value() && host.playing)
                *host.ppq += count * host.bpm.value_or (120.0) / (60.0 * rate);
        }
        return heard;
    }

    // The sounds of steps every 6000 frames from `first` to before `end`, each played by the track
    // `trackAt` gives for its frame.
    static std::vector<Sound> everyStep (int first, int end, const std::function<int (int frame)>& trackAt)
    {
        std::vector<Sound> expected;
        for (int frame = first; frame < end; frame += 6000)
            expected.push_back ({ frame, trackAt (frame) });
        return expected;
    }

    void start (bool locked, double ppq = 0.0)
    {
        if (locked)
            lockToHost (ppq);
        else
            processor.playing = true;
    }

    std::array<float, TessaroProcessor::numPads> signature{};
};

enum class Source
{
    window,
    programList,
    midiEvent
};

struct SelectionCase
{
    Source source;
    bool locked;
    int blockSize;
};

std::string caseName (const SelectionCase& c)
{
    const char* sources[] = { "Window", "ProgramList", "MidiEvent" };
    return std::string (sources[(int)c.source]) + (c.locked ? "Locked" : "OwnClock") + "Blocks" +
           std::to_string (c.blockSize);
}

std::vector<SelectionCase> selectionCases()
{
    std::vector<SelectionCase> cases;
    for (const auto source : { Source::window, Source::programList, Source::midiEvent })
        for (const bool locked : { false, true })
            for (const int blockSize : { 1, 97, 512 })
                cases.push_back ({ source, locked, blockSize });
    return cases;
}

class Selection : public Bank, public testing::WithParamInterface<SelectionCase>
{
protected:
    // Selects pattern `index` from the case's source at frame `frame` (a MIDI program change lands
    // in the block holding that frame, on it), running the frames before it.
    std::vector<Sound> selectAt (int frame, int index)
    {
        const auto source = GetParam().source;
        auto heard = sounds (frame, GetParam().blockSize);
        if (source == Source::window)
            processor.selectPattern (index);
        else if (source == Source::programList)
            processor.setCurrentProgram (index);
        if (source != Source::midiEvent)
            return heard;

        const auto later =
            sounds (GetParam().blockSize, GetParam().blockSize,
                    [&] (int first, int, juce::MidiBuffer& midi)
                    { midi.addEvent (juce::MidiMessage::programChange (1, index), frame - first); });
        heard.insert (heard.end(), later.begin(), later.end());
        return heard;
    }
};

TEST_P (Selection, WhileRunningLandsOnTheWrap)
{
    start (GetParam().locked);
    auto heard = selectAt (6000 * 5 + 10, 1);
    const auto rest = sounds (6000 * 20 - elapsed, GetParam().blockSize);
    heard.insert (heard.end(), rest.begin(), rest.end());

    EXPECT_EQ (heard, everyStep (0, 6000 * 20, [] (int frame) { return frame < 6000 * 16 ? 0 : 1; }));
    EXPECT_EQ (processor.playingPattern.load(), 1);
}

TEST_P (Selection, WhileStoppedIsImmediate)
{
    // Started later at a position inside the pattern (step 4 on the host's clock), the selected
    // pattern plays from the first step.
    auto heard = selectAt (1000, 2);
    EXPECT_TRUE (heard.empty());
    sounds (GetParam().blockSize, GetParam().blockSize);
    EXPECT_EQ (processor.playingPattern.load(), 2);

    const int startFrame = elapsed;
    start (GetParam().locked, 0.5);
    heard = sounds (6000 * 3, GetParam().blockSize);
    ASSERT_FALSE (heard.empty());
    EXPECT_EQ (heard, everyStep (startFrame, startFrame + 6000 * 3, [] (int) { return 2; }));
}

INSTANTIATE_TEST_SUITE_P (Bank, Selection, testing::ValuesIn (selectionCases()),
                          [] (const auto& p) { return caseName (p.param); });

struct ProgramChangeCase
{
    int channelParameter, messageChannel, program;
    int selected; // the selected pattern index after it (0 before)
};

class ProgramChange : public Bank, public testing::WithParamInterface<ProgramChangeCase>
{
};

TEST_P (ProgramChange, SelectsOnTheInstrumentsChannelWithinTheBank)
{
    setParameter ("midiChannel", (float)GetParam().channelParameter);
    sounds (512, 512,
            [this] (int, int, juce::MidiBuffer& midi) {
                midi.addEvent (
                    juce::MidiMessage::programChange (GetParam().messageChannel, GetParam().program), 300);
            });
    EXPECT_EQ (processor.selectedPattern.load(), GetParam().selected);
    EXPECT_EQ (processor.getCurrentProgram(), GetParam().selected);
}

INSTANTIATE_TEST_SUITE_P (Bank, ProgramChange,
                          testing::Values (ProgramChangeCase{ 0, 1, 5, 5 },
                                           ProgramChangeCase{ 0, 16, 15, 15 },
                                           ProgramChangeCase{ 3, 3, 7, 7 }, ProgramChangeCase{ 3, 4, 7, 0 },
                                           ProgramChangeCase{ 0, 1, 16, 0 },
                                           ProgramChangeCase{ 0, 1, 127, 0 }));

struct ClockCase
{
    bool locked;
    int blockSize;
};

std::vector<ClockCase> clockCases()
{
    std::vector<ClockCase> cases;
    for (const bool locked : { false, true })
        for (const int blockSize : { 1, 97, 512 })
            cases.push_back ({ locked, blockSize });
    return cases;
}

class Chain : public Bank, public testing::WithParamInterface<ClockCase>
{
protected:
    void SetUp() override
    {
        Bank::SetUp();
        setParameter ("length", 4.0f);
        processor.setChain ({ 1, 0, 2 });
        processor.chainOn = true;
    }
};

TEST_P (Chain, PlaysItsEntriesInOrderAndLoops)
{
    start (GetParam().locked);
    const auto heard = sounds (6000 * 4 * 5, GetParam().blockSize);
    const int tracks[] = { 1, 0, 2, 1, 0 };
    EXPECT_EQ (heard, everyStep (0, 6000 * 20, [&] (int frame) { return tracks[frame / 24000]; }));
}

TEST_P (Chain, SwitchedOffPlaysTheSelectedPatternFromTheWrap)
{
    start (GetParam().locked);
    processor.selectPattern (3);
    auto heard = sounds (6000 * 5 + 10, GetParam().blockSize);
    processor.chainOn = false;
    const auto rest = sounds (6000 * 12 - elapsed, GetParam().blockSize);
    heard.insert (heard.end(), rest.begin(), rest.end());
    const int tracks[] = { 1, 0, 3 };
    EXPECT_EQ (heard, everyStep (0, 6000 * 12, [&] (int frame) { return tracks[frame / 24000]; }));
}

TEST_P (Chain, PublishesTheEntryThatPlays)
{
    start (GetParam().locked);
    sounds (12000, GetParam().blockSize); // the middle of the first pass
    for (const int entry : { 0, 1, 2, 0, 1 })
    {
        EXPECT_EQ (processor.playingChainEntry.load(), entry);
        sounds (24000, GetParam().blockSize);
    }
    processor.chainOn = false;
    sounds (24000, GetParam().blockSize);
    EXPECT_EQ (processor.playingChainEntry.load(), -1) << "none once the chain is off";
}

INSTANTIATE_TEST_SUITE_P (Bank, Chain, testing::ValuesIn (clockCases()),
                          [] (const auto& p)
                          {
                              return std::string (p.param.locked ? "Locked" : "OwnClock") + "Blocks" +
                                     std::to_string (p.param.blockSize);
                          });

TEST_F (Bank, TheOwnClockStartsTheChainFromItsFirstEntryAtPlay)
{
    setParameter ("length", 4.0f);
    processor.setChain ({ 1, 0, 2 });
    processor.chainOn = true;
    processor.playing = true;
    sounds (6000 * 4 * 2, 512);
    processor.stop();
    sounds (1024, 512);
    processor.playing = true;
    const int first = elapsed;
    const auto heard = sounds (6000 * 8, 512);
    const int tracks[] = { 1, 0 };
    EXPECT_EQ (heard, everyStep (first, first + 6000 * 8,
                                 [&] (int frame) { return tracks[(frame - first) / 24000]; }));
}

struct LocateCase
{
    double beat; // where the host locates to
    int blockSize;
    int firstTrack;  // the track the located frame plays
    int secondTrack; // the track the next pass plays
};

class Locate : public Bank, public testing::WithParamInterface<LocateCase>
{
};

// A pass of four steps is one beat: pass n plays the chain's entry n modulo 3.
TEST_P (Locate, IntoTheMiddleOfAChainPlaysItsEntryFromTheLocatedFrame)
{
    setParameter ("length", 4.0f);
    processor.setChain ({ 0, 1, 2 });
    processor.chainOn = true;
    lockToHost (0.0);
    sounds (6000 * 3 + 10, GetParam().blockSize);

    host.ppq = GetParam().beat;
    const int located = elapsed;
    const auto heard = sounds (24000, GetParam().blockSize);
    ASSERT_FALSE (heard.empty());
    EXPECT_EQ (heard.front(), (Sound{ located, GetParam().firstTrack }));
    // The next pass starts where the position reaches the next whole beat.
    const double toNextPass = std::ceil (GetParam().beat + 1.0e-9) - GetParam().beat;
    const int nextPass = located + (int)std::ceil (toNextPass * 24000.0 - 1.0e-6);
    for (const auto& sound : heard)
        EXPECT_EQ (sound.track, sound.frame < nextPass ? GetParam().firstTrack : GetParam().secondTrack)
            << sound;
}

INSTANTIATE_TEST_SUITE_P (Bank, Locate,
                          testing::Values (LocateCase{ 7.5, 1, 1, 2 }, LocateCase{ 7.5, 97, 1, 2 },
                                           LocateCase{ 7.5, 512, 1, 2 }, LocateCase{ 4.25, 512, 1, 2 },
                                           LocateCase{ 302.7, 97, 2, 0 }, LocateCase{ -0.6, 97, 2, 0 }));

// A step of velocity v and a MIDI note of velocity v start the same voice: the same frames, bit for
// bit, on a ramp that lasts past the attack.
class StepVelocity : public Bank, public testing::WithParamInterface<int>
{
};

TEST_P (StepVelocity, ScalesTheVoiceExactlyAsAMidiNoteOfThatVelocity)
{
    load (rampFrames (400), rate, 2);
    auto renderFrom = [&] (const std::function<void (juce::MidiBuffer&)>& addNote)
    {
        juce::AudioBuffer<float> block (2, 512);
        juce::MidiBuffer midi;
        addNote (midi);
        processor.processBlock (block, midi);
        processor.stop();
        juce::AudioBuffer<float> silence (2, 512);
        processor.processBlock (silence, midi);
        return block;
    };

    for (auto& pattern : processor.patterns)
        for (auto& word : pattern.words)
            word = 0;
    processor.pattern[2] = 1;
    processor.patterns[0].velocities[2][0] = (uint8_t)GetParam();
    processor.playing = true;
    const auto stepped = renderFrom ([] (juce::MidiBuffer&) {});
    const auto played =
        renderFrom ([this] (juce::MidiBuffer& midi)
                    { midi.addEvent (juce::MidiMessage::noteOn (1, 38, (juce::uint8)GetParam()), 0); });

    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < 512; ++i)
            ASSERT_EQ (stepped.getSample (channel, i), played.getSample (channel, i)) << channel << ", " << i;
    EXPECT_NE (stepped.getSample (0, 100), 0.0f);
}

INSTANTIATE_TEST_SUITE_P (Bank, StepVelocity, testing::Values (1, 40, 64, 100, 126, 127));

struct RecordedCase
{
    int velocity; // MIDI velocity of the hit; 0: the window's key
    int pattern;  // the pattern playing
    int stored;   // the velocity stored
};

class RecordedVelocity : public Bank, public testing::WithParamInterface<RecordedCase>
{
};

TEST_P (RecordedVelocity, IsTheHitsOwnInThePatternThatPlays)
{
    for (auto& pattern : processor.patterns)
        for (auto& word : pattern.words)
            word = 0;
    processor.selectPattern (GetParam().pattern);
    processor.recording = true;
    processor.playing = true;
    sounds (6000 * 2 + 100, 512); // step 2 sounds
    if (GetParam().velocity > 0)
        sounds (1, 1,
                [this] (int, int, juce::MidiBuffer& midi)
                { midi.addEvent (juce::MidiMessage::noteOn (1, 39, (juce::uint8)GetParam().velocity), 0); });
    else
    {
        processor.keyboardState.noteOn (1, 39, 1.0f);
        sounds (1, 1);
    }

    const auto& into = processor.patterns[(size_t)GetParam().pattern];
    EXPECT_EQ (into.words[3].load(), 1u << 2);
    EXPECT_EQ (into.velocities[3][2].load(), GetParam().stored);
    EXPECT_EQ (processor.patterns[(size_t)(1 - GetParam().pattern)].words[3].load(), 0u);
}

INSTANTIATE_TEST_SUITE_P (Bank, RecordedVelocity,
                          testing::Values (RecordedCase{ 90, 0, 90 }, RecordedCase{ 1, 1, 1 },
                                           RecordedCase{ 127, 1, 127 }, RecordedCase{ 0, 0, 127 },
                                           RecordedCase{ 0, 1, 127 }));
} // namespace
