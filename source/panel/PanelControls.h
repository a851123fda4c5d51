#pragma once

#include "../engine/Engine.h"
#include "DialAndFaderLooks.h"
#include "RegionValueLook.h"
#include "WaveformView.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>

// The front panel's controls and the state they show, in construction order: the looks outlive
// the controls that use them, and every attachment goes before its control.
struct PanelControls
{
    DialLook dialLook;
    FaderLook faderLook;
    RegionValueLook regionValueLook;

    juce::TextButton resetSoundButton{ "Reset sound" };
    juce::Label padInfoLabel;
    juce::Slider masterDial, panDial, pitchDial, levelDial;
    juce::Slider dataEntryFader;
    std::array<juce::Slider, 14> parameterSliders;
    std::array<juce::Label, 14> parameterCaptions;
    juce::Slider noteBaseSlider;
    juce::ToggleButton pingPongToggle{ "Ping-pong" }, gateToggle{ "MIDI gate" }, filterToggle{ "Filter" };
    juce::ComboBox midiChannelBox;
    juce::Label chokeGroupCaption;
    juce::ComboBox chokeGroupBox; // "Off", then the groups 1 .. maxChokeGroup
    juce::Label outputCaption;
    juce::ComboBox outputBox; // "Main", then the selected pad's own output, "Pad N"
    juce::TextButton pauseButton{ "PAUSE" }, rewindButton{ "|<" }, forwardButton{ ">" }, tapButton{ "TAP" };
    juce::TextButton copySoundButton{ "Copy sound" }, pasteSoundButton{ "Paste sound" };
    juce::TextButton soundPageButton{ "SOUND" }, sequencePageButton{ "SEQUENCE" };
    std::array<juce::TextButton, 6> transportHotSpots;
    std::array<juce::TextButton, 24> hotSpots;
    std::array<juce::TextButton, 15> keypad;
    juce::Label parameterDisplay;
    WaveformView waveform;

    bool soundPage = false;
    juce::Slider* focusedSlider = nullptr;
    juce::String entryBuffer;
    double lastTapTime = 0.0;
    juce::Array<double> tapIntervals;
    TessaroEngine::SoundSettings soundClipboard;
    bool hasSoundClipboard = false;
    std::array<uint16_t, TessaroEngine::numPads> patternClipboard{};
    std::array<std::array<uint8_t, TessaroEngine::numSteps>, TessaroEngine::numPads> velocityClipboard{};
    bool hasPatternClipboard = false;

    // The selected pad's choke group and output as their boxes were last set to show them; -1 after
    // a change of pad.
    int shownChokeGroup = -1;
    int shownOutput = -1;

    // Set while a hot-spot action runs that wrote its own status message, so the layout pass that
    // follows it keeps the message instead of the page help text.
    bool keepStatusMessage = false;

    // The clock tap tempo reads, in milliseconds; replaceable for tests.
    std::function<double()> tapClock = juce::Time::getMillisecondCounterHiRes;

    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> masterDialAttachment;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> lengthAttachment;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> noteBaseAttachment;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment> midiChannelAttachment;
};
