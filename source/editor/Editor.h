#pragma once

#include "../engine/Processor.h"
#include "PadNameFitting.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>

// The plug-in window: the panel picture across the full width with live controls over its pads,
// keys, dials, keypad and fader; beneath it the editing strip, the slider row, the transport row,
// the status line and one of two pages (SEQUENCE grid or SOUND sliders); a level meter and a
// banner at the bottom edge.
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

    // Dark knob with a light rim and an ivory pointer; draws no text and ignores slider colours.
    class DialLook : public juce::LookAndFeel_V4
    {
    public:
        ~DialLook() override;
        void drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float position,
                               float startAngle, float endAngle, juce::Slider& slider) override;
    };

    // Vertical fader over a patch of the panel's own surface: red scale, black slot, dark cap. Its
    // geometry comes from the slider's bounds and value alone, whatever the framework passes.
    class FaderLook : public juce::LookAndFeel_V4
    {
    public:
        ~FaderLook() override;
        void drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                               float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle style,
                               juce::Slider& slider) override;

        juce::Image panelPicture; // shares the editor's decoded picture; empty until the panel is set up
    };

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

    // Front panel
    void setupFrontPanel();
    void layOutFrontPanel();
    void syncFrontPanel();
    void focusParameter (juce::Slider& slider, juce::String displayName);
    void setDataEntry();
    void pressKeypad (int key);
    void runHotSpot (int index);

    // File actions, tap tempo and clipboards
    void chooseSample();
    void doTap();
    void copyPad();
    void pastePad();
    void clearTrack();
    void copyOrPastePattern();

    // Undo and redo of the instrument's own edits, with what was undone or redone on the status
    // line.
    void undoOrRedo (bool undo);
    // Adds to the status line (or, `onItsOwn`, shows there) that the undo of older edits was given
    // up for memory, when the history had to since the last time.
    void tellOfUndoGivenUp (bool onItsOwn = false);

    // A button over a key of the picture: the picture shows, with the framework's hover and press
    // shading over it.
    static void showPictureThrough (juce::TextButton& button);

    // The status line's help text for the page shown.
    juce::String pageHelpText() const;

    // Empties the keypad's typed value; once a typed value is gone, the status line shows the
    // page's help text again instead of asking for ENTER.
    void clearEntry();

    //==============================================================================================
    // Members, in construction order.

    TessaroProcessor& processor;
    // The drags under way in this window, closed when it goes, after every control.
    EditHistory::Gestures gestures{ processor.history };
    juce::Image facadeImage;
    int selectedPad = 0;
    float panelHeight = 0.0f;
    std::array<bool, TessaroProcessor::numPads> keyHeld{};
    // The note each pad's press started and has not ended yet, -1 for none.
    std::array<int, TessaroProcessor::numPads> heldNote{};

    std::array<juce::TextButton, TessaroProcessor::numPads> padButtons;
    std::array<juce::TextButton, TessaroProcessor::numPads * TessaroProcessor::numSteps> stepButtons;
    std::array<juce::TextButton, TessaroProcessor::numPads> trackButtons;
    juce::TextButton localKitButton{ "Local kit" };
    juce::TextButton resetSoundButton{ "Reset sound" };
    juce::Label padInfoLabel;
    juce::TextButton playHotSpot, stopHotSpot, recordHotSpot;
    DialLook dialLook;
    FaderLook faderLook;
    PadLook padLook;

    // Front panel
    juce::Slider masterDial, panDial, pitchDial, levelDial;
    juce::Slider dataEntryFader;
    std::array<juce::Slider, 14> parameterSliders;
    juce::Slider noteBaseSlider;
    juce::ToggleButton pingPongToggle{ "Ping-pong" }, gateToggle{ "MIDI gate" }, filterToggle{ "Filter" };
    juce::ComboBox midiChannelBox;
    juce::Label chokeGroupCaption;
    juce::ComboBox chokeGroupBox; // "Off", then the groups 1 .. maxChokeGroup
    juce::TextButton pauseButton{ "PAUSE" }, rewindButton{ "|<" }, forwardButton{ ">" }, tapButton{ "TAP" };
    juce::TextButton copySoundButton{ "Copy sound" }, pasteSoundButton{ "Paste sound" };
    std::array<juce::TextButton, 24> hotSpots;
    std::array<juce::TextButton, 15> keypad;
    bool soundPage = false;
    std::array<uint16_t, TessaroProcessor::numPads> patternClipboard{};
    bool hasPatternClipboard = false;
    juce::TextButton soundPageButton{ "SOUND" }, sequencePageButton{ "SEQUENCE" };
    std::array<juce::ToggleButton, TessaroProcessor::numPads> muteButtons, soloButtons;
    juce::Label muteLegend, soloLegend; // "M" and "S" above the two columns of toggles
    std::array<juce::TextButton, 6> transportHotSpots;
    std::array<juce::Label, 14> parameterCaptions;
    juce::Label parameterDisplay;
    juce::Slider* focusedSlider = nullptr;
    juce::String entryBuffer;
    double lastTapTime = 0.0;
    juce::Array<double> tapIntervals;
    TessaroProcessor::SoundSettings soundClipboard;
    bool hasSoundClipboard = false;

    float meterLevel = 0.0f;

    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> masterDialAttachment;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> lengthAttachment;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> noteBaseAttachment;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment> midiChannelAttachment;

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
    // The same for the choke group box.
    int shownChokeGroup = -1;

    // Set while a hot-spot action runs that wrote its own status message, so the layout pass that
    // follows it keeps the message instead of the page help text.
    bool keepStatusMessage = false;

    // Whether the user holds the mouse button down on a control (or its text box), so that the
    // timer's synchronisation never fights a drag. Replaceable for tests, which have no mouse.
    std::function<bool (juce::Component&)> isHeld = [] (juce::Component& c)
    { return c.isMouseButtonDown (true); };

    // Shows the tooltips every control carries.
    juce::TooltipWindow tooltipWindow{ this };

    //==============================================================================================
    // File actions, keyboard playing and tap tempo: the paths each dialog completes into (callable
    // with chosen files directly), and the seams through which the key state and the tap clock are
    // read. The seams default to the framework's own answers.
    void importFiles (const juce::StringArray& paths, int startPad);
    void chooseLocalKit();
    void chooseProjectToSave();
    void chooseProjectToOpen();
    void loadKitFrom (const juce::File& kit);
    void saveProjectTo (const juce::File& chosen);
    void openProjectFrom (const juce::File& project);
    std::function<bool (int keyCode)> isKeyDown = juce::KeyPress::isKeyCurrentlyDown;
    std::function<double()> tapClock = juce::Time::getMillisecondCounterHiRes;

