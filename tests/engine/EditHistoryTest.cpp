// The processor's edit history: bounded, holding replaced samples only while a step can bring them
// back, restoring only what a step changed, and cleared when the host loads a state.
#include "engine/Processor.h"
#include "support/AudioFixtures.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
using Processor = TessaroProcessor;

// Builds a new 64-frame, one-channel sample named `name` at 44100 Hz, used to replace a pad's
// sample inside an edit.
std::shared_ptr<const Processor::Sample> shortSample (const char* name)
{
    return Processor::makeSample (name, fixtures::makeBuffer (1, 64), 44100.0);
}

class History : public testing::Test
{
protected:
    // Toggles step `step` of track `track` as one edit.
    void toggle (int track, int step)
    {
        // fetch_xor flips the one bit, so every toggle changes the word and counts as a step, and
        // toggling twice restores it.
        history.edit ("step edit", [this, track, step]
                      { processor.pattern[(size_t)track].fetch_xor ((uint16_t)(1u << step)); });
    }

    uint16_t word (int track) const
    {
        return processor.pattern[(size_t)track].load();
    }

    Processor processor;
    // Declared after processor, so the reference binds to a member that is already constructed.
    EditHistory& history = processor.history;
};

TEST_F (History, HoldsTheLastHundredStepsAfterAThousandEdits)
{
    const auto initial = word (0);
    for (int i = 0; i < 1000; ++i)
        toggle (i % 8, i / 8 % 16);
    const auto afterAll = word (0);
    EXPECT_EQ (history.size(), EditHistory::maxSteps);

    int undone = 0;
    while (history.undo().isNotEmpty())
        ++undone;
    // A hundred undos, so maxSteps is 100.
    EXPECT_EQ (undone, 100);
    EXPECT_FALSE (history.canUndo());
    // Undone steps stay in the history for redo and still count toward its size.
    EXPECT_EQ (history.size(), EditHistory::maxSteps);

    // Undone back to the state after edit 900: track 0 got edits 0, 8, .. 896 (steps 0 to 15, seven
    // times over, and 0 to 11 an eighth time), every step an odd or even number of times.
    auto expected = initial;
    // Replays only the first 900 edits, the 1000 minus the 100 undone, and only the multiples of
    // 8, which are track 0's.
    for (int i = 0; i < 900; i += 8)
        expected ^= (uint16_t)(1u << (i / 8 % 16));
    EXPECT_EQ (word (0), expected);

    while (history.redo().isNotEmpty())
    {
    }
    EXPECT_EQ (word (0), afterAll);
}

TEST_F (History, AReplacedSampleLivesExactlyAsLongAsAStepHoldsIt)
{
    // A weak_ptr watches the old sample's lifetime without keeping it alive.
    std::weak_ptr<const Processor::Sample> replaced = processor.padSample (2);
    // Installing inside an edit makes the step the holder of the replaced sample.
    history.edit ("import samples", [this] { processor.install (2, shortSample ("new")); });

    processor.retainedSamples.release();
    // Once the processor's retained references are released, only the step still holds the old
    // sample.
    EXPECT_FALSE (replaced.expired());
    history.undo();
    EXPECT_EQ (processor.padSample (2), replaced.lock());
    // Redo puts the import back as the oldest step.
    history.redo();

    // 99 more steps, and with the import that makes 100, the cap.
    for (int i = 0; i < 99; ++i)
        toggle (0, i % 16);
    EXPECT_FALSE (replaced.expired()) << "the step is still the oldest of a hundred";
    // The 101st step pushes the import out, and the old sample goes with it.
    toggle (0, 0);
    EXPECT_TRUE (replaced.expired());
}

TEST_F (History, AClearedHistoryLetsGoOfItsSamples)
{
    std::weak_ptr<const Processor::Sample> replaced = processor.padSample (5);
    history.edit ("paste sound", [this] { processor.install (5, shortSample ("new")); });
    // Clearing drops every step, and with them the last hold on the old sample.
    history.clear();
    EXPECT_TRUE (replaced.expired());
    EXPECT_FALSE (history.canUndo());
}

