// The processor's edit history: bounded, holding replaced samples only while a step can bring them
// back, restoring only what a step changed, and cleared when the host loads a state.
#include "persistence/ProjectFile.h"
#include "plugin/Processor.h"
#include "support/AudioFixtures.h"
#include "support/EngineAccess.h"
#include "support/ProcessorAccess.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace
{
using Processor = TessaroProcessor;

// Builds a one-channel, 64-frame sample at 44.1 kHz. It gives the tests something small to
// install, so they can watch a replaced pad sample through a weak_ptr without paying for a large
// buffer.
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
        // Wrapping the toggle in edit makes each call exactly one history step named "step edit".
        // The gesture test below looks for that name on undo.
        history.edit ("step edit", [this, track, step] { history.togglePattern (track, step); });
    }

    // A pad played live while the pattern records, as the audio thread records it: into the step
    // sounding.
    void recordHit (int pad, int step)
    {
        // The recording, playing and step flags go in before the trigger, so that the trigger
        // records the hit into `step` of track `pad`. After recordHit (3, 9), the parameterised
        // test expects bit 9 of track 3's word.
        processor.recording = true;
        processor.playing = true;
        processor.currentStep = step;
        // Pad `pad` is played through note 36 + pad, outside any edit, the way the audio thread
        // would play it.
        EngineTestAccess::trigger (processor, pad, 36 + pad, 1.0f, false);
    }

    // Opens a project in the window, as one edit with the parameters.
    void openProject (const juce::File& project)
    {
        // The loader's commit goes to commitInstrument inside the edit. Scope::withParameters
        // makes the same step take in the parameters too, so a single undo puts the project that
        // was there before back.
        history.edit (
            "open project",
            [&] {
                projectFile::load (processor, project,
                                   [&] (const auto& commit) { history.commitInstrument (commit); });
            },
            EditHistory::Scope::withParameters);
    }

    // One bit per step, step n at bit n, as the masks 1u << step in these tests show. load() reads
    // the atomic word that recordHit and the tests also write.
    uint16_t word (int track) const
    {
        return processor.pattern[(size_t)track].load();
    }

    Processor processor;
    // Declared after processor, so the reference binds only once the processor it comes from is
    // constructed.
    EditHistory& history = ProcessorTestAccess::history (processor);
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
    // undo returns the step's name and an empty string once nothing is left, so this counts the
    // steps held. After a thousand edits the test expects exactly a hundred, the same as maxSteps.
    EXPECT_EQ (undone, 100);
    EXPECT_FALSE (history.canUndo());
    // Undone steps still count in size(), because they stay available for redo.
    EXPECT_EQ (history.size(), EditHistory::maxSteps);

    // Undone back to the state after edit 900: track 0 got edits 0, 8, .. 896 (steps 0 to 15, seven
    // times over, and 0 to 11 an eighth time), every step an odd or even number of times.
    auto expected = initial;
    // XOR flips bit i / 8 % 16 once for each of edits 0 to 899 that still stand on track 0. Only
    // how many times each bit was flipped, odd or even, decides the word, not the order.
    for (int i = 0; i < 900; i += 8)
        expected ^= (uint16_t)(1u << (i / 8 % 16));
    EXPECT_EQ (word (0), expected);

    // Redoing all hundred steps must land on the word after the full thousand edits.
    while (history.redo().isNotEmpty())
    {
    }
    EXPECT_EQ (word (0), afterAll);
}

TEST_F (History, AReplacedSampleLivesExactlyAsLongAsAStepHoldsIt)
{
    std::weak_ptr<const Processor::Sample> replaced = processor.padSample (2);
    history.edit ("import samples", [this] { processor.install (2, shortSample ("new")); });

    // Releasing the engine's retained samples leaves the history's step as the only holder.
    // Whether the weak_ptr has expired then shows only what the history keeps.
    EngineTestAccess::retainedSamples (processor).release();
    EXPECT_FALSE (replaced.expired());
    history.undo();
    // Undo must put back the very object that was replaced, not a copy, so the pointers compare
    // equal.
    EXPECT_EQ (processor.padSample (2), replaced.lock());
    history.redo();

    // The import step plus 99 toggles fill the hundred steps. The next toggle pushes the import
    // step out, and with it the last reference to the replaced sample.
    for (int i = 0; i < 99; ++i)
        toggle (0, i % 16);
    EXPECT_FALSE (replaced.expired()) << "the step is still the oldest of a hundred";
    toggle (0, 0);
    EXPECT_TRUE (replaced.expired());
}

