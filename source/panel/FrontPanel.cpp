// Setting up the front panel's controls: dials, data-entry fader, the SOUND page's sliders and pad
// settings, and the transport keys, with the edit steps they record.

#include "FrontPanel.h"

#include "EditSteps.h"
#include "PanelGeometry.h"
#include "ParameterTable.h"
#include "PictureKeys.h"
#include "ValueTexts.h"

namespace
{
// Angles are measured clockwise from straight up. The arc starts at 225° and ends at 495°, a 270°
// sweep whose midpoint, 2π, points up.
constexpr float dialArcStart = 1.25f * juce::MathConstants<float>::pi;
constexpr float dialArcEnd = 2.75f * juce::MathConstants<float>::pi;

// These are indexed in the same order as transportHotSpots, and the loop in setupTransportKeys
// reads one entry per hot spot.
constexpr std::array<const char*, 6> transportHotSpotTooltips{
    "Pause pattern", "Transport / tempo", "Transport / tempo",
    "Tap tempo",     "Transport / tempo", "Transport / tempo",
};

// Step names as the status line shows them after "Undone: " or "Redone: ".
juce::String lowerCaseName (const char* caption)
{
    return juce::String (caption).toLowerCase();
}
} // namespace

FrontPanel::FrontPanel (TessaroEngine& processorToShow, EditHistory& historyToUse,
                        EditHistory::Gestures& windowGestures, const juce::Image& panelPicture,
                        Window windowParts)
    : processor (processorToShow), history (historyToUse), gestures (windowGestures),
      window (std::move (windowParts))
{
    // The panel itself takes no clicks, but its child controls still do.
    setInterceptsMouseClicks (false, true);
    faderLook.panelPicture = panelPicture;

    addAndMakeVisible (resetSoundButton);
    resetSoundButton.setTooltip ("Reset pad settings without changing the sample or pattern.");
    resetSoundButton.onClick = [this]
    {
        // This resets only the selected pad's settings; showPadAgain then refreshes the window's
        // view of that pad.
        processor.resetPadSettings (window.selectedPad());
        window.showPadAgain();
    };

    addAndMakeVisible (padInfoLabel);
    padInfoLabel.setFont (juce::Font (12.0f));
    padInfoLabel.setColour (juce::Label::textColourId, juce::Colour (0xffdfddca));

    setupDials();
    setupDataEntryFader();
    setupParameterSliders();
    setupSoundControls();
    setupTransportKeys();
    setupHotSpotsAndKeypad();
    // This must come after setupSoundControls, because it replaces the note-base text functions
    // that the attachment created there installed.
    installValueTexts();

    for (auto* page : { &soundPageButton, &sequencePageButton })
    {
        page->setColour (juce::TextButton::textColourOffId, juce::Colours::white);
        page->setColour (juce::TextButton::textColourOnId, juce::Colour (0xff56ed8d));
        page->setColour (juce::TextButton::buttonColourId, juce::Colour (0xff293338));
        page->setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xff293338));
    }
    soundPageButton.setButtonText ("SOUND / edit");
    sequencePageButton.setButtonText ("SEQUENCE / grid");

    addAndMakeVisible (parameterDisplay);
    parameterDisplay.setFont (juce::Font (10.0f));
    // The initial focus is pitch, the same fallback that pressKeypad uses.
    focusParameter (window.pitch, "PITCH / st");

    // This must come after every setup above. recordAsEdit wraps the onValueChange, onChange and
    // onClick functions that exist at the time, and any later assignment would replace the
    // wrapper.
    setupEditSteps();
    setupWaveform();
}

FrontPanel::~FrontPanel()
{
    // The looks are members of this panel, so each slider that uses them is detached before they
    // are destroyed.
    for (auto* slider : { &dataEntryFader, &masterDial, &panDial, &pitchDial, &levelDial })
        slider->setLookAndFeel (nullptr);
    // This also clears the look on the first waveformmarkers::count parameter sliders.
    for (int i = 0; i < waveformmarkers::count; ++i)
        parameterSliders[(size_t)i].setLookAndFeel (nullptr);
}