TEST_F (History, UndoKeepsWhatChangedOutsideTheStep)
{
    processor.pattern[3] = 0;
    toggle (3, 0);
    processor.pattern[3].fetch_or (1u << 9); // a hit the audio thread records meanwhile
    history.edit ("pitch", [this] { processor.pads[4].pitch = 5.0f; });
    processor.pads[4].mute = true;

    // Two undos take back the pitch and the toggle. Bit 9 and mute were set outside any step, so
    // each undo restores only the field its step changed, not a whole snapshot.
    history.undo();
    history.undo();
    EXPECT_EQ (word (3), 1u << 9);
    EXPECT_EQ (processor.pads[4].pitch.load(), 0.0f);
    EXPECT_TRUE (processor.pads[4].mute.load());
}

TEST_F (History, ANewEditDropsTheStepsUndone)
{
    toggle (0, 1);
    toggle (0, 2);
    history.undo();
    // A new edit after an undo discards the undone toggle, which leaves the toggles of steps 1 and
    // 3.
    toggle (0, 3);
    EXPECT_FALSE (history.canRedo());
    EXPECT_EQ (history.size(), 2u);
    // With nothing to redo, redo returns an empty string, which is how the loops above know to
    // stop.
    EXPECT_EQ (history.redo(), juce::String());
}

TEST_F (History, EditsInsideAGestureAreOneStepNamedAfterTheFirst)
{
    history.begin();
    // Three edits between begin and end form one step, named after the first. Undo returns level
    // and pan to their values before begin.
    history.edit ("level", [this] { processor.pads[0].level = 0.2f; });
    history.edit ("level", [this] { processor.pads[0].level = 0.7f; });
    history.edit ("pan", [this] { processor.pads[0].pan = 0.5f; });
    history.end();

    EXPECT_EQ (history.size(), 1u);
    EXPECT_EQ (history.undo(), "level");
    EXPECT_EQ (processor.pads[0].level.load(), 1.0f);
    EXPECT_EQ (processor.pads[0].pan.load(), 0.0f);
}

TEST_F (History, AnEditThatChangesNothingIsNoStep)
{
    // Assigning the pitch its own value changes nothing, and neither does an empty named gesture,
    // so neither adds a step.
    history.edit ("pitch", [this] { processor.pads[0].pitch = processor.pads[0].pitch.load(); });
    history.begin();
    history.end ("pan");
    EXPECT_EQ (history.size(), 0u);
}

TEST_F (History, UndoDuringAGestureClosesItFirst)
{
    history.begin();
    history.edit ("pitch", [this] { processor.pads[1].pitch = 3.0f; });
    // Undo during a gesture closes the gesture and undoes it. The later end() must then add
    // nothing, since redo still finds the pitch step.
    EXPECT_EQ (history.undo(), "pitch");
    EXPECT_EQ (processor.pads[1].pitch.load(), 0.0f);
    history.end(); // the gesture's own end, after the undo
    EXPECT_EQ (history.redo(), "pitch");
    EXPECT_EQ (processor.pads[1].pitch.load(), 3.0f);
}

TEST_F (History, AStateLoadedByTheHostClearsIt)
{
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    toggle (0, 0);
    history.begin(); // a drag under way when the host loads
    processor.pads[0].pitch = 2.0f;

    // A successful load clears both the steps and the open gesture, so the end() that follows
    // makes no step from the pitch change.
    processor.setStateInformation (state.getData(), (int)state.getSize());
    history.end();
    EXPECT_EQ (history.size(), 0u);
}

TEST_F (History, AStateTheHostFailsToLoadLeavesIt)
{
    toggle (0, 0);
    const char junk[] = "not a state";
    // The junk bytes are rejected, and the history keeps its one step.
    processor.setStateInformation (junk, (int)sizeof (junk));
    EXPECT_EQ (history.size(), 1u);
}

TEST_F (History, AProjectOpenedInTheWindowIsAStep)
{
    fixtures::TempFolder folder;
    const auto project = folder.file ("p.tsro");
    Processor other;
    other.pattern[2] = 0x00ff;
    ASSERT_TRUE (other.saveProject (project));

    toggle (0, 0);
    const auto before = word (2);
    history.edit (
        "open project", [&] { processor.loadProject (project); }, EditHistory::Scope::withParameters);
    // Two steps: the toggle, then opening the project.
    EXPECT_EQ (history.size(), 2u);
    EXPECT_EQ (word (2), 0x00ff);
    EXPECT_EQ (history.undo(), "open project");
    EXPECT_EQ (word (2), before);
}
} // namespace