TEST_F (History, AClearedHistoryLetsGoOfItsSamples)
{
    std::weak_ptr<const Processor::Sample> replaced = processor.padSample (5);
    history.edit ("paste sound", [this] { processor.install (5, shortSample ("new")); });
    // Here retainedSamples is not released, yet the sample is still expected to expire as soon as
    // clear() drops the one step holding it.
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

    // The first undo resets pitch to its default 0.0f. The second undoes only bit 0 of track 3.
    // Bit 9, set outside any edit, and the mute, also set outside, both stay, so a step restores
    // only what it changed.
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
    toggle (0, 3);
    EXPECT_FALSE (history.canRedo());
    // After undo, the steps are the toggles of steps 1 and 3. The toggle of step 2 was dropped as
    // soon as a new edit came, so redo has nothing and returns an empty string.
    EXPECT_EQ (history.size(), 2u);
    EXPECT_EQ (history.redo(), juce::String());
}

TEST_F (History, EditsInsideAGestureAreOneStepNamedAfterTheFirst)
{
    history.begin();
    history.edit ("level", [this] { processor.pads[0].level = 0.2f; });
    history.edit ("level", [this] { processor.pads[0].level = 0.7f; });
    history.edit ("pan", [this] { processor.pads[0].pan = 0.5f; });
    history.end();

    // Three edits between begin and end make a single step under the first name. One undo returns
    // level to its default 1.0f and pan to 0.0f.
    EXPECT_EQ (history.size(), 1u);
    EXPECT_EQ (history.undo(), "level");
    EXPECT_EQ (processor.pads[0].level.load(), 1.0f);
    EXPECT_EQ (processor.pads[0].pan.load(), 0.0f);
}

TEST_F (History, AnEditThatChangesNothingIsNoStep)
{
    // Assigning pitch its own value leaves nothing changed, so no step is recorded. The same holds
    // for an empty gesture, even when end is given a name.
    history.edit ("pitch", [this] { processor.pads[0].pitch = processor.pads[0].pitch.load(); });
    history.begin();
    history.end ("pan");
    EXPECT_EQ (history.size(), 0u);
}

TEST_F (History, UndoDuringAGestureClosesItFirst)
{
    history.begin();
    history.edit ("pitch", [this] { processor.pads[1].pitch = 3.0f; });
    // Undo inside an open gesture first closes it as a step, then undoes that step. The gesture's
    // later end() therefore adds nothing.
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
    // Set outside any edit while the gesture is open. After the host's load, the gesture's end()
    // is expected to leave no step.
    processor.pads[0].pitch = 2.0f;

    processor.setStateInformation (state.getData(), (int)state.getSize());
    history.end();
    EXPECT_EQ (history.size(), 0u);
}

TEST_F (History, AStateTheHostFailsToLoadLeavesIt)
{
    toggle (0, 0);
    const char junk[] = "not a state";
    // sizeof counts the terminating null too. The bytes are not a state the processor accepts, so
    // the step recorded earlier must survive.
    processor.setStateInformation (junk, (int)sizeof (junk));
    EXPECT_EQ (history.size(), 1u);
}

TEST_F (History, AProjectOpenedInTheWindowIsAStep)
{
    fixtures::TempFolder folder;
    const auto project = folder.file ("p.tsro");
    Processor other;
    // A second processor provides a saved project whose pattern word for track 2 differs from the
    // one here.
    other.pattern[2] = 0x00ff;
    ASSERT_TRUE (projectFile::save (other, project));

    toggle (0, 0);
    const auto before = word (2);
    openProject (project);
    // The earlier toggle plus the opened project make two steps, and the project's undo restores
    // track 2's word from before.
    EXPECT_EQ (history.size(), 2u);
    EXPECT_EQ (word (2), 0x00ff);
    EXPECT_EQ (history.undo(), "open project");
    EXPECT_EQ (word (2), before);
}

