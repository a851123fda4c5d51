// The LV2 build as an LV2 host sees it: found in the build's bundle by its URI, with the VST3's
// name, parameters and window; playing notes and following the host's transport exactly as the
// VST3 bundle does; opening its editor inside a host window; keeping its state through a host's
// session file.
#include "HostState.h"
#include "Lv2Host.h"
#include "support/OggVorbisCrafting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <optional>

namespace
{
constexpr double rate = 48000.0;

class Lv2Bundle : public testing::Test
{
protected:
    lv2host::World world{ lv2host::builtBundle() };

    std::unique_ptr<lv2host::Instance> instantiate (int blockSize)
    {
        return world.instantiate (lv2host::pluginUri(), rate, blockSize);
    }
};

// Notes on every pad at several velocities, some within a block and some on its edges, with note-offs.
juce::MidiBuffer notesOfBlock (int block, int blockSize)
{
    juce::MidiBuffer midi;
    const auto at = [&] (int frame, const juce::MidiMessage& message)
    {
        if (frame / blockSize == block)
            midi.addEvent (message, frame % blockSize);
    };
    const int velocities[] = { 127, 100, 64, 1 };
    for (int pad = 0; pad < 8; ++pad)
    {
        const int start = 1000 + pad * 2777;
        at (start, juce::MidiMessage::noteOn (1, 36 + pad, (juce::uint8)velocities[pad % 4]));
        at (start + 6000, juce::MidiMessage::noteOff (1, 36 + pad));
    }
    at (blockSize - 1, juce::MidiMessage::noteOn (2, 38, (juce::uint8)90));
    at (blockSize, juce::MidiMessage::noteOn (16, 43, (juce::uint8)127));
    return midi;
}

// The host's position for a block, or none.
using PositionOf = std::function<std::optional<lv2host::Position> (int block)>;

// Renders `blocks` blocks with the MIDI and host positions given for each.
juce::AudioBuffer<float> renderLv2 (
    lv2host::Instance& instance, int blocks, int blockSize,
    const std::function<juce::MidiBuffer (int)>& midiOf,
    const PositionOf& positionOf = [] (int) { return std::nullopt; })
{
    juce::AudioBuffer<float> out (2, blocks * blockSize);
    for (int b = 0; b < blocks; ++b)
    {
        std::vector<lv2host::MidiEvent> events;
        for (const auto metadata : midiOf (b))
            events.push_back (
                { (uint32_t)metadata.samplePosition, { metadata.data, metadata.data + metadata.numBytes } });
        const auto block = instance.run (events, blockSize, positionOf (b));
        for (int c = 0; c < 2; ++c)
            out.copyFrom (c, b * blockSize, block[(size_t)c].data(), blockSize);
    }
    return out;
}

juce::MidiBuffer noMidi (int)
{
    return {};
}

int mismatches (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, float tolerance)
{
    int count = 0;
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < a.getNumSamples(); ++i)
            count += std::abs (a.getSample (c, i) - b.getSample (c, i)) > tolerance ? 1 : 0;
    return count;
}

TEST_F (Lv2Bundle, PublishesTheInstrumentWithTheVst3sNameParametersAndWindow)
{
    const auto description = world.describe (lv2host::pluginUri());
    ASSERT_TRUE (description.has_value())
        << "no plug-in " << lv2host::pluginUri() << " in " << lv2host::builtBundle();
    EXPECT_EQ (description->name, "Tessaro");

    juce::StringArray audioOutputs, audioInputs;
    int midiInputs = 0;
    for (const auto& port : description->ports)
    {
        if (port.kind == lv2host::Port::Kind::audio)
            (port.input ? audioInputs : audioOutputs).add (port.symbol);
        midiInputs += port.input && port.takesMidi ? 1 : 0;
    }
    EXPECT_EQ (audioOutputs, juce::StringArray ("audio_out_1", "audio_out_2"));
    EXPECT_TRUE (audioInputs.isEmpty());
    EXPECT_EQ (midiInputs, 1);

    juce::String error;
    auto vst3 = pluginhost::load (pluginhost::builtBundle(), rate, 512, error);
    ASSERT_NE (vst3, nullptr) << error;
    EXPECT_EQ (description->parameterLabels.size(), 7u);
    for (const auto& label : description->parameterLabels)
        EXPECT_NE (pluginhost::parameterNamed (*vst3, label), nullptr) << label;

    const auto& uis = description->uiClasses;
    EXPECT_NE (std::find (uis.begin(), uis.end(), "http://lv2plug.in/ns/extensions/ui#X11UI"), uis.end());

    // The VST3's one program sets nothing; as an LV2 preset it would be a preset that does nothing.
    EXPECT_TRUE (description->presets.empty()) << description->presets.front();
}