void FrontPanel::setupDials()
{
    struct DialSetup
    {
        juce::Slider& dial;
        double minimum, maximum, step, resetValue;
        const char* tooltip;
    };

    // Each row gives the dial's range, step and double-click value. The level dial, for example,
    // runs from 0 to 1.5 and resets to 1.0.
    const DialSetup dials[] = {
        { masterDial, 0.0, 1.0, 0.01, 0.7, "Master volume. Double-click to reset to 70%." },
        { panDial, -1.0, 1.0, 0.001, 0.0, "Selected pad pan. Double-click to center." },
        { pitchDial, -24.0, 24.0, 0.01, 0.0, "Selected pad pitch. Drag vertically; double-click to reset." },
        { levelDial, 0.0, 1.5, 0.001, 1.0, "Selected pad volume. Double-click for unity gain." },
    };

    for (const auto& d : dials)
    {
        addAndMakeVisible (d.dial);
        d.dial.setLookAndFeel (&dialLook);
        d.dial.setSliderStyle (juce::Slider::RotaryVerticalDrag);
        d.dial.setRotaryParameters (dialArcStart, dialArcEnd, true);
        d.dial.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        d.dial.setRange (d.minimum, d.maximum, d.step);
        d.dial.setDoubleClickReturnValue (true, d.resetValue);
        d.dial.setTooltip (d.tooltip);
    }
    masterDialAttachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (
        processor.parameters, "master", masterDial);

    // The pad dials drive the window's pad sliders, whose own actions store the setting.
    const auto drive = [this] (juce::Slider& dial, juce::Slider& target, const char* name)
    {
        // The dial's value is copied into the window's slider synchronously, so that slider's own
        // action runs. The slider is then focused, so the fader and display follow the dial.
        dial.onValueChange = [this, &dial, &target, name]
        {
            target.setValue (dial.getValue(), juce::sendNotificationSync);
            focusParameter (target, name);
        };
    };
    drive (pitchDial, window.pitch, "PITCH / st");
    drive (panDial, window.pan, "PAN");
    drive (levelDial, window.level, "LEVEL");
}

void FrontPanel::setupDataEntryFader()
{
    addAndMakeVisible (dataEntryFader);
    dataEntryFader.setLookAndFeel (&faderLook);
    dataEntryFader.setSliderStyle (juce::Slider::LinearVertical);
    // The 0.1 step gives the fader 991 positions over the 0 to 99 range that faderTop assumes.
    dataEntryFader.setRange (0.0, 99.0, 0.1);
    dataEntryFader.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    dataEntryFader.setColour (juce::Slider::thumbColourId, juce::Colours::ivory);
    dataEntryFader.onValueChange = [this] { setDataEntry(); };
    dataEntryFader.setTooltip ("Adjust the selected parameter using the front-panel controls.");
}

void FrontPanel::setupParameterSliders()
{
    for (int i = 0; i < parameters::count; ++i)
    {
        const auto& row = parameters::table[(size_t)i];
        auto& slider = parameterSliders[(size_t)i];
        auto& caption = parameterCaptions[(size_t)i];
        addAndMakeVisible (slider);
        slider.setRange (row.minimum, row.maximum, row.step);
        // No notification is sent, so setting the default does not store it into a pad.
        slider.setValue (row.defaultValue, juce::dontSendNotification);
        slider.setDoubleClickReturnValue (true, row.defaultValue);
        slider.setSliderStyle (juce::Slider::LinearHorizontal);
        slider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 112, 19);
        slider.setColour (juce::Slider::thumbColourId, juce::Colour (0xfff0523c));
        addAndMakeVisible (caption);
        caption.setText (row.caption, juce::dontSendNotification);
        caption.setFont (juce::Font (12.0f));
        // Grabbing a slider focuses it. recordDragsAsEdits later wraps this handler and keeps it.
        slider.onDragStart = [this, &slider, caption = juce::String (row.caption)]
        { focusParameter (slider, caption); };
    }
    // A midPoint of zero or less leaves the slider linear.
    for (int i = 0; i < parameters::count; ++i)
        if (parameters::table[(size_t)i].midPoint > 0.0)
            parameterSliders[(size_t)i].setSkewFactorFromMidPoint (parameters::table[(size_t)i].midPoint);

    // Only indices below patternLength store into the selected pad. The pattern length slider goes
    // through the "length" attachment instead.
    for (int i = 0; i < parameters::patternLength; ++i)
        parameterSliders[(size_t)i].onValueChange = [this, i] { storeParameter (i); };

    lengthAttachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (
        processor.parameters, "length", parameterSliders[parameters::patternLength]);
}

