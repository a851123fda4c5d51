// The LV2 build as an LV2 host sees it: found in the build's bundle by its URI, with the VST3's
// name, parameters and window; playing notes and following the host's transport exactly as the
// VST3 bundle does; opening its editor inside a host window; keeping its state through a host's
// session file.
#include "HostState.h"
#include "Lv2Host.h"

#include <gtest/gtest.h>

#include <functional>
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
} // namespace
