// Undo and redo in the window: every kind of edit a player makes is one step, which Ctrl+Z takes
// back to exactly the instrument before it and Ctrl+Y or Ctrl+Shift+Z forward to exactly the one
// after it.
#include "EditorFixture.h"
#include "panel/PanelGeometry.h"
#include "panel/ParameterTable.h"
#include "persistence/InstrumentState.h"
#include "persistence/ProjectFile.h"
#include "support/ProcessorAccess.h"

#include <functional>

namespace
{
using State = std::map<std::string, std::string>;

// What the history restores: the snapshot without the transport and the requests to the audio
// thread, which an edit may leave behind, and without the count of samples held, which the
// history's own steps raise.
State instrumentOf (TessaroProcessor& p)
{
    // The snapshot maps state names to values. The transient entries removed below would make the
    // before and after states differ for reasons other than the edit.
    auto state = persistencetest::snapshot (p);
    for (const char* transient : { "playing", "paused", "recording", "currentStep", "requestedStep",
                                   "stopRequested", "resetPads", "retainedSamples" })
        state.erase (transient);
    return state;
}

// commandModifier is Ctrl on Windows and Linux and Cmd on macOS.
const juce::KeyPress undoKey ('z', juce::ModifierKeys::commandModifier, 0);
const juce::KeyPress redoKey ('y', juce::ModifierKeys::commandModifier, 0);
const juce::KeyPress
    shiftRedoKey ('z', juce::ModifierKeys::commandModifier | juce::ModifierKeys::shiftModifier, 0);

class UndoAndRedo : public editortest::EditorTest
{
protected:
    void SetUp() override
    {
        // makeDistinct runs on the processor before pad 0 is selected, so the controls load the
        // values it leaves.
        EditorTest::SetUp();
        persistencetest::makeDistinct (*processor);
        editor->selectPad (0);
    }

    juce::String status() const
    {
        return parts().statusLine.getText();
    }

    void press (const juce::KeyPress& key)
    {
        // Every history key must be consumed, even when there is nothing to undo.
        EXPECT_TRUE (editor->keyPressed (key));
    }

    // Sample, kit and project files written by the tests go here.
    fixtures::TempFolder folder;
};

// A free function, so that the step table's lambdas can call it without the fixture.
void click (juce::Button& button)
{
    button.triggerClick();
    editortest::runMessageLoop();
}

// A player's drag: every value between its start and end.
void drag (juce::Slider& slider, std::initializer_list<double> values)
{
    // The scoped notification brackets the values as one gesture, with one start and one end of
    // drag around them.
    const juce::Slider::ScopedDragNotification gesture (slider);
    for (const auto value : values)
        slider.setValue (value, juce::sendNotificationSync);
}

// Writes a mono WAV of 300 frames at 22050 Hz and returns its path. A failed write fails the test
// through EXPECT_TRUE.
juce::String sampleFile (const fixtures::TempFolder& folder, const juce::String& name)
{
    const auto file = folder.file (name + ".wav");
    EXPECT_TRUE (fixtures::writeAudio (file, "WAV", 1, 300, 22050.0));
    return file.getFullPathName();
}

juce::File kitFile (const fixtures::TempFolder& folder)
{
    juce::StringArray entries;
    // One sample per pad, k0.wav onward, listed in the kit by file names relative to the kit's
    // folder.
    for (int p = 0; p < TessaroProcessor::numPads; ++p)
    {
        sampleFile (folder, "k" + juce::String (p));
        entries.add ("{ \"file\": \"k" + juce::String (p) + ".wav\" }");
    }
    const auto kit = folder.file ("drums.tsrokit");
    kit.replaceWithText ("{ \"format\": \"tessaro-local-kit\", \"version\": 1, \"pads\": [ " +
                         entries.joinIntoString (", ") + " ] }");
    return kit;
}

// A project of another instrument, at another tempo, with other samples and settings.
juce::File projectFile (const fixtures::TempFolder& folder)
{
    // The project's instrument differs in its tempo, pad 3's pitch and track 5's steps, so opening
    // it always changes the state.
    TessaroProcessor other;
    persistencetest::setParameter (other, "tempo", 97.0f);
    other.pads[3].pitch = 7.0f;
    other.pattern[5] = 0x0f0f;
    const auto project = folder.file ("song.tsro");
    EXPECT_TRUE (projectFile::save (other, project));
    return project;
}

// Holds what each step kind's lambdas need, since they run outside the fixture.
struct Context
{
    TessaroEditor& editor;
    TessaroProcessor& processor;
    const fixtures::TempFolder& folder;

    EditorParts& parts()
    {
        return partsOf (editor);
    }

