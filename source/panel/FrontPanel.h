#pragma once

#include "../engine/Engine.h"
#include "../history/EditHistory.h"
#include "PanelControls.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The front panel: the live controls over the panel picture (dials, data-entry fader, keypad, hot
// spots and transport keys), the SOUND page's sliders and pad settings, tap tempo and the sound
// and pattern clipboards. It lies over the whole window, transparent, and takes only the clicks
// that land on its controls.
//
// It reads and writes the engine through its public surface and records its edits in the
// instrument's edit history. What it needs of the window it sits in comes as a Window: the window's
// own controls it drives or reads, and the window actions it runs. Everything here runs on the
// message thread.
class FrontPanel : public juce::Component, private PanelControls
{
public:
    struct Window
    {
        // The slider row: the dials, the fader, the keypad and tap tempo set these.
        juce::Slider &pitch, &level, &pan, &tempo, &swing, &master;
        juce::Label& statusLine;
        juce::Label& selectedPadLabel;
        juce::Button& syncToggle;
        // Keys the hot spots press.
        juce::Button &recordButton, &saveButton, &openButton, &localKitButton;

        std::function<int()> selectedPad;
        // Shows the selected pad again from the engine, samples and pattern included.
        std::function<void()> showPadAgain;
        std::function<void()> chooseSample;
        // Lays the whole window out again for the page shown, and repaints it.
        std::function<void()> layOutAgain;
        // Tells on the status line, when it happened, that older edits can no longer be undone.
        std::function<void (bool onItsOwn)> tellOfUndoGivenUp;
        // Whether the player holds the mouse down on a control, which the engine must not move.
        std::function<bool (juce::Component&)> isHeld;
    };

    FrontPanel (TessaroEngine& processorToShow, EditHistory& historyToUse,
                EditHistory::Gestures& windowGestures, const juce::Image& panelPicture, Window window);
    ~FrontPanel() override;

    // Places the controls over a picture drawn `pictureHeight` high across the panel's width, and
    // shows those of the page shown.
    void layOut (float pictureHeight);
    // Brings every control up to date with the engine (a drag under way is left alone).
    void sync();
    // Shows a newly selected pad, whatever the boxes showed before.
    void showNewPad();

    // Shows the SOUND page (or the SEQUENCE grid), laying the window out again.
    void showPage (bool sound);
    bool soundPageShown() const;
    // The status line's help text for the page shown.
    juce::String pageHelpText() const;
    // The display's second line: the typed value, or the focused parameter and its value.
    juce::String displayLine() const;

    // Makes `slider` the one the fader and the keypad set, shown as `displayName`.
    void focusParameter (juce::Slider& slider, juce::String displayName);
    // Sets the focused parameter from the fader.
    void setDataEntry();
    // Presses keypad key `key` (panelGeometry's keypad keys) at once, or as a click would, a
    // message later.
    void pressKeypad (int key);
    void clickKeypad (int key);
    // Empties the typed value; once a typed value is gone, the status line shows the page's help
    // text again instead of asking for ENTER.
    void clearEntry();
    // Runs hot spot `index` (panelGeometry::hotSpots).
    void runHotSpot (int index);

    void doTap();
    void copyPad();
    void pastePad();
    void clearTrack();
    // Copies the pattern, or pastes the copied one with Shift held.
    void copyOrPastePattern();

private:
    friend struct FrontPanelTestAccess;

    void setupDials();
    void setupDataEntryFader();
    void setupParameterSliders();
    void setupSoundControls();
    void setupTransportKeys();
    void setupHotSpotsAndKeypad();
    void setupEditSteps();
    // The waveform: its markers set the region sliders' settings, each drag one step.
    void setupWaveform();
    // Shows the selected pad's sample, region and playheads on the waveform.
    void showWaveform();
    void installValueTexts();
    void storeParameter (int index);
    void setUnlessHeld (juce::Slider& slider, double value);
    // The twenty sliders the keypad's arrows walk through, in order.
    std::array<juce::Slider*, 20> focusList();

    TessaroEngine& processor;
    EditHistory& history;
    EditHistory::Gestures& gestures;
    Window window;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FrontPanel)
};