private:
    void leaveKeyboardFocusToTheWindow (juce::Component& parent);
    void setupPadsAndGrid();
    void setupStripAndSliders();
    void setupTransport();
    void setupDials();
    void setupDataEntryFader();
    void setupParameterSliders();
    void setupSoundControls();
    void setupTransportKeys();
    // Makes each pad setting and pattern control record its changes in the processor's history.
    void setupEditSteps();
    void recordAsEdit (std::function<void()>& action, const juce::String& name);
    void recordDragsAsEdits (juce::Slider& slider);
    void installValueTexts();
    void storeParameter (int index);
    void showPage (bool sound);
    void setUnlessHeld (juce::Slider& slider, double value);
    // Shows invisible buttons over the picture's keys, each running `action` with its index.
    template <size_t count>
    void showPictureKeys (std::array<juce::TextButton, count>& keys,
                          const std::array<const char*, count>& tooltips,
                          void (TessaroEditor::*action) (int));
    // The twenty sliders the keypad's arrows walk through, in order.
    std::array<juce::Slider*, 20> focusList();
    void drawFacade (juce::Graphics& g);
    void drawStepNumbers (juce::Graphics& g);
    void drawMeter (juce::Graphics& g);
    // Where the step numbers and the meter are drawn, and the meter's lit width and colour (loud
    // or not) as drawn: what a tick compares to know whether they need painting again.
    juce::Rectangle<int> stepNumberRow() const;
    juce::Rectangle<int> meterArea() const;
    std::pair<int, bool> drawnMeter() const;
    // The selected pad's label, the strip's rate box, Reverse and Loop, and the SOUND page's choke
    // group box, from the engine.
    void syncSelectedPadStrip();
    // Shows `value` (0-based) in a pad setting's box when it differs from what the box was last set
    // to show, kept in `shown`. A box reports a choice from its menu a message later; until then the
    // engine still holds the value before it, and showing that would undo the choice.
    static void showChoice (juce::ComboBox& box, int value, int& shown);
    void updateDisplay();
    int noteBase() const;
    void setSyncOff();
    void startPattern();
    void stopPattern();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TessaroEditor)
};