void FrontPanel::storeParameter (int index)
{
    using namespace parameters;
    // The pad is looked up on every call, so a change always reaches whichever pad is selected at
    // that moment.
    auto& pad = processor.pads[(size_t)window.selectedPad()];
    auto& slider = parameterSliders[(size_t)index];
    const auto& row = table[(size_t)index];
    double value = slider.getValue();

    // A start stays at least 0.1 percentage points below its end, held back by the other slider.
    // The sample points show the held-back value at once; the loop points only at the next sync.
    const double gap = 0.1;
    switch (index)
    {
        case sampleStart:
            value = juce::jmin (value, parameterSliders[sampleEnd].getValue() - gap);
            slider.setValue (value, juce::dontSendNotification);
            break;
        case sampleEnd:
            value = juce::jmax (value, parameterSliders[sampleStart].getValue() + gap);
            slider.setValue (value, juce::dontSendNotification);
            break;
        // A loop point is clamped only in what is stored; its slider keeps the unclamped value.
        case loopStart:
            value = juce::jmin (value, parameterSliders[loopEnd].getValue() - gap);
            break;
        case loopEnd:
            value = juce::jmax (value, parameterSliders[loopStart].getValue() + gap);
            break;
        default:
            break;
    }
    // The value passes through `stored` with its row and is written to the selected pad's field
    // that the row's member pointer names.
    pad.*row.setting = stored (row, value);
}

void FrontPanel::setupSoundControls()
{
    auto& pads = processor.pads;
    // Each toggle is paired with the pad's atomic flag that it writes.
    const std::pair<juce::ToggleButton*, std::atomic<bool> TessaroEngine::Pad::*> padFlags[] = {
        { &pingPongToggle, &TessaroEngine::Pad::pingPong },
        { &gateToggle, &TessaroEngine::Pad::gate },
        { &filterToggle, &TessaroEngine::Pad::filter },
    };
    for (const auto& entry : padFlags)
    {
        // Plain locals rather than a structured binding: lambdas may not capture bindings in
        // the clang that builds the fuzzers.
        auto* toggle = entry.first;
        auto flag = entry.second;
        addAndMakeVisible (*toggle);
        // The flag pointer and toggle are captured by value, and the selected pad is read at click
        // time.
        toggle->onClick = [this, &pads, toggle, flag]
        { pads[(size_t)window.selectedPad()].*flag = toggle->getToggleState(); };
    }
    filterToggle.setTooltip (
        "Digital resonant low-pass filter. Approximation, not the original analogue circuit.");

    // A box of one of the selected pad's whole-number settings, item k + 1 for the value k, with
    // its caption.
    const auto choice = [this] (juce::Label& caption, juce::ComboBox& box, const char* name,
                                const char* tooltip, std::atomic<int32_t> TessaroEngine::Pad::*setting)
    {
        addAndMakeVisible (caption);
        caption.setText (name, juce::dontSendNotification);
        caption.setFont (juce::Font (12.0f));
        caption.setJustificationType (juce::Justification::centredRight);
        addAndMakeVisible (box);
        box.setTooltip (tooltip);
        // Item ids are one above the stored value, so "Off" (id 1) stores 0 and group g (id g + 1)
        // stores g.
        box.onChange = [this, shown = &box, setting]
        { processor.pads[(size_t)window.selectedPad()].*setting = shown->getSelectedId() - 1; };
    };
    choice (chokeGroupCaption, chokeGroupBox, "Choke group",
            "A pad cuts off the other pads of its choke group when it plays.",
            &TessaroEngine::Pad::chokeGroup);
    chokeGroupBox.addItem ("Off", 1);
    for (int group = 1; group <= TessaroEngine::maxChokeGroup; ++group)
        chokeGroupBox.addItem (juce::String (group), group + 1);
    choice (outputCaption, outputBox, "Output",
            "Main, or the pad's own output, which the host must turn on; until it does, the pad plays on "
            "Main.",
            &TessaroEngine::Pad::output);
    // The own output's item is named for the pad shown (showNewPad).
    for (const int output : { TessaroEngine::mainOutput, TessaroEngine::ownOutput })
        outputBox.addItem (valuetext::output (output, 0), output + 1);

    addAndMakeVisible (midiChannelBox);
    // Id 1 means all channels; channel n has id n + 1.
    midiChannelBox.addItem ("MIDI: all channels", 1);
    for (int n = 1; n <= 16; ++n)
        midiChannelBox.addItem ("MIDI channel " + juce::String (n), n + 1);
    midiChannelAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ComboBoxAttachment> (
        processor.parameters, "midiChannel", midiChannelBox);

    addAndMakeVisible (noteBaseSlider);
    noteBaseSlider.setRange (0.0, 120.0, 1.0);
    noteBaseSlider.setSliderStyle (juce::Slider::LinearHorizontal);
    noteBaseSlider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 140, 19);
    // The attachment created below may install its own text functions; installValueTexts sets this
    // one again afterwards.
    noteBaseSlider.textFromValueFunction = valuetext::firstNote;
    noteBaseSlider.setTooltip ("MIDI note number of the first pad");
    noteBaseAttachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (
        processor.parameters, "noteBase", noteBaseSlider);
}

