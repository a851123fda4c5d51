#pragma once

#include "../engine/Processor.h"
#include "../panel/FrontPanel.h"
#include "FacadePicture.h"
#include "PadNameFitting.h"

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
// Members are declared in construction order; the order keeps every attachment destroyed before
// its control, the looks alive longer than the controls that use them, and the file chooser gone
// before the widgets its callback touches.
class TessaroEditor : public juce::AudioProcessorEditor,
                      public juce::Timer,
                      public juce::FileDragAndDropTarget
{
public:
    explicit TessaroEditor (TessaroProcessor& processorToEdit);
    ~TessaroEditor() override;

    void paint (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress& key) override;
    bool keyStateChanged (bool isKeyDown) override;
    void resized() override;
    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;
    void timerCallback() override;

    // Pad buttons: the sample's name fitted by padname::fit, on at most two lines, in the font
    // height all eight pads share (smaller only for a name that does not fit in it).
    class PadLook : public juce::LookAndFeel_V4
    {
    public:
        ~PadLook() override;
        void drawButtonText (juce::Graphics& g, juce::TextButton& button, bool isHighlighted,
                             bool isDown) override;

        float fontHeight = padname::largestFont;
    };

    //==============================================================================================
    // Pads, grid and display
    void selectPad (int pad);
    void refresh();
    void trigger (int pad, bool down);
    // Chooses the font height the pad names share, for their current texts and size.
    void fitPadNames();

    // File actions
    void chooseSample();

    // Undo and redo of the instrument's own edits, with what was undone or redone on the status
    // line.
    void undoOrRedo (bool undo);
    // Adds to the status line (or, `onItsOwn`, shows there) that the undo of older edits was given
    // up for memory, when the history had to since the last time.
    void tellOfUndoGivenUp (bool onItsOwn = false);

    //==============================================================================================
    // Members, in construction order.

    TessaroProcessor& processor;
    // The drags under way in this window, closed when it goes, after every control.
    EditHistory::Gestures gestures{ processor.history };
    juce::Image facadeImage = facade::loadPicture();
    int selectedPad = 0;
    float panelHeight = 0.0f;
    std::array<bool, TessaroProcessor::numPads> keyHeld{};
    // The note each pad's press started and has not ended yet, -1 for none.
    std::array<int, TessaroProcessor::numPads> heldNote{};

    std::array<juce::TextButton, TessaroProcessor::numPads> padButtons;
    std::array<juce::TextButton, TessaroProcessor::numPads * TessaroProcessor::numSteps> stepButtons;
    std::array<juce::TextButton, TessaroProcessor::numPads> trackButtons;
    juce::TextButton localKitButton{ "Local kit" };
    juce::TextButton playHotSpot, stopHotSpot, recordHotSpot;
    PadLook padLook;

    std::array<juce::ToggleButton, TessaroProcessor::numPads> muteButtons, soloButtons;
    juce::Label muteLegend, soloLegend; // "M" and "S" above the two columns of toggles

    float meterLevel = 0.0f;

    juce::TextButton importButton{ "Import WAV / AIFF" };
    juce::TextButton saveButton{ "Save" }, openButton{ "Open" };
    juce::TextButton playButton{ "PLAY" }, stopButton{ "STOP" }, recordButton{ "REC" };
    juce::TextButton clearButton{ "Clear" }, demoButton{ "Demo" };
    juce::ToggleButton reverseToggle{ "Reverse" }, loopToggle{ "Loop" }, syncToggle{ "Sync DAW" };
    juce::Slider pitchSlider, levelSlider, panSlider, tempoSlider, swingSlider, masterSlider;
    juce::ComboBox rateBox;
    juce::Label selectedPadLabel, statusLine;
    juce::Label pitchCaption, levelCaption, panCaption, tempoCaption, swingCaption, masterCaption;
    juce::Label displayLabel;
    std::unique_ptr<juce::FileChooser> fileChooser;

    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> tempoAttachment;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> swingAttachment;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> masterAttachment;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> syncAttachment;

    // The controls over the picture and the SOUND page's, lying over the whole window.
    FrontPanel frontPanel;

    // The picture as last drawn at the window's size, in physical pixels, so a repaint copies
    // pixels instead of rescaling 1754 x 897 pixels.
    juce::Image scaledFacade;
    int scaledFacadeWidth = 0;
    float scaledFacadeHeight = -1.0f, scaledFacadeScale = 0.0f;

    // The step the last tick that moved it saw, so the next tick knows whether the step numbers
    // need painting again.
    int tickedStep = -1;

    // The selected pad's rate as the rate box was last set to show it; -1 after a change of pad.
    int shownRate = -1;
    // Whether the user holds the mouse button down on a control (or its text box), so that the
    // timer's synchronisation never fights a drag. Replaceable for tests, which have no mouse.
    std::function<bool (juce::Component&)> isHeld = [] (juce::Component& c)
    { return c.isMouseButtonDown (true); };

    // Shows the tooltips every control carries.
    juce::TooltipWindow tooltipWindow{ this };

    //==============================================================================================
    // File actions and keyboard playing: the paths each dialog completes into (callable with chosen
    // files directly), and the seam through which the key state is read, which defaults to the
    // framework's own answer.
    void importFiles (const juce::StringArray& paths, int startPad);
    void chooseLocalKit();
    void chooseProjectToSave();
    void chooseProjectToOpen();
    void loadKitFrom (const juce::File& kit);
    void saveProjectTo (const juce::File& chosen);
    void openProjectFrom (const juce::File& project);
    std::function<bool (int keyCode)> isKeyDown = juce::KeyPress::isKeyCurrentlyDown;

private:
    void leaveKeyboardFocusToTheWindow (juce::Component& parent);
    void setupPadsAndGrid();
    void setupStripAndSliders();
    void setupTransport();
    void setupMuteAndSolo();
    void installValueTexts();
    // Makes each pad setting and pattern control record its changes in the processor's history.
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

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TessaroEditor)
};