// A host embeds the plug-in's window in one of its own: the editor opens at its initial size and
// asks the host for that size.
TEST_F (Lv2Bundle, OpensTheEditorInsideTheHostsWindow)
{
    auto instance = instantiate (512);
    ASSERT_NE (instance, nullptr);
    const auto window = instance->openWindow (300);
    ASSERT_TRUE (window.has_value()) << "no X11 interface, or no display";
    EXPECT_TRUE (window->embedded);
    EXPECT_EQ (window->width, 1000);
    EXPECT_EQ (window->height, 800);
    EXPECT_EQ (window->askedWidth, 1000);
    EXPECT_EQ (window->askedHeight, 800);
}

// Both bundles run the same processor code on the same blocks and MIDI bytes (VST3 carries the
// velocity as a float of n / 127, which converts back to the same byte), so the audio is
// identical to the bit.
class Lv2MatchesVst3 : public Lv2Bundle, public testing::WithParamInterface<int>
{
};

TEST_P (Lv2MatchesVst3, NotesThroughTheAtomInputSoundAsThroughTheVst3Bundle)
{
    const int blockSize = GetParam();
    const int blocks = 48000 / blockSize;
    auto lv2 = instantiate (blockSize);
    ASSERT_NE (lv2, nullptr);
    juce::String error;
    auto vst3 = pluginhost::load (pluginhost::builtBundle(), rate, blockSize, error);
    ASSERT_NE (vst3, nullptr) << error;

    const auto midiOf = [blockSize] (int block) { return notesOfBlock (block, blockSize); };
    const auto fromLv2 = renderLv2 (*lv2, blocks, blockSize, midiOf);

    juce::AudioBuffer<float> fromVst3 (2, blocks * blockSize), block (2, blockSize);
    for (int b = 0; b < blocks; ++b)
    {
        auto midi = midiOf (b);
        block.clear();
        vst3->processBlock (block, midi);
        for (int c = 0; c < 2; ++c)
            fromVst3.copyFrom (c, b * blockSize, block, c, 0, blockSize);
    }

    EXPECT_GT (fromLv2.getMagnitude (0, fromLv2.getNumSamples()), 0.1f);
    EXPECT_EQ (mismatches (fromLv2, fromVst3, 0.0f), 0);
}

// With Sync DAW on (the default) the sequencer follows the host's position: the demo pattern plays
// from the LV2 host's time:Position as from the VST3 host's play head.
TEST_P (Lv2MatchesVst3, ThePatternFollowsTheHostsPositionAsInTheVst3Bundle)
{
    const int blockSize = GetParam();
    const int blocks = 96000 / blockSize; // a bar at 120 BPM
    auto lv2 = instantiate (blockSize);
    ASSERT_NE (lv2, nullptr);
    juce::String error;
    auto vst3 = pluginhost::load (pluginhost::builtBundle(), rate, blockSize, error);
    ASSERT_NE (vst3, nullptr) << error;

    // Every block says where the host is, as hoststate::render() does for the VST3 bundle.
    const auto fromLv2 =
        renderLv2 (*lv2, blocks, blockSize, noMidi,
                   [blockSize] (int b) {
                       return lv2host::Position{ (double)(b * blockSize) / rate * 120.0 / 60.0, 120.0, true };
                   });
    const auto fromVst3 =
        hoststate::render (*vst3, 0, blocks, blockSize, rate, [] (int, juce::MidiBuffer&) {});

    EXPECT_GT (fromLv2.getMagnitude (0, fromLv2.getNumSamples()), 0.1f);
    EXPECT_EQ (mismatches (fromLv2, fromVst3, 0.0f), 0);
}

