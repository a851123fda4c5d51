#pragma once

#include "../engine/Engine.h"
#include "../history/EditHistory.h"
#include "FacadePicture.h"
#include "PadLook.h"
#include "StepButton.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>

// The window's own controls and the state they show, in construction order: the order keeps every
// attachment destroyed before its control, the looks alive longer than the controls that use them,
// and the file chooser gone before the widgets its callback touches.
struct EditorParts
{
    explicit EditorParts (EditHistory& history) : gestures (history) {}

    // The drags under way in this window, closed when it goes, after every control.
    EditHistory::Gestures gestures;
    juce::Image facadeImage = facade::loadPicture();
    int selectedPad = 0;
    float panelHeight = 0.0f;
    std::array<bool, TessaroEngine::numPads> keyHeld{};
    // The note each pad's press started and has not ended yet, -1 for none.
    std::array<int, TessaroEngine::numPads> heldNote{};

    std::array<juce::TextButton, TessaroEngine::numPads> padButtons;
    std::array<StepButton, TessaroEngine::numPads * TessaroEngine::numSteps> stepButtons;
    std::array<juce::TextButton, TessaroEngine::numPads> trackButtons;
    juce::TextButton localKitButton{ "Local kit" };
    juce::TextButton playHotSpot, stopHotSpot, recordHotSpot;
    PadLook padLook;

    // The SEQUENCE page's row beneath the grid: the bank's patterns, copying the selected one to
    // another ("Copy to", then the pattern), and the chain with its switch and its entries.
    std::array<juce::TextButton, TessaroEngine::numPatterns> patternButtons;
    juce::TextButton copyPatternButton{ "Copy to" };
    juce::ToggleButton chainToggle{ "Chain" };
    juce::TextButton chainAddButton{ "Add" }, chainRemoveButton{ "Remove" }, chainClearButton{ "Clear" };
    juce::Label chainLabel;

    std::array<juce::ToggleButton, TessaroEngine::numPads> muteButtons, soloButtons;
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

    // Whether a pad's key is down, read through this seam; it defaults to the framework's answer.
    std::function<bool (int keyCode)> isKeyDown = juce::KeyPress::isKeyCurrentlyDown;
};