void FrontPanel::setupTransportKeys()
{
    for (auto* button : { &pauseButton, &rewindButton, &forwardButton, &tapButton, &copySoundButton,
                          &pasteSoundButton, &soundPageButton, &sequencePageButton })
        addAndMakeVisible (*button);

    pauseButton.onClick = [this] { processor.paused = !processor.paused.load(); };
    rewindButton.onClick = [this]
    {
        // Rewind and forward first turn sync off, then ask the engine for a step. Forward asks for
        // the current step plus 20 modulo numSteps, so near the end it wraps to the start.
        window.syncToggle.setToggleState (false, juce::sendNotification);
        processor.requestedStep = 0;
    };
    forwardButton.onClick = [this]
    {
        window.syncToggle.setToggleState (false, juce::sendNotification);
        processor.requestedStep = (processor.currentStep.load() + 20) % TessaroEngine::numSteps;
    };
    tapButton.onClick = [this] { doTap(); };
    copySoundButton.onClick = [this] { copyPad(); };
    pasteSoundButton.onClick = [this] { pastePad(); };
    soundPageButton.onClick = [this] { showPage (true); };
    sequencePageButton.onClick = [this] { showPage (false); };

    for (size_t i = 0; i < transportHotSpots.size(); ++i)
    {
        auto& spot = transportHotSpots[i];
        addAndMakeVisible (spot);
        showPictureThrough (spot);
        spot.setTooltip (transportHotSpotTooltips[i]);
    }
    // Each hot spot gets a copy of the button's function as it stands now, so later changes to the
    // button's onClick do not reach the spot.
    transportHotSpots[panelGeometry::pauseKey].onClick = pauseButton.onClick;
    transportHotSpots[panelGeometry::rewindKey].onClick = rewindButton.onClick;
    transportHotSpots[panelGeometry::forwardKey].onClick = forwardButton.onClick;
    transportHotSpots[panelGeometry::tapKey].onClick = tapButton.onClick;
    // The tempo moves by one unit in each direction, within the tempo slider's range.
    transportHotSpots[panelGeometry::tempoUpKey].onClick = [this]
    { window.tempo.setValue (window.tempo.getValue() + 1.0, juce::sendNotificationSync); };
    transportHotSpots[panelGeometry::tempoDownKey].onClick = [this]
    { window.tempo.setValue (window.tempo.getValue() - 1.0, juce::sendNotificationSync); };
}

void FrontPanel::setupEditSteps()
{
    using editsteps::recordAsEdit, editsteps::recordDragsAsEdits;
    // This wraps each pad-storing slider action so that every change is one step named after the
    // slider's lower-cased caption.
    for (int i = 0; i < parameters::patternLength; ++i)
        recordAsEdit (history, parameterSliders[(size_t)i].onValueChange,
                      lowerCaseName (parameters::table[(size_t)i].caption));

    // The dials and the fader set other sliders, whose edits name the step.
    for (auto* slider : { &pitchDial, &levelDial, &panDial, &dataEntryFader })
        recordDragsAsEdits (gestures, *slider);
    // These sliders get both kinds of recording: the steps their value changes record during a
    // drag are grouped into a single gesture.
    for (int i = 0; i < parameters::patternLength; ++i)
        recordDragsAsEdits (gestures, parameterSliders[(size_t)i]);

    recordAsEdit (history, chokeGroupBox.onChange, "choke group");
    recordAsEdit (history, outputBox.onChange, "output");
    const std::pair<juce::Button*, const char*> buttons[] = {
        { &pingPongToggle, "ping-pong" },
        { &gateToggle, "MIDI gate" },
        { &filterToggle, "filter" },
        { &resetSoundButton, "reset sound" },
    };
    // The three toggles and the reset button each record one named step per click.
    for (const auto& [button, name] : buttons)
        recordAsEdit (history, button->onClick, name);
}