INSTANTIATE_TEST_SUITE_P (Blocks, Lv2MatchesVst3, testing::Values (64, 500, 4000),
                          [] (const auto& p) { return "Block" + std::to_string (p.param); });

// LV2 hosts send their position when the transport starts or jumps, not while it plays on; between
// their messages the pattern keeps to the host's clock. Here the host starts at the first beat,
// plays two beats, jumps back and plays two more, and the audio is the VST3 bundle's with the
// position given at every block. (375-frame blocks keep every position exact.)
TEST_F (Lv2Bundle, ThePatternKeepsToTheHostBetweenItsPositionMessages)
{
    constexpr int blockSize = 375, twoBeats = 128;
    auto lv2 = instantiate (blockSize);
    ASSERT_NE (lv2, nullptr);
    juce::String error;
    auto vst3 = pluginhost::load (pluginhost::builtBundle(), rate, blockSize, error);
    ASSERT_NE (vst3, nullptr) << error;

    const auto fromLv2 = renderLv2 (*lv2, 2 * twoBeats, blockSize, noMidi,
                                    [] (int b) -> std::optional<lv2host::Position>
                                    {
                                        if (b % twoBeats == 0)
                                            return lv2host::Position{ 0.0, 120.0, true };
                                        return std::nullopt;
                                    });
    juce::AudioBuffer<float> fromVst3 (2, 2 * twoBeats * blockSize);
    for (int pass = 0; pass < 2; ++pass)
    {
        const auto part =
            hoststate::render (*vst3, 0, twoBeats, blockSize, rate, [] (int, juce::MidiBuffer&) {});
        for (int c = 0; c < 2; ++c)
            fromVst3.copyFrom (c, pass * part.getNumSamples(), part, c, 0, part.getNumSamples());
    }

    EXPECT_GT (fromLv2.getMagnitude (0, fromLv2.getNumSamples()), 0.1f);
    EXPECT_EQ (mismatches (fromLv2, fromVst3, 0.0f), 0);
}

// Hosts send their transport in different shapes and at different times. A script of transport
// changes (the host's clock runs at `bpm` between them) is played through the LV2 bundle by hosts of
// each kind and, as the reference, through the VST3 bundle with its play head set at every block,
// the blocks cut at each change. Both run the same engine on the same frames, so the audio must be
// identical to the bit.
struct TransportChange
{
    int frame;
    double beat;
    bool playing;
};

struct HostCase
{
    const char* name;
    lv2host::Position::Shape shape;
    int beatUnit;
    float beatsPerBar;
    bool everyBlock; // a message at the start of every block, else only at the changes
    double bpm;
    std::vector<TransportChange> changes; // the first at frame 0
    int bypassFrom = 0, bypassTo = 0;     // blocks the host bypasses through lv2:enabled
};

std::ostream& operator<< (std::ostream& os, const HostCase& c)
{
    return os << c.name;
}

class Lv2Hosts : public Lv2Bundle, public testing::WithParamInterface<HostCase>
{
protected:
    // 375 frames are a whole number of 256ths of a beat at 30, 120 and 300 BPM: positions at block
    // starts are exact also in the single precision of time:barBeat.
    static constexpr int blockSize = 375, blocks = 320; // two and a half seconds

    // Where the script's host is at `frame`.
    static TransportChange at (const HostCase& c, int frame)
    {
        auto now = c.changes.front();
        for (const auto& change : c.changes)
            if (change.frame <= frame)
                now = change;
        const double beat = now.playing ? now.beat + (frame - now.frame) * c.bpm / (60.0 * rate) : now.beat;
        return { frame, beat, now.playing };
    }

    static lv2host::Position message (const HostCase& c, int frame, uint32_t inBlock)
    {
        const auto now = at (c, frame);
        lv2host::Position p;
        p.beat = now.beat;
        p.bpm = c.bpm;
        p.playing = now.playing;
        p.frame = inBlock;
        p.shape = c.shape;
        p.beatUnit = c.beatUnit;
        p.beatsPerBar = c.beatsPerBar;
        p.hostFrame = frame;
        return p;
    }

    static bool bypassed (const HostCase& c, int block)
    {
        return block >= c.bypassFrom && block < c.bypassTo;
    }