TEST_F (History, AStateRestoredOnAnotherThreadEmptiesItBeforeItsNextUse)
{
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    toggle (0, 0);
    history.begin(); // a drag under way
    history.edit ("pitch", [this] { processor.pads[0].pitch = 2.0f; });

    std::thread host ([&] { processor.setStateInformation (state.getData(), (int)state.getSize()); });
    // join() finishes the restore before the history is touched again. The toggle and the first
    // pitch edit of the open gesture must be gone by the next edit, which then starts a step of
    // its own from the restored pitch of 0.
    host.join();
    ASSERT_EQ (processor.pads[0].pitch.load(), 0.0f);

    // The rest of the drag is a step of its own, from the instrument the host restored.
    history.edit ("pitch", [this] { processor.pads[0].pitch = 4.0f; });
    history.end();
    EXPECT_EQ (history.size(), 1u);
    EXPECT_EQ (history.undo(), "pitch");
    EXPECT_EQ (processor.pads[0].pitch.load(), 0.0f);
    EXPECT_FALSE (history.canUndo());
}

// What the window does while the pattern records, and the hit played live in the middle of it.
struct EditWithAHit
{
    // Names the parameterised instance, both through PrintTo and through the instance-name
    // generator.
    const char* label;
    // Receives the hit as a callback, so each case decides the point inside its edit where the
    // live hit lands.
    std::function<void (EditHistory&, Processor&, const std::function<void()>& hit)> edit;
    // The number of steps the history should hold once the edit and its hit are over.
    size_t steps;
};

// googletest finds this overload by argument-dependent lookup and prints a failing parameter as
// its label instead of its raw bytes.
void PrintTo (const EditWithAHit& c, std::ostream* out)
{
    *out << c.label;
}

const EditWithAHit editsWithAHit[] = {
    { "Drag",
      [] (EditHistory& h, Processor& p, const std::function<void()>& hit)
      {
          h.begin();
          h.edit ("pitch", [&] { p.pads[0].pitch = 3.0f; });
          hit();
          h.edit ("pitch", [&] { p.pads[0].pitch = 5.0f; });
          h.end();
      },
      1 },
    { "DialHeldWithoutMoving",
      [] (EditHistory& h, Processor&, const std::function<void()>& hit)
      {
          h.begin();
          // A gesture that holds only a hit must record no step, so the hit is never taken for an
          // edit.
          hit();
          h.end();
      },
      0 },
    { "Import",
      [] (EditHistory& h, Processor& p, const std::function<void()>& hit)
      {
          h.edit ("import samples",
                  [&]
                  {
                      hit(); // while the file decodes
                      p.install (2, shortSample ("new"));
                  });
      },
      1 },
    { "StepEditOnTheSameTrack",
      [] (EditHistory& h, Processor&, const std::function<void()>& hit)
      {
          h.edit ("step edit",
                  [&]
                  {
                      // The edit itself toggles step 0 of track 3, the track the hit lands on.
                      // Undo has to clear bit 0 and keep the hit's bit 9.
                      h.togglePattern (3, 0);
                      hit();
                  });
      },
      1 },
};

class HitsRecordedDuringAnEdit : public History, public testing::WithParamInterface<EditWithAHit>
{
};

TEST_P (HitsRecordedDuringAnEdit, StayWhenItIsUndoneAndMakeNoStepOfTheirOwn)
{
    // Clearing every word first means the only bit expected on track 3 after the undos is the
    // hit's.
    for (auto& w : processor.pattern)
        w = 0;
    const auto sampleBefore = processor.padSample (2);

    GetParam().edit (history, processor, [this] { recordHit (3, 9); });
    ASSERT_TRUE (word (3) & (1u << 9)) << "the hit was recorded";
    EXPECT_EQ (history.size(), GetParam().steps);

    // Undoing everything the case recorded must leave the hit, the default pitch and pad 2's
    // original sample.
    while (history.undo().isNotEmpty())
    {
    }
    EXPECT_EQ (word (3), 1u << 9);
    EXPECT_EQ (processor.pads[0].pitch.load(), 0.0f);
    EXPECT_EQ (processor.padSample (2), sampleBefore);
}

INSTANTIATE_TEST_SUITE_P (Edits, HitsRecordedDuringAnEdit, testing::ValuesIn (editsWithAHit),
                          [] (const auto& instance) { return std::string (instance.param.label); });