    FrontPanel& frontPanel()
    {
        return frontPanelOf (editor);
    }

    PanelControls& panel()
    {
        return panelOf (editor);
    }
};

struct KindOfStep
{
    const char* label;
    const char* name;                       // as the status line shows it
    std::function<void (Context&)> prepare; // not itself a step
    std::function<void (Context&)> edit;
};

// Lets gtest print a parameter by its label in failure messages.
void PrintTo (const KindOfStep& kind, std::ostream* out)
{
    *out << kind.label;
}

void nothing (Context&) {}

// Each kind's prepare sets up the window without adding to the history, and its edit makes exactly
// one step. PastePattern runs hot spot 14 without Shift to prepare and with Shift as the edit;
// filling every track with 0xf0f0 in between gives the paste something to change.
const KindOfStep kindsOfStep[] = {
    { "StepToggle", "step edit", nothing, [] (Context& c) { click (c.parts().stepButtons[1 * 16 + 3]); } },
    { "ClearTrack", "clear track", [] (Context& c) { c.editor.selectPad (2); },
      [] (Context& c) { c.frontPanel().runHotSpot (13); } },
    { "ClearPattern", "clear pattern", nothing, [] (Context& c) { click (c.parts().clearButton); } },
    { "DemoPattern", "demo pattern", nothing, [] (Context& c) { click (c.parts().demoButton); } },
    { "PastePattern", "paste pattern",
      [] (Context& c)
      {
          c.frontPanel().runHotSpot (14);
          for (auto& word : c.processor.pattern)
              word = 0xf0f0;
      },
      [] (Context& c)
      {
          const editortest::ShiftHeld shift;
          c.frontPanel().runHotSpot (14);
      } },
    { "PasteSound", "paste sound",
      [] (Context& c)
      {
          c.editor.selectPad (1);
          click (c.panel().copySoundButton);
          c.editor.selectPad (4);
      },
      [] (Context& c) { click (c.panel().pasteSoundButton); } },
    { "ResetSound", "reset sound", [] (Context& c) { c.editor.selectPad (2); },
      [] (Context& c) { click (c.panel().resetSoundButton); } },
    { "SliderDrag", "pitch", nothing,
      [] (Context& c) {
          drag (c.parts().pitchSlider, { 3, 9, -4 });
      } },
    { "SoundPageSliderDrag", "attack", [] (Context& c) { c.editor.selectPad (3); },
      [] (Context& c) {
          drag (c.panel().parameterSliders[parameters::attack], { 40, 400, 900 });
      } },
    { "DialDrag", "pan", nothing,
      [] (Context& c) {
          drag (c.panel().panDial, { 0.2, 0.5, -0.3 });
      } },
    { "FaderDrag", "release",
      [] (Context& c)
      { c.frontPanel().focusParameter (c.panel().parameterSliders[parameters::release], "RELEASE / ms"); },
      [] (Context& c) {
          drag (c.panel().dataEntryFader, { 10, 30, 80 });
      } },
    { "KeypadEnter", "pad volume",
      [] (Context& c) { c.frontPanel().focusParameter (c.parts().levelSlider, "LEVEL"); },
      [] (Context& c)
      {
          c.frontPanel().pressKeypad (1);
          c.frontPanel().pressKeypad (panelGeometry::enterKey);
      } },
    { "KeypadIncrease", "pitch", nothing,
      [] (Context& c) { c.frontPanel().pressKeypad (panelGeometry::incKey); } },
    { "KeypadDecrease", "sustain",
      [] (Context& c)
      { c.frontPanel().focusParameter (c.panel().parameterSliders[parameters::sustain], "SUSTAIN"); },
      [] (Context& c) { c.frontPanel().pressKeypad (panelGeometry::decKey); } },
    { "Toggle", "filter", nothing, [] (Context& c) { click (c.panel().filterToggle); } },
    { "RateChoice", "rate", nothing,
      [] (Context& c) { c.parts().rateBox.setSelectedId (1, juce::sendNotificationSync); } },
    { "ChokeGroupChoice", "choke group", [] (Context& c) { c.editor.selectPad (4); },
      [] (Context& c) { c.panel().chokeGroupBox.setSelectedId (8, juce::sendNotificationSync); } },
    { "OutputChoice", "output", [] (Context& c) { c.editor.selectPad (6); },
      [] (Context& c) { c.panel().outputBox.setSelectedId (2, juce::sendNotificationSync); } },
    { "Import", "import samples", nothing,
      [] (Context& c) {
          // Two files imported from pad 3 must still make one step.
          c.editor.importFiles ({ sampleFile (c.folder, "a"), sampleFile (c.folder, "b") }, 3);
      } },
    { "Drop", "import samples", nothing,
      [] (Context& c)
      {
          const auto centre = c.parts().padButtons[5].getBounds().getCentre();
          // A drop at the centre of pad 5 loads into that pad.
          c.editor.filesDropped ({ sampleFile (c.folder, "dropped") }, centre.x, centre.y);
      } },
    { "KitLoad", "load kit", nothing, [] (Context& c) { c.editor.loadKitFrom (kitFile (c.folder)); } },
    { "ProjectOpen", "open project", nothing,
      [] (Context& c) { c.editor.openProjectFrom (projectFile (c.folder)); } },
};

class EachKindOfStep : public UndoAndRedo, public testing::WithParamInterface<KindOfStep>
{
};

TEST_P (EachKindOfStep, UndoRestoresTheInstrumentBeforeAndRedoTheOneAfter)
{
    // Prepare runs before the snapshot, so its effects belong to the state before the edit.
    Context context{ *editor, *processor, folder };
    GetParam().prepare (context);
    const auto before = instrumentOf (*processor);

    GetParam().edit (context);
    const auto after = instrumentOf (*processor);
    ASSERT_NE (after, before) << "the edit changed nothing";
    // One step in the history shows that prepare added none and the edit added only one.
    ASSERT_EQ (ProcessorTestAccess::history (*processor).size(), 1u);

    press (undoKey);
    EXPECT_EQ (instrumentOf (*processor), before);
    EXPECT_EQ (status(), juce::String ("Undone: ") + GetParam().name);

    press (redoKey);
    EXPECT_EQ (instrumentOf (*processor), after);
    EXPECT_EQ (status(), juce::String ("Redone: ") + GetParam().name);

    // A second undo after the redo checks that the step can go back and forth again.
    press (undoKey);
    EXPECT_EQ (instrumentOf (*processor), before);
}

INSTANTIATE_TEST_SUITE_P (Window, EachKindOfStep, testing::ValuesIn (kindsOfStep), persistencetest::labelOf);

TEST_F (UndoAndRedo, WithNothingToUndoOrRedoTheStatusLineSaysSoAndNothingChanges)
{
    const auto before = instrumentOf (*processor);
    // With an empty history, each key only reports on the status line.
    press (undoKey);
    EXPECT_EQ (status(), "Nothing to undo");
    press (shiftRedoKey);
    EXPECT_EQ (status(), "Nothing to redo");
    EXPECT_EQ (instrumentOf (*processor), before);
}

TEST_F (UndoAndRedo, ShiftZAndYBothRedo)
{
    click (parts().clearButton);
    const auto cleared = instrumentOf (*processor);
    // Each pass undoes the clear and redoes it with a different key.
    for (const auto& redo : { redoKey, shiftRedoKey })
    {
        press (undoKey);
        press (redo);
        EXPECT_EQ (instrumentOf (*processor), cleared) << redo.getTextDescription();
    }
}

TEST_F (UndoAndRedo, TheWindowShowsWhatUndoBroughtBack)
{
    const auto track0 = processor->pattern[0].load();
    ASSERT_NE (track0, 0);
    click (parts().clearButton);
    press (undoKey);
    // The first numSteps step buttons are track 0, so the window must show the restored word.
    for (int s = 0; s < TessaroProcessor::numSteps; ++s)
        EXPECT_EQ (parts().stepButtons[(size_t)s].getToggleState(), ((track0 >> s) & 1u) != 0)
            << "step " << s;

    // Written directly, then loaded by selecting the pad. The drag to 11 is the step that undo
    // takes back, so the slider must read 5 afterwards.
    processor->pads[0].pitch = 5.0f;
    editor->selectPad (0);
    drag (parts().pitchSlider, { 11 });
    press (undoKey);
    EXPECT_EQ (parts().pitchSlider.getValue(), 5.0);
}

TEST_F (UndoAndRedo, OtherKeysWithCtrlAreNotHistoryKeys)
{
    click (parts().clearButton);
    const auto cleared = instrumentOf (*processor);
    // Ctrl+X, Alt+Z and a plain z. The return value is not checked, only that the cleared pattern
    // stays cleared.
    for (const auto& key :
         { juce::KeyPress ('x', juce::ModifierKeys::commandModifier, 0),
           juce::KeyPress ('z', juce::ModifierKeys::altModifier, 0), juce::KeyPress ('z', 0, 'z') })
    {
        editor->keyPressed (key);
        EXPECT_EQ (instrumentOf (*processor), cleared) << key.getTextDescription();
    }
}

TEST_F (UndoAndRedo, FailedLoadsAndUnchangedValuesMakeNoStep)
{
    editor->loadKitFrom (folder.file ("absent.tsrokit"));
    editor->openProjectFrom (folder.file ("absent.tsro"));
    editor->importFiles ({ folder.file ("absent.wav").getFullPathName() }, 0);
    // A drag that ends on the slider's current value changes nothing and so adds no step.
    drag (parts().pitchSlider, { parts().pitchSlider.getValue() });
    EXPECT_EQ (ProcessorTestAccess::history (*processor).size(), 0u);
}

TEST_F (UndoAndRedo, AnImportThatFailsPartWayIsOneStepOfThePadsItLoaded)
{
    const auto before = instrumentOf (*processor);
    // The good file lands on pad 6 before the missing one fails. Undo must take back that partial
    // load as a single step.
    editor->importFiles ({ sampleFile (folder, "good"), folder.file ("absent.wav").getFullPathName() }, 6);
    ASSERT_EQ (processor->padSample (6)->name, "good");
    EXPECT_EQ (ProcessorTestAccess::history (*processor).size(), 1u);
    press (undoKey);
    EXPECT_EQ (instrumentOf (*processor), before);
}

TEST_F (UndoAndRedo, AHostParameterIsLeftToTheHostsOwnUndo)
{
    // Tempo and master are host parameters, so drags on them add nothing to this history.
    drag (parts().tempoSlider, { 150.0 });
    drag (panelControls().masterDial, { 0.3 });
    EXPECT_EQ (ProcessorTestAccess::history (*processor).size(), 0u);
}

TEST_F (UndoAndRedo, TheHistoryOutlivesTheWindow)
{
    const auto before = instrumentOf (*processor);
    click (parts().clearButton);

    // A new window on the same processor and history. Stopping its timer keeps timer passes out of
    // the checks.
    editor = std::make_unique<TessaroEditor> (*processor, ProcessorTestAccess::history (*processor));
    editor->stopTimer();
    press (undoKey);
    EXPECT_EQ (instrumentOf (*processor), before);
    EXPECT_EQ (status(), "Undone: clear pattern");
}

TEST_F (UndoAndRedo, UndoingAProjectOpenLeavesTheParametersChangedSinceAsTheyAre)
{
    const auto value = [this] (const char* id)
    { return processor->parameters.getRawParameterValue (id)->load(); };
    // The project differs from the instrument in its tempo only, among the parameters.
    const auto tempo = value ("tempo");
    // The project is saved with tempo 97, and the instrument is set back before it is opened.
    // Tempo is then the only parameter the open changes.
    const auto project = folder.file ("tempo.tsro");
    persistencetest::setParameter (*processor, "tempo", 97.0f);
    ASSERT_TRUE (projectFile::save (*processor, project));
    persistencetest::setParameter (*processor, "tempo", tempo);

    editor->openProjectFrom (project);
    ASSERT_EQ (value ("tempo"), 97.0f);
    // The host, or the player at the window, after the open.
    persistencetest::setParameter (*processor, "master", 0.3f);
    persistencetest::setParameter (*processor, "midiChannel", 5.0f);

    for (const auto& key : { undoKey, redoKey })
    {
        press (key);
        EXPECT_EQ (value ("tempo"), key == undoKey ? tempo : 97.0f) << key.getTextDescription();
        EXPECT_FLOAT_EQ (value ("master"), 0.3f) << key.getTextDescription();
        EXPECT_EQ (value ("midiChannel"), 5.0f) << key.getTextDescription();
    }
}

TEST_F (UndoAndRedo, APasteThatGivesUpOlderUndoForMemorySaysSo)
{
    // Each paste replaces the large sample the one before put on pad 4, which then only the history
    // holds; about forty MiB each, they pass its budget within nine pastes.
    int told = 0, pastes = 0;
    // The loop stops at the first paste whose status reports the give-up, or after nine. `told`
    // holds that paste's one-based number.
    for (; pastes < 9 && told == 0; ++pastes)
    {
        processor->install (
            1, TessaroProcessor::makeSample ("large", fixtures::makeBuffer (1, 8'000'000), 384000.0));
        editor->selectPad (1);
        click (panelControls().copySoundButton);
        editor->selectPad (4);
        click (panelControls().pasteSoundButton);
        if (status() == "Undo of older edits given up for memory")
            told = pastes + 1;
    }
    EXPECT_GT (told, 5);
    // A history shorter than the number of pastes shows that older steps were dropped.
    EXPECT_LT (ProcessorTestAccess::history (*processor).size(), (size_t)told);
    click (panelControls().pasteSoundButton);
    EXPECT_EQ (status(), "Undo of older edits given up for memory")
        << "the status line keeps it until something else writes";
}
} // namespace