    static juce::AudioBuffer<float> renderThroughLv2 (lv2host::Instance& instance, const HostCase& c)
    {
        juce::AudioBuffer<float> out (2, blocks * blockSize);
        for (int b = 0; b < blocks; ++b)
        {
            std::vector<lv2host::Position> messages;
            const int start = b * blockSize;
            for (const auto& change : c.changes)
                if (change.frame >= start && change.frame < start + blockSize &&
                    !(c.everyBlock && change.frame == start))
                    messages.push_back (message (c, change.frame, (uint32_t)(change.frame - start)));
            if (c.everyBlock)
                messages.insert (messages.begin(), message (c, start, 0));
            instance.setEnabled (!bypassed (c, b));
            const auto block = instance.run ({}, blockSize, messages);
            for (int ch = 0; ch < 2; ++ch)
                out.copyFrom (ch, start, block[(size_t)ch].data(), blockSize);
        }
        return out;
    }

    static juce::AudioBuffer<float> renderThroughVst3 (juce::AudioPluginInstance& instance, const HostCase& c)
    {
        pluginhost::TestPlayHead head;
        head.bpm = c.bpm;
        instance.setPlayHead (&head);
        juce::AudioBuffer<float> out (2, blocks * blockSize), block (2, blockSize);
        for (int from = 0; from < blocks * blockSize;)
        {
            int to = (from / blockSize + 1) * blockSize;
            for (const auto& change : c.changes)
                if (change.frame > from && change.frame < to)
                    to = change.frame;
            const auto now = at (c, from);
            head.ppq = now.beat;
            head.isPlaying = now.playing;
            instance.getBypassParameter()->setValueNotifyingHost (bypassed (c, from / blockSize) ? 1.0f
                                                                                                 : 0.0f);

            juce::AudioBuffer<float> part (block.getArrayOfWritePointers(), 2, to - from);
            part.clear();
            juce::MidiBuffer midi;
            instance.processBlock (part, midi);
            for (int ch = 0; ch < 2; ++ch)
                out.copyFrom (ch, from, part, ch, 0, to - from);
            from = to;
        }
        instance.setPlayHead (nullptr);
        return out;
    }
};

TEST_P (Lv2Hosts, ThePatternPlaysAsThroughTheVst3Bundle)
{
    const auto& c = GetParam();
    auto lv2 = instantiate (blockSize);
    ASSERT_NE (lv2, nullptr);
    juce::String error;
    auto vst3 = pluginhost::load (pluginhost::builtBundle(), rate, blockSize, error);
    ASSERT_NE (vst3, nullptr) << error;

    const auto fromLv2 = renderThroughLv2 (*lv2, c);
    const auto fromVst3 = renderThroughVst3 (*vst3, c);
    EXPECT_GT (fromLv2.getMagnitude (0, fromLv2.getNumSamples()), 0.1f);
    EXPECT_EQ (mismatches (fromLv2, fromVst3, 0.0f), 0);
}

using Shape = lv2host::Position::Shape;
const TransportChange fromTheStart{ 0, 0.0, true };