TEST_F (History, AnEditThatThrowsIsClosedAndRecorded)
{
    EXPECT_THROW (history.edit ("pitch",
                                [this]
                                {
                                    processor.pads[1].pitch = 3.0f;
                                    throw std::runtime_error ("failed");
                                }),
                  std::runtime_error);
    toggle (0, 0);
    // The throwing edit still closes and is recorded with the pitch it set before the throw, so
    // the toggle lands in a separate step.
    EXPECT_EQ (history.size(), 2u) << "the next edit is a step of its own";
    history.undo();
    EXPECT_EQ (history.undo(), "pitch");
    EXPECT_EQ (processor.pads[1].pitch.load(), 0.0f);
}

TEST_F (History, AWindowsGesturesCloseWhenItGoes)
{
    {
        // When the Gestures object goes out of scope, it closes the gesture begun through it. The
        // pan edit therefore stays as its own step, under the toggle.
        EditHistory::Gestures window (history);
        window.begin(); // a drag under way when the window closes
        history.edit ("pan", [this] { processor.pads[0].pan = 0.5f; });
    }
    toggle (0, 0);
    EXPECT_EQ (history.size(), 2u);
    EXPECT_EQ (history.undo(), "step edit");
    EXPECT_EQ (processor.pads[0].pan.load(), 0.5f);
}

// A sample of about 40 MiB in all four versions: its reduced versions are small beside a source at
// the highest rate.
std::shared_ptr<const Processor::Sample> largeSample (int number)
{
    // The source buffer alone is 8'000'000 frames × 4 bytes = 32,000,000 bytes. bytesOf adds the
    // other versions the sample holds.
    return Processor::makeSample ("large " + juce::String (number), fixtures::makeBuffer (1, 8'000'000),
                                  384000.0);
}

size_t bytesOf (const Processor::Sample& sample)
{
    size_t bytes = 0;
    for (const auto& buffer : sample.buffers)
        bytes += (size_t)buffer.getNumChannels() * (size_t)buffer.getNumSamples() * sizeof (float);
    return bytes;
}

TEST_F (History, KeepsTheSamplesOnlyItHoldsWithinItsBudgetByGivingUpTheOldestSteps)
{
    toggle (0, 0); // an edit older than the imports, the first to go
    std::vector<std::weak_ptr<const Processor::Sample>> imported;
    size_t sampleBytes = 0;
    bool noticeBefore = false;
    const int imports = 9;
    for (int i = 0; i < imports; ++i)
    {
        auto sample = largeSample (i);
        sampleBytes = bytesOf (*sample);
        imported.push_back (sample);
        history.edit ("import samples", [&] { processor.install (0, std::move (sample)); });
        // The && short-circuits, and the i < 5 check stops takeMemoryNotice from being called
        // after the fifth import. A notice raised by later imports is left waiting for the check
        // after the loop.
        noticeBefore = noticeBefore || (i < 5 && history.takeMemoryNotice());
    }
    // Imports 1 to 8 each replaced an earlier import, and those eight samples together must exceed
    // what the history may keep.
    ASSERT_GT (sampleBytes * (imports - 1), EditHistory::sampleBudgetBytes) << "the imports pass the budget";
    EXPECT_FALSE (noticeBefore) << "the first five imports fit";
    EXPECT_TRUE (history.takeMemoryNotice());
    EXPECT_FALSE (history.takeMemoryNotice()) << "told once";

    // Every import but the last replaced one sample that now only the history can hold.
    EngineTestAccess::retainedSamples (processor).release();
    size_t held = 0;
    for (size_t i = 0; i + 1 < imported.size(); ++i)
        held += imported[i].expired() ? 0 : sampleBytes;
    EXPECT_LE (held, EditHistory::sampleBudgetBytes);
    EXPECT_GT (held + sampleBytes, EditHistory::sampleBudgetBytes) << "no more steps went than needed";

    // The newest steps undo as before, back to the oldest import kept.
    const auto kept = history.size();
    // Example: if five replaced samples stay held, five import steps remain. Undoing them walks
    // pad 0 back to imported[9 - 1 - 5], that is imported[3]. The toggle and the oldest imports,
    // including the one that replaced the pad's original sample, are gone.
    EXPECT_EQ (kept, held / sampleBytes) << "each step kept holds the sample its import replaced";
    for (size_t k = 0; k < kept; ++k)
        EXPECT_EQ (history.undo(), "import samples");
    EXPECT_EQ (processor.padSample (0), imported[imports - 1 - kept].lock());
    EXPECT_FALSE (history.canUndo());
}
} // namespace

