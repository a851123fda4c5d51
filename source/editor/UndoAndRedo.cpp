// Recording the window's edits as steps of the processor's edit history, and undoing and redoing
// them with a word on the status line.

#include "Editor.h"

#include "../panel/EditSteps.h"

namespace
{
// Shown alone or added to the current status line by tellOfUndoGivenUp.
const char* const undoGivenUpNotice = "Undo of older edits given up for memory";
} // namespace

void TessaroEditor::setupEditSteps()
{
    using editsteps::recordAsEdit, editsteps::recordDragsAsEdits;
    const std::pair<juce::Slider*, const char*> padSliders[] = {
        { &pitchSlider, "pitch" },
        { &levelSlider, "pad volume" },
        { &panSlider, "pan" },
    };
    for (const auto& [slider, name] : padSliders)
    {
        // Each pad slider's changes are recorded under the name shown after "Undone:" or
        // "Redone:".
        recordAsEdit (history, slider->onValueChange, name);
        recordDragsAsEdits (gestures, *slider);
    }

    recordAsEdit (history, rateBox.onChange, "rate");
    const std::pair<juce::Button*, const char*> buttons[] = {
        { &reverseToggle, "reverse" },        { &loopToggle, "loop" },
        { &clearButton, "clear pattern" },    { &demoButton, "demo pattern" },
        { &chainAddButton, "chain add" },     { &chainRemoveButton, "chain remove" },
        { &chainClearButton, "chain clear" }, { &chainToggle, "chain on/off" },
    };
    for (const auto& [button, name] : buttons)
        recordAsEdit (history, button->onClick, name);
    // A click on any grid step is recorded as "step edit"; velocity drags are recorded separately
    // in setupStepVelocity.
    for (auto& step : stepButtons)
        recordAsEdit (history, step.onClick, "step edit");
}

void TessaroEditor::undoOrRedo (bool undo)
{
    const auto name = undo ? history.undo() : history.redo();
    // An empty name from the history means there was no step to undo or redo.
    if (name.isEmpty())
    {
        statusLine.setText (undo ? "Nothing to undo" : "Nothing to redo", juce::dontSendNotification);
        return;
    }
    statusLine.setText ((undo ? "Undone: " : "Redone: ") + name, juce::dontSendNotification);
    // Selecting the same pad again shows its restored settings in the sliders even while one is
    // held, which syncWindow alone would leave alone.
    selectPad (selectedPad);
    refresh();
}

void TessaroEditor::tellOfUndoGivenUp (bool onItsOwn)
{
    // Unless `onItsOwn` is set, the notice is added after the status line's current text,
    // separated by " / ", rather than replacing it.
    if (history.takeMemoryNotice())
        statusLine.setText (onItsOwn ? juce::String (undoGivenUpNotice)
                                     : statusLine.getText() + " / " + undoGivenUpNotice,
                            juce::dontSendNotification);
}