INSTANTIATE_TEST_SUITE_P (
    Bundle, Lv2Hosts,
    testing::Values (
        // Ardour: a message every block with the bar and the beat within it, never time:beat.
        HostCase{ "ArdourEveryBlock", Shape::barAndBeat, 4, 4.0f, true, 120.0, { fromTheStart } },
        HostCase{ "ArdourInSixEight", Shape::barAndBeat, 8, 6.0f, true, 120.0, { { 0, 1.75, true } } },
        HostCase{ "ArdourAt300Bpm", Shape::barAndBeat, 4, 4.0f, true, 300.0, { fromTheStart } },
        // A host that speaks only when the transport changes; the clock between is the host's.
        HostCase{ "ChangesOnly", Shape::withBeat, 4, 4.0f, false, 120.0, { fromTheStart } },
        HostCase{ "ChangesOnlyAt30Bpm", Shape::withBeat, 4, 4.0f, false, 30.0, { fromTheStart } },
        HostCase{ "ChangesOnlyAt300Bpm", Shape::barAndBeat, 4, 4.0f, false, 300.0, { fromTheStart } },
        // Messages part-way through a block: a start, and a loop back to the first beat.
        HostCase{ "StartInsideABlock",
                  Shape::barAndBeat,
                  4,
                  4.0f,
                  false,
                  120.0,
                  { { 0, 0.0, false }, { 1037, 0.0, true } } },
        HostCase{ "LoopInsideABlockChangesOnly",
                  Shape::withBeat,
                  4,
                  4.0f,
                  false,
                  120.0,
                  { fromTheStart, { 48123, 0.0, true }, { 96250, 0.0, true } } },
        HostCase{ "LoopInsideABlockEveryBlock",
                  Shape::barAndBeat,
                  4,
                  4.0f,
                  true,
                  120.0,
                  { fromTheStart, { 48123, 0.0, true }, { 96250, 0.0, true } } },
        // A hundred bypassed blocks: the host's clock runs on through them.
        HostCase{ "BypassedChangesOnly", Shape::withBeat, 4, 4.0f, false, 120.0, { fromTheStart }, 20, 120 },
        HostCase{ "BypassedEveryBlock", Shape::barAndBeat, 4, 4.0f, true, 120.0, { fromTheStart }, 20, 120 }),
    [] (const auto& p) { return std::string (p.param.name); });

// A host saves the session to a folder and restores it into a new instance: the instance comes
// back with the parameters set through LV2 and the same document.
TEST_F (Lv2Bundle, StateSavedThroughLv2RestoresThroughLv2)
{
    constexpr int blockSize = 512;
    auto saved = instantiate (blockSize);
    auto restored = instantiate (blockSize);
    auto fresh = instantiate (blockSize);
    ASSERT_TRUE (saved != nullptr && restored != nullptr && fresh != nullptr);

    saved->setParameter ("noteBase", 40.0f);
    saved->setParameter ("master", 0.35f);
    saved->run ({}, blockSize);

    juce::TemporaryFile savedFolder, restoredFolder, freshFolder;
    for (auto* folder : { &savedFolder, &restoredFolder, &freshFolder })
        ASSERT_TRUE (folder->getFile().createDirectory());
    const auto sessionOf = [] (lv2host::Instance& instance, const juce::TemporaryFile& folder)
    { return juce::File (instance.saveState (folder.getFile().getFullPathName().toStdString())); };

    const auto session = sessionOf (*saved, savedFolder);
    ASSERT_TRUE (session.existsAsFile());
    ASSERT_TRUE (restored->restoreState (session.getFullPathName().toStdString()));

    const auto again = sessionOf (*restored, restoredFolder).loadFileAsString();
    EXPECT_GT (again.length(), 100000) << "the document carries the kit's audio";
    EXPECT_EQ (again, session.loadFileAsString());
    EXPECT_NE (sessionOf (*fresh, freshFolder).loadFileAsString(), again);

    // Note 40 is the first pad now; the restored kit is the saved one at the document's 24 bits.
    const auto kick = [] (int block)
    {
        juce::MidiBuffer midi;
        if (block == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, 40, (juce::uint8)127), 10);
        return midi;
    };
    const auto original = renderLv2 (*saved, 20, blockSize, kick);
    const auto afterRestore = renderLv2 (*restored, 20, blockSize, kick);
    const auto unrestored = renderLv2 (*fresh, 20, blockSize, kick);
    EXPECT_GT (original.getMagnitude (0, original.getNumSamples()), 0.05f);
    EXPECT_EQ (mismatches (original, afterRestore, 1.0e-6f), 0);
    EXPECT_GT (mismatches (original, unrestored, 1.0e-3f), 1000);
}

// Ardour gives its position every block as a bar and a beat within it, in single precision, from a
// beat time rounded down to a tick of 1/1920 quarter note (12.5 frames at 120 BPM). The pattern
// puts every step on the same frame at any buffer size: the frames of the exact positions, as the
// VST3 bundle plays them.
class Lv2CoarseBlocks : public Lv2Bundle, public testing::WithParamInterface<int>
{
};