namespace
{
// An edit of the bank beyond pattern 1's words, and what it leaves to see.
struct BankEdit
{
    const char* label;
    std::function<void (EditHistory&, Processor&)> edit;
    std::function<std::string (Processor&)> seen;
};

// Joins a track's velocities into one string, so a single comparison covers every step.
std::string velocitiesOf (Processor& p, size_t pattern, size_t track)
{
    std::string text;
    for (const auto& velocity : p.patterns[pattern].velocities[track])
        text += std::to_string (velocity.load()) + " ";
    return text;
}

std::string chainOf (Processor& p)
{
    // The prefix is followed by each index after a space. setChain ({ 3, 0 }) with the chain on
    // gives "on: 3 0", and an empty chain that is off gives "off:".
    std::string text = p.chainOn.load() ? "on:" : "off:";
    for (const int index : p.chainIndices())
    {
        text += ' ';
        text += std::to_string (index);
    }
    return text;
}

const BankEdit bankEdits[] = {
    { "StepOfTheSelectedPattern",
      [] (EditHistory& h, Processor& p)
      {
          // Selecting the pattern happens outside the edit, so only the toggle is a step. The seen
          // text checks that the bank copy and the live word for track 2 change and undo together.
          p.selectPattern (6);
          h.edit ("step edit", [&] { h.togglePattern (2, 5); });
      },
      [] (Processor& p) {
          return std::to_string (p.patterns[6].words[2].load()) + " " + std::to_string (p.pattern[2].load());
      } },
    { "VelocityOfAStep",
      [] (EditHistory& h, Processor& p)
      { h.edit ("velocity", [&] { p.patterns[9].velocities[4][11] = 33; }); },
      [] (Processor& p) { return velocitiesOf (p, 9, 4); } },
    { "ChainEntries",
      [] (EditHistory& h, Processor& p) {
          h.edit ("chain", [&] { p.setChain ({ 3, 3, 0, 12 }); });
      },
      chainOf },
    { "ChainSwitch", [] (EditHistory& h, Processor& p) { h.edit ("chain", [&] { p.chainOn = true; }); },
      chainOf },
};

class BankEdits : public History, public testing::WithParamInterface<BankEdit>
{
};

TEST_P (BankEdits, AreStepsThatUndoAndRedo)
{
    // Set outside any edit, so it makes no step. It gives ChainSwitch something to show: "off: 1
    // 2" before and "on: 1 2" after.
    processor.setChain ({ 1, 2 });
    const auto before = GetParam().seen (processor);
    GetParam().edit (history, processor);
    const auto after = GetParam().seen (processor);
    ASSERT_NE (after, before);
    EXPECT_EQ (history.size(), 1u);

    EXPECT_FALSE (history.undo().isEmpty());
    EXPECT_EQ (GetParam().seen (processor), before);
    EXPECT_FALSE (history.redo().isEmpty());
    EXPECT_EQ (GetParam().seen (processor), after);
}

INSTANTIATE_TEST_SUITE_P (Bank, BankEdits, testing::ValuesIn (bankEdits),
                          [] (const auto& instance) { return std::string (instance.param.label); });

TEST_F (History, AProjectOpenedInTheWindowUndoesItsWholeBank)
{
    fixtures::TempFolder folder;
    const auto project = folder.file ("p.tsro");
    Processor other;
    other.patterns[3].words[1] = 0x0f0f;
    other.patterns[0].velocities[1][2] = 9;
    other.setChain ({ 3, 0 });
    other.chainOn = true;
    ASSERT_TRUE (projectFile::save (other, project));

    openProject (project);
    EXPECT_EQ (processor.patterns[3].words[1].load(), 0x0f0f);
    EXPECT_EQ (processor.patterns[0].velocities[1][2].load(), 9);
    EXPECT_EQ (chainOf (processor), "on: 3 0");

    EXPECT_EQ (history.undo(), "open project");
    EXPECT_EQ (processor.patterns[3].words[1].load(), 0u);
    // Undo returns a word that was 0 in a fresh processor, a velocity of fullVelocity, and a chain
    // that is empty and off.
    EXPECT_EQ (processor.patterns[0].velocities[1][2].load(), Processor::fullVelocity);
    EXPECT_EQ (chainOf (processor), "off:");
}
} // namespace
