// Recording the window's edits as steps of the processor's edit history, and undoing and redoing
// them with a word on the status line.

#include "../panel/ParameterTable.h"
#include "Editor.h"

namespace
{
const char* const undoGivenUpNotice = "Undo of older edits given up for memory";

// Step names as the status line shows them after "Undone: " or "Redone: ".
juce::String lowerCaseName (const char* caption)
{
    return juce::String (caption).toLowerCase();
}
} // namespace

void TessaroEditor::recordAsEdit (std::function<void()>& action, const juce::String& name)
{
    action = [this, name, done = std::move (action)] { processor.history.edit (name, done); };
}

void TessaroEditor::recordDragsAsEdits (juce::Slider& slider)
{
    // The framework brackets every change a player makes (a drag, a click, the wheel, a typed
    // value) in a drag start and end, so the whole gesture is one step.
    slider.onDragStart = [this, started = std::move (slider.onDragStart)]
    {
        gestures.begin();
        if (started)
            started();
    };
    slider.onDragEnd = [this, ended = std::move (slider.onDragEnd)]
    {
        if (ended)
            ended();
        gestures.end();
    };
}

void TessaroEditor::setupEditSteps()
{
    const std::pair<juce::Slider*, const char*> padSliders[] = {
        { &pitchSlider, "pitch" },
        { &levelSlider, "pad volume" },
        { &panSlider, "pan" },
    };
    for (const auto& [slider, name] : padSliders)
        recordAsEdit (slider->onValueChange, name);
    for (int i = 0; i < parameters::patternLength; ++i)
        recordAsEdit (parameterSliders[(size_t)i].onValueChange,
                      lowerCaseName (parameters::table[(size_t)i].caption));

    // The dials and the fader set other sliders, whose edits name the step.
    for (auto* slider :
         { &pitchSlider, &levelSlider, &panSlider, &pitchDial, &levelDial, &panDial, &dataEntryFader })
        recordDragsAsEdits (*slider);
    for (int i = 0; i < parameters::patternLength; ++i)
        recordDragsAsEdits (parameterSliders[(size_t)i]);

    recordAsEdit (rateBox.onChange, "rate");
    recordAsEdit (chokeGroupBox.onChange, "choke group");
    const std::pair<juce::Button*, const char*> buttons[] = {
        { &reverseToggle, "reverse" },    { &loopToggle, "loop" },
        { &pingPongToggle, "ping-pong" }, { &gateToggle, "MIDI gate" },
        { &filterToggle, "filter" },      { &clearButton, "clear pattern" },
        { &demoButton, "demo pattern" },  { &resetSoundButton, "reset sound" },
    };
    for (const auto& [button, name] : buttons)
        recordAsEdit (button->onClick, name);
    for (auto& step : stepButtons)
        recordAsEdit (step.onClick, "step edit");
}

void TessaroEditor::undoOrRedo (bool undo)
{
    const auto name = undo ? processor.history.undo() : processor.history.redo();
    if (name.isEmpty())
    {
        statusLine.setText (undo ? "Nothing to undo" : "Nothing to redo", juce::dontSendNotification);
        return;
    }
    statusLine.setText ((undo ? "Undone: " : "Redone: ") + name, juce::dontSendNotification);
    selectPad (selectedPad);
    refresh();
}

void TessaroEditor::tellOfUndoGivenUp (bool onItsOwn)
{
    if (processor.history.takeMemoryNotice())
        statusLine.setText (onItsOwn ? juce::String (undoGivenUpNotice)
                                     : statusLine.getText() + " / " + undoGivenUpNotice,
                            juce::dontSendNotification);
}