TEST_P (Lv2CoarseBlocks, PutEveryStepOnTheSameFrame)
{
    const int blockSize = GetParam();
    const int blocks = 2 * 96000 / blockSize;
    auto lv2 = instantiate (blockSize);
    ASSERT_NE (lv2, nullptr);
    juce::String error;
    auto vst3 = pluginhost::load (pluginhost::builtBundle(), rate, 375, error);
    ASSERT_NE (vst3, nullptr) << error;

    const auto fromLv2 = renderLv2 (*lv2, blocks, blockSize, noMidi,
                                    [blockSize] (int b)
                                    {
                                        lv2host::Position p;
                                        p.beat = std::floor (b * blockSize / 24000.0 * 1920.0) / 1920.0;
                                        p.shape = lv2host::Position::Shape::barAndBeat;
                                        p.hostFrame = b * blockSize;
                                        return p;
                                    });
    const int frames = blocks * blockSize / 375 * 375;
    const auto fromVst3 =
        hoststate::render (*vst3, 0, frames / 375, 375, rate, [] (int, juce::MidiBuffer&) {});

    EXPECT_GT (fromLv2.getMagnitude (0, frames), 0.1f);
    juce::AudioBuffer<float> common (2, frames);
    for (int c = 0; c < 2; ++c)
        common.copyFrom (c, 0, fromLv2, c, 0, frames);
    EXPECT_EQ (mismatches (common, fromVst3, 0.0f), 0);
}

INSTANTIATE_TEST_SUITE_P (Blocks, Lv2CoarseBlocks, testing::Values (64, 256, 1024, 2048),
                          [] (const auto& p) { return "Block" + std::to_string (p.param); });

// A host that knows no bars and beats says only that it stopped: the pattern it drove stops as
// when the host stops with its position (one-shots ring on, loops end, no step fires).
TEST_F (Lv2Bundle, AStopWithOnlyTheSpeedStopsThePattern)
{
    constexpr int blockSize = 375, blocks = 512;
    static constexpr int stopBlock = 120;
    const auto stoppingHost = [] (bool withPosition)
    {
        return [withPosition] (int b) -> std::optional<lv2host::Position>
        {
            lv2host::Position p{ std::min (b, stopBlock) * 375 / 24000.0, 120.0, b < stopBlock };
            if (b >= stopBlock && !withPosition)
                p.shape = lv2host::Position::Shape::speedOnly;
            return p;
        };
    };
    auto withoutPosition = instantiate (blockSize);
    auto withPosition = instantiate (blockSize);
    ASSERT_TRUE (withoutPosition != nullptr && withPosition != nullptr);
    const auto stopped = renderLv2 (*withoutPosition, blocks, blockSize, noMidi, stoppingHost (false));
    const auto reference = renderLv2 (*withPosition, blocks, blockSize, noMidi, stoppingHost (true));

    EXPECT_GT (stopped.getMagnitude (0, stopBlock * blockSize), 0.1f);
    EXPECT_EQ (mismatches (stopped, reference, 0.0f), 0);
    EXPECT_EQ (stopped.getMagnitude (0, (blocks - 64) * blockSize, 64 * blockSize), 0.0f) << "no step fires";
}

// NaN written through patch:Set keeps each parameter's value: the pattern plays as before, with
// finite output at the master level it had.
TEST_F (Lv2Bundle, NotANumberThroughPatchSetLeavesTheParametersAsTheyWere)
{
    constexpr int blockSize = 375, blocks = 128;
    auto lv2 = instantiate (blockSize);
    ASSERT_NE (lv2, nullptr);
    juce::String error;
    auto vst3 = pluginhost::load (pluginhost::builtBundle(), rate, blockSize, error);
    ASSERT_NE (vst3, nullptr) << error;

    for (const auto* id : { "master", "tempo", "swing", "length", "sync", "midiChannel", "noteBase" })
        lv2->setParameter (id, std::numeric_limits<float>::quiet_NaN());
    const auto fromLv2 = renderLv2 (*lv2, blocks, blockSize, noMidi,
                                    [] (int b) {
                                        return lv2host::Position{ b * 375 / 24000.0, 120.0, true };
                                    });
    const auto fromVst3 =
        hoststate::render (*vst3, 0, blocks, blockSize, rate, [] (int, juce::MidiBuffer&) {});

    EXPECT_GT (fromLv2.getMagnitude (0, fromLv2.getNumSamples()), 0.1f);
    EXPECT_EQ (mismatches (fromLv2, fromVst3, 0.0f), 0);
}

