#pragma once

#include "../engine/Engine.h"
#include "../panel/FrontPanel.h"
#include "EditorParts.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>

// The plug-in window: the panel picture across the full width with live controls over its pads,
// keys, dials, keypad and fader; beneath it the editing strip, the slider row, the transport row,
// the status line and one of two pages (SEQUENCE grid or SOUND sliders); a level meter and a
// banner at the bottom edge. The controls over the picture other than the pads and the play, stop
// and record keys, and the SOUND page's, belong to the front panel (panel/FrontPanel.h), which
// lies over the whole window and reaches the window only through what it is given here.
//
// The editor keeps presentation state only. Every timer tick rebuilds buttons, display and panel
// controls from the processor, so whatever changed the engine (audio thread, host, MIDI, a state
// restore) shows at most one tick late. Everything here runs on the message thread.
//
// The window's own controls come first (EditorParts), then the front panel over them, then the
// tooltip window that shows what both carry.
class TessaroEditor : public juce::AudioProcessorEditor,
                      public juce::Timer,
                      public juce::FileDragAndDropTarget,
                      private EditorParts
{
public:
    // Edits `processorToEdit`, recording the player's edits in `historyToUse`.
    TessaroEditor (TessaroEngine& processorToEdit, EditHistory& historyToUse);
    ~TessaroEditor() override;

    void paint (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress& key) override;
    bool keyStateChanged (bool isKeyDown) override;
    void resized() override;
    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;
    void timerCallback() override;

    // Makes pad `pad` the one the strip, the SOUND page and the display show and edit.
    void selectPad (int pad);
    // Shows the SOUND page (or the SEQUENCE grid).
    void showPage (bool sound);
    // Undo and redo of the instrument's own edits, with what was undone or redone on the status
    // line.
    void undoOrRedo (bool undo);

    // File actions: the dialogs, and the paths each dialog completes into (callable with chosen
    // files directly).
    void chooseSample();
    void chooseLocalKit();
    void chooseProjectToSave();
    void chooseProjectToOpen();
    void importFiles (const juce::StringArray& paths, int startPad);
    void loadKitFrom (const juce::File& kit);
    void saveProjectTo (const juce::File& chosen);
    void openProjectFrom (const juce::File& project);

private:
    friend struct EditorTestAccess;

    void refresh();
    void trigger (int pad, bool down);
    // Chooses the font height the pad names share, for their current texts and size.
    void fitPadNames();
    // Adds to the status line (or, `onItsOwn`, shows there) that the undo of older edits was given
    // up for memory, when the history had to since the last time.
    void tellOfUndoGivenUp (bool onItsOwn = false);

    void leaveKeyboardFocusToTheWindow (juce::Component& parent);
    void setupPadsAndGrid();
    void setupStripAndSliders();
    void setupTransport();
    void setupMuteAndSolo();
    // The pattern row (PatternsAndChain.cpp): its controls, a click on a pattern (selecting it, or
    // with "Copy to" down copying the selected pattern to it), its refresh from the engine on every
    // tick, and its place beneath the grid.
    void setupPatternsAndChain();
    void clickPattern (int index);
    void copySelectedPatternTo (int index);
    void syncPatternsAndChain();
    void layOutPatternsAndChain (int top, bool shown);
    // Makes a vertical drag on a set step of the grid set its velocity, one step of the history.
    void setupStepVelocity (int track, int step);
    void installValueTexts();
    // Makes each pad setting and pattern control record its changes in the history.
    void setupEditSteps();
    // What the front panel works with of this window.
    FrontPanel::Window panelWindow();
    void setUnlessHeld (juce::Slider& slider, double value);
    void drawFacade (juce::Graphics& g);
    void drawStepNumbers (juce::Graphics& g);
    void drawMeter (juce::Graphics& g);
    // Where the step numbers and the meter are drawn, and the meter's lit width and colour (loud
    // or not) as drawn: what a tick compares to know whether they need painting again.
    juce::Rectangle<int> stepNumberRow() const;
    juce::Rectangle<int> meterArea() const;
    std::pair<int, bool> drawnMeter() const;
    // The play keys, the selected pad's label, the strip's rate box, Reverse and Loop, the slider
    // row's pad sliders and the mute and solo toggles, from the engine.
    void syncWindow();
    void updateDisplay();
    int noteBase() const;
    void setSyncOff();
    void startPattern();
    void stopPattern();

    TessaroEngine& processor;
    EditHistory& history;
    // The controls over the picture and the SOUND page's, lying over the whole window.
    FrontPanel frontPanel;
    // Shows the tooltips every control carries.
    juce::TooltipWindow tooltipWindow{ this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TessaroEditor)
};