// The longest string of a session file: the instrument's document, in the framework's text form.
juce::String documentText (const juce::String& session)
{
    juce::String longest;
    for (int open = session.indexOfChar ('"'); open >= 0;)
    {
        const auto close = session.indexOfChar (open + 1, '"');
        if (close < 0)
            break;
        if (close - open - 1 > longest.length())
            longest = session.substring (open + 1, close);
        open = session.indexOfChar (close + 1, '"');
    }
    return longest;
}

// A session whose document carries, as pad 3's sample, an Ogg Vorbis file made to exhaust the
// decoder (a codebook of 2^22 entries, or 200 of them): the host restores it and goes on, and the
// instance refuses the document, keeping what it had.
TEST_F (Lv2Bundle, SessionWithAHostileOggSampleLeavesTheInstanceAsItWas)
{
    auto instance = instantiate (512);
    ASSERT_NE (instance, nullptr);
    juce::TemporaryFile folder, again;
    ASSERT_TRUE (folder.getFile().createDirectory() && again.getFile().createDirectory());
    const juce::File session (instance->saveState (folder.getFile().getFullPathName().toStdString()));
    const auto saved = session.loadFileAsString();
    const auto encoded = documentText (saved);
    juce::MemoryBlock document;
    ASSERT_TRUE (document.fromBase64Encoding (encoded));

    for (const int books : { 1, 200 })
    {
        const auto ogg = oggcrafting::withBooks ({}, { 1L << 22 }, books);
        const auto hostile = rawstate::withPadFile (document, 3, juce::MemoryBlock (ogg.data(), ogg.size()));
        ASSERT_TRUE (session.replaceWithText (saved.replace (encoded, hostile.toBase64Encoding())));
        ASSERT_TRUE (instance->restoreState (session.getFullPathName().toStdString())) << books;
        EXPECT_EQ (juce::File (instance->saveState (again.getFile().getFullPathName().toStdString()))
                       .loadFileAsString(),
                   saved)
            << books;
    }
}

// A document of several patterns with velocities of their own and a chain, made by the VST3 bundle
// from its demo kit: it round-trips through both bundles' state, byte for byte, and plays the same
// bits in both, following the host's position from the first beat, with notes and program changes
// on top.
// Renders `blocks` blocks through both instances with the hosts playing from the first beat at
// 120 BPM and the MIDI of `midiOf`: the same bits, and sound.
void expectSameSoundWhilePlaying (lv2host::Instance& lv2, juce::AudioPluginInstance& vst3, int blocks,
                                  int blockSize, const std::function<juce::MidiBuffer (int)>& midiOf)
{
    const auto fromLv2 =
        renderLv2 (lv2, blocks, blockSize, midiOf,
                   [blockSize] (int b) {
                       return lv2host::Position{ (double)(b * blockSize) / rate * 2.0, 120.0, true };
                   });
    const auto fromVst3 = hoststate::render (vst3, 0, blocks, blockSize, rate,
                                             [&] (int b, juce::MidiBuffer& midi) { midi = midiOf (b); });
    EXPECT_GT (fromLv2.getMagnitude (0, fromLv2.getNumSamples()), 0.1f);
    EXPECT_EQ (mismatches (fromLv2, fromVst3, 0.0f), 0);
}

// Gives `instance` the state `document` through a session of its own (saved, its document swapped,
// restored) and returns the document it saves after that.
juce::MemoryBlock restoredThroughSession (lv2host::Instance& instance, const juce::MemoryBlock& document)
{
    juce::TemporaryFile folder, again;
    if (!folder.getFile().createDirectory() || !again.getFile().createDirectory())
        return {};
    const juce::File session (instance.saveState (folder.getFile().getFullPathName().toStdString()));
    const auto saved = session.loadFileAsString();
    if (!session.replaceWithText (saved.replace (documentText (saved), document.toBase64Encoding())) ||
        !instance.restoreState (session.getFullPathName().toStdString()))
        return {};
    juce::MemoryBlock fromSession;
    fromSession.fromBase64Encoding (
        documentText (juce::File (instance.saveState (again.getFile().getFullPathName().toStdString()))
                          .loadFileAsString()));
    return fromSession;
}

TEST_F (Lv2Bundle, PatternsVelocitiesAndAChainRoundTripAndSoundAsThroughTheVst3Bundle)
{
    constexpr int blockSize = 500, blocks = 3 * 96000 / blockSize + 20;
    juce::String error;
    auto vst3 = pluginhost::load (pluginhost::builtBundle(), rate, blockSize, error);
    ASSERT_NE (vst3, nullptr) << error;
    rawstate::set (
        *vst3, rawstate::edited (
                   *vst3,
                   [] (juce::ValueTree& document)
                   {
                       juce::ValueTree sequence ("SEQUENCE");
                       sequence.setProperty ("chain", "2 3 1", nullptr);
                       sequence.setProperty ("chainOn", true, nullptr);
                       for (const int number : { 1, 2, 3 })
                       {
                           juce::ValueTree pattern ("PATTERN");
                           pattern.setProperty ("number", number, nullptr);
                           for (int track = 1; track <= 8; ++track)
                           {
                               const auto key = juce::String (track);
                               if (number > 1)
                                   pattern.setProperty ("track" + key,
                                                        (0x1111 << (track % 4)) ^ (number * 0x0101), nullptr);
                               pattern.setProperty ("velocity" + key,
                                                    "127 1 30 64 90 100 110 120 5 10 20 40 80 126 127 2",
                                                    nullptr);
                           }
                           sequence.appendChild (pattern, nullptr);
                       }
                       document.appendChild (sequence, nullptr);
                   }));
    const auto document = rawstate::get (*vst3);
    const auto tree = juce::ValueTree::readFromData (document.getData(), document.getSize());
    ASSERT_EQ (tree.getChildWithName ("SEQUENCE").getProperty ("chain").toString(), "2 3 1");
    ASSERT_EQ (tree.getChildWithName ("SEQUENCE").getNumChildren(), 3);

    auto lv2 = instantiate (blockSize);
    ASSERT_NE (lv2, nullptr);
    EXPECT_EQ (restoredThroughSession (*lv2, document), document);

    const auto midiOf = [] (int block)
    {
        juce::MidiBuffer midi;
        if (block % 40 == 7)
            midi.addEvent (juce::MidiMessage::noteOn (1, 36 + block % 8, (juce::uint8) (20 + block % 100)),
                           123);
        if (block % 50 == 3)
            midi.addEvent (juce::MidiMessage::programChange (1, block % 16), 77);
        return midi;
    };
    expectSameSoundWhilePlaying (*lv2, *vst3, blocks, blockSize, midiOf);
}

// The LV2 build publishes the main output alone (its ports are fixed and a host connects them all,
// so an output of a pad's own could not tell a routed port from one left unheard): a pad set to its
// own output keeps the setting and plays on the main output, as through a VST3 host that leaves the
// pads' outputs off.
TEST_F (Lv2Bundle, APadSetToItsOwnOutputKeepsItAndPlaysOnTheMainOutput)
{
    constexpr int blockSize = 512, blocks = 40;
    juce::String error;
    auto vst3 = pluginhost::load (pluginhost::builtBundle(), rate, blockSize, error);
    ASSERT_NE (vst3, nullptr) << error;
    rawstate::set (
        *vst3, rawstate::edited (*vst3,
                                 [] (juce::ValueTree& document)
                                 {
                                     for (const int pad : { 0, 3 })
                                         rawstate::padNode (document, pad).setProperty ("output", 1, nullptr);
                                 }));
    const auto document = rawstate::get (*vst3);

    auto lv2 = instantiate (blockSize);
    ASSERT_NE (lv2, nullptr);
    const auto kept = restoredThroughSession (*lv2, document);
    EXPECT_EQ (kept, document);
    auto tree = juce::ValueTree::readFromData (kept.getData(), kept.getSize());
    EXPECT_EQ ((int)rawstate::padNode (tree, 3).getProperty ("output"), 1);

    const auto midiOf = [] (int block) { return notesOfBlock (block, blockSize); };
    expectSameSoundWhilePlaying (*lv2, *vst3, blocks, blockSize, midiOf);
}
} // namespace
