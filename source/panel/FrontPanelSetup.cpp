// Setting up the front-panel controls: dials, data-entry fader, the SOUND page's sliders and pad
// settings, the transport keys and hot spots over the picture, and what each hot spot does.

#include "../editor/Editor.h"
#include "PanelGeometry.h"
#include "ParameterTable.h"
#include "ValueTexts.h"

namespace
{
// The dials turn through a 270-degree arc: JUCE measures rotary angles clockwise from twelve
// o'clock, so 1.25 pi starts at the lower left and 2.75 pi ends at the lower right, passing over
// the top.
constexpr float dialArcStart = 1.25f * juce::MathConstants<float>::pi;
constexpr float dialArcEnd = 2.75f * juce::MathConstants<float>::pi;

// One tooltip per hot spot, in the same numbering runHotSpot switches on. showPictureKeys deduces
// one count from both arrays, so this list and the hotSpots array must be the same length or the
// call does not compile.
constexpr std::array<const char*, 24> hotSpotTooltips{
    "Import a sample",
    "Edit sample start",
    "Edit sample end",
    "Edit the digital filter",
    "Envelope attack",
    "Sustain level",
    "Release time",
    "Pitch envelope",
    "Pattern length",
    "Record pads",
    "Show the sequencer",
    "Tempo / Data Entry",
    "Save project",
    "Clear the selected track",
    "Copy pattern / Shift: paste",
    "Show the sequencer",
    "MIDI channel and notes",
    "MIDI notes",
    "Audio input: not implemented",
    "Open project / Shift: save",
    "Load a local kit",
    "Sync to DAW",
    "Import a sample",
    "Tap tempo",
};

// This hot spot is switched off after setup, and runHotSpot has no case for it, so it would fall
// to the default and do nothing anyway.
constexpr int disabledHotSpot = 18;

// Hot spots 1 to 8 open the SOUND page on one parameter slider, under these display names.
struct SoundFocus
{
    // Index into parameterSliders and parameters::table.
    parameters::Index slider;
    const char* displayName;
};

// Entry i serves hot spot i + 1: hot spot 3, for instance, reads entry 2 and focuses the filter
// cutoff slider as "FILTER / Hz".
constexpr std::array<SoundFocus, 8> soundFocusHotSpots{ {
    { parameters::sampleStart, "START / %" },
    { parameters::sampleEnd, "END / %" },
    { parameters::filterCutoff, "FILTER / Hz" },
    { parameters::attack, "ATTACK / ms" },
    { parameters::sustain, "SUSTAIN" },
    { parameters::release, "RELEASE / ms" },
    { parameters::pitchEnvelope, "BEND / st" },
    { parameters::patternLength, "LENGTH / steps" },
} };

// These texts are placed by position in transportHotSpots, while setupTransportKeys attaches the
// actions by panelGeometry's key indexes; both must name the same key for a tooltip to match its
// action.
constexpr std::array<const char*, 6> transportHotSpotTooltips{
    "Pause pattern", "Transport / tempo", "Transport / tempo",
    "Tap tempo",     "Transport / tempo", "Transport / tempo",
};

// Keys 0 to 9 type digits, 10 and 11 step the value down and up, 12 applies it, and 13 and 14 walk
// the parameters; pressKeypad receives these same indexes.
constexpr std::array<const char*, 15> keypadTooltips{
    "Enter 0",
    "Enter 1",
    "Enter 2",
    "Enter 3",
    "Enter 4",
    "Enter 5",
    "Enter 6",
    "Enter 7",
    "Enter 8",
    "Enter 9",
    "Decrease",
    "Increase",
    "Apply value",
    "Previous / next parameter",
    "Previous / next parameter",
};

} // namespace

// The key count is deduced from both arrays at once, so keys and tooltips must have equal lengths.
template <size_t count>
void TessaroEditor::showPictureKeys (std::array<juce::TextButton, count>& keys,
                                     const std::array<const char*, count>& tooltips,
                                     void (TessaroEditor::*action) (int))
{
    for (int i = 0; i < (int)count; ++i)
    {
        auto& key = keys[(size_t)i];
        addAndMakeVisible (key);
        showPictureThrough (key);
        key.setTooltip (tooltips[(size_t)i]);
        // Each key keeps its own index by value, so a click on key 5 calls the member action with
        // 5 on this editor.
        key.onClick = [this, i, action] { (this->*action) (i); };
    }
}

// Order matters here: the sliders, fader and display must exist before installValueTexts and the
// closing focusParameter, which reads the pitch slider's value and places the fader from it.
void TessaroEditor::setupFrontPanel()
{
    addAndMakeVisible (resetSoundButton);
    resetSoundButton.setTooltip ("Reset pad settings without changing the sample or pattern.");
    // Resetting writes only the engine. selectPad then reads the pad back into the controls, and
    // syncFrontPanel brings the rest of the panel up to date.
    resetSoundButton.onClick = [this]
    {
        processor.resetPadSettings (selectedPad);
        selectPad (selectedPad);
        syncFrontPanel();
    };

    addAndMakeVisible (padInfoLabel);
    padInfoLabel.setFont (juce::Font (12.0f));
    padInfoLabel.setColour (juce::Label::textColourId, juce::Colour (0xffdfddca));

    setupDials();
    setupDataEntryFader();
    setupParameterSliders();
    setupSoundControls();
    setupTransportKeys();

    // Each track's mute and solo toggles write straight into that pad's flags, using the index
    // captured at setup rather than the selected pad.
    for (int k = 0; k < TessaroProcessor::numPads; ++k)
    {
        auto& mute = muteButtons[(size_t)k];
        auto& solo = soloButtons[(size_t)k];
        addAndMakeVisible (mute);
        addAndMakeVisible (solo);
        mute.setButtonText ("M");
        solo.setButtonText ("S");
        mute.setTooltip ("Mute track " + juce::String (k + 1));
        solo.setTooltip ("Solo track " + juce::String (k + 1));
        mute.onClick = [this, k]
        { processor.pads[(size_t)k].mute = muteButtons[(size_t)k].getToggleState(); };
        solo.onClick = [this, k]
        { processor.pads[(size_t)k].solo = soloButtons[(size_t)k].getToggleState(); };
    }

    // The toggles are too narrow for their own texts: the column heads say which is which.
    for (auto [legend, text, tooltip] :
         { std::tuple{ &muteLegend, "M", "Mute" }, std::tuple{ &soloLegend, "S", "Solo" } })
    {
        // Both column heads get the same small, centred style; an empty border leaves the whole
        // narrow width to the single letter.
        addAndMakeVisible (*legend);
        legend->setText (text, juce::dontSendNotification);
        legend->setTooltip (tooltip);
        legend->setFont (juce::Font (10.0f));
        legend->setJustificationType (juce::Justification::centred);
        legend->setBorderSize ({});
        legend->setColour (juce::Label::textColourId, juce::Colour (0xffa8ae9c));
    }

    showPictureKeys (hotSpots, hotSpotTooltips, &TessaroEditor::runHotSpot);
    // This runs after showPictureKeys has made the key visible and wired it; a disabled button
    // ignores clicks.
    hotSpots[disabledHotSpot].setEnabled (false);
    showPictureKeys (keypad, keypadTooltips, &TessaroEditor::pressKeypad);

    installValueTexts();

    // The on and off backgrounds are the same, so only the text colour tells which page button is
    // on.
    for (auto* page : { &soundPageButton, &sequencePageButton })
    {
        page->setColour (juce::TextButton::textColourOffId, juce::Colours::white);
        page->setColour (juce::TextButton::textColourOnId, juce::Colour (0xff56ed8d));
        page->setColour (juce::TextButton::buttonColourId, juce::Colour (0xff293338));
        page->setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xff293338));
    }
    soundPageButton.setButtonText ("SOUND / edit");
    sequencePageButton.setButtonText ("SEQUENCE / grid");
    // The play button and its hot spot share one look in both states.
    for (auto* play : { &playButton, &playHotSpot })
    {
        play->setColour (juce::TextButton::buttonColourId, juce::Colour (0xff101310));
        play->setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xff238e4e));
        play->setColour (juce::TextButton::textColourOffId, juce::Colours::white);
    }

    addAndMakeVisible (parameterDisplay);
    parameterDisplay.setFont (juce::Font (10.0f));
    // This gives the fader and the display a parameter to act on from the first moment.
    focusParameter (pitchSlider, "PITCH / st");
}

void TessaroEditor::setupDials()
{
    struct DialSetup
    {
        juce::Slider& dial;
        double minimum, maximum, step, resetValue;
        const char* tooltip;
    };

    // Each row gives the range, step and double-click value: the level dial, for instance, runs
    // from 0 to 1.5 in steps of 0.001, and a double-click returns it to 1.0.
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
    // The attachment keeps the master dial and the "master" parameter in step both ways, so the
    // dial needs no onValueChange of its own.
    masterDialAttachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (
        processor.parameters, "master", masterDial);

    // The pad dials drive the editor's main sliders, whose own actions store the setting.
    const auto drive = [this] (juce::Slider& dial, juce::Slider& target, const char* name)
    {
        dial.onValueChange = [this, &dial, &target, name]
        {
            // Synchronous notification runs the target's own onValueChange, which stores the
            // setting, before focusParameter reads the target's new value to place the fader.
            target.setValue (dial.getValue(), juce::sendNotificationSync);
            focusParameter (target, name);
        };
    };
    drive (pitchDial, pitchSlider, "PITCH / st");
    drive (panDial, panSlider, "PAN");
    drive (levelDial, levelSlider, "LEVEL");
}

// The fader reads 0 to 99 in tenths, the scale focusParameter maps every slider onto.
void TessaroEditor::setupDataEntryFader()
{
    faderLook.panelPicture = facadeImage;
    addAndMakeVisible (dataEntryFader);
    dataEntryFader.setLookAndFeel (&faderLook);
    dataEntryFader.setSliderStyle (juce::Slider::LinearVertical);
    dataEntryFader.setRange (0.0, 99.0, 0.1);
    dataEntryFader.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    dataEntryFader.setColour (juce::Slider::thumbColourId, juce::Colours::ivory);
    dataEntryFader.onValueChange = [this] { setDataEntry(); };
    dataEntryFader.setTooltip ("Adjust the selected parameter using the front-panel controls.");
}

// Every slider and caption is set from its row of parameters::table, and a row's index is its
// slider's index everywhere else.
void TessaroEditor::setupParameterSliders()
{
    for (int i = 0; i < parameters::count; ++i)
    {
        const auto& row = parameters::table[(size_t)i];
        auto& slider = parameterSliders[(size_t)i];
        auto& caption = parameterCaptions[(size_t)i];
        addAndMakeVisible (slider);
        slider.setRange (row.minimum, row.maximum, row.step);
        // The default is set without notification, so no handler runs during setup.
        slider.setValue (row.defaultValue, juce::dontSendNotification);
        slider.setDoubleClickReturnValue (true, row.defaultValue);
        slider.setSliderStyle (juce::Slider::LinearHorizontal);
        slider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 112, 19);
        slider.setColour (juce::Slider::thumbColourId, juce::Colour (0xfff0523c));
        addAndMakeVisible (caption);
        caption.setText (row.caption, juce::dontSendNotification);
        caption.setFont (juce::Font (12.0f));
        // Grabbing a slider makes it the fader's and keypad's parameter. The caption is copied
        // into a String so that the lambda keeps its own text.
        slider.onDragStart = [this, &slider, caption = juce::String (row.caption)]
        { focusParameter (slider, caption); };
    }
    // Only rows with a positive midPoint get a skew, which puts that value at the middle of the
    // track; the other sliders stay linear.
    for (int i = 0; i < parameters::count; ++i)
        if (parameters::table[(size_t)i].midPoint > 0.0)
            parameterSliders[(size_t)i].setSkewFactorFromMidPoint (parameters::table[(size_t)i].midPoint);

    // Only the sliders before patternLength store into the selected pad. Pattern length goes
    // through the parameter attachment below, and any sliders after it get no onValueChange here.
    for (int i = 0; i < parameters::patternLength; ++i)
        parameterSliders[(size_t)i].onValueChange = [this, i] { storeParameter (i); };

    lengthAttachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (
        processor.parameters, "length", parameterSliders[parameters::patternLength]);
}

// Writes one slider's value into the selected pad: stored() converts it from the shown form, and
// the row's member pointer picks the pad's field.
void TessaroEditor::storeParameter (int index)
{
    using namespace parameters;
    // selectedPad is read at each call, so the value goes to the pad that is selected when the
    // slider moves.
    auto& pad = processor.pads[(size_t)selectedPad];
    auto& slider = parameterSliders[(size_t)index];
    const auto& row = table[(size_t)index];
    double value = slider.getValue();

    // A start stays at least 0.1 percentage points below its end, held back by the other slider.
    // The sample points show the held-back value at once; the loop points only at the next sync.
    const double gap = 0.1;
    // Worked case: with the end at 80, dragging the start to 95 stores 79.9 and moves the start
    // slider back to 79.9 without notification, so this method is not entered again.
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
        case loopStart:
            value = juce::jmin (value, parameterSliders[loopEnd].getValue() - gap);
            break;
        case loopEnd:
            value = juce::jmax (value, parameterSliders[loopStart].getValue() + gap);
            break;
        default:
            break;
    }
    pad.*row.setting = stored (row, value);
}

void TessaroEditor::setupSoundControls()
{
    auto& pads = processor.pads;
    // Each toggle is paired with a member pointer to one atomic flag of Pad, so one lambda shape
    // serves all three.
    const std::pair<juce::ToggleButton*, std::atomic<bool> TessaroProcessor::Pad::*> padFlags[] = {
        { &pingPongToggle, &TessaroProcessor::Pad::pingPong },
        { &gateToggle, &TessaroProcessor::Pad::gate },
        { &filterToggle, &TessaroProcessor::Pad::filter },
    };
    for (const auto& entry : padFlags)
    {
        // Plain locals rather than a structured binding: lambdas may not capture bindings in
        // the clang that builds the fuzzers.
        auto* toggle = entry.first;
        auto flag = entry.second;
        addAndMakeVisible (*toggle);
        // selectedPad is read at click time, so the flag goes to whichever pad is selected then.
        toggle->onClick = [this, &pads, toggle, flag]
        { pads[(size_t)selectedPad].*flag = toggle->getToggleState(); };
    }
    filterToggle.setTooltip (
        "Digital resonant low-pass filter. Approximation, not the original analogue circuit.");

    addAndMakeVisible (chokeGroupCaption);
    chokeGroupCaption.setText ("Choke group", juce::dontSendNotification);
    chokeGroupCaption.setFont (juce::Font (12.0f));
    chokeGroupCaption.setJustificationType (juce::Justification::centredRight);
    addAndMakeVisible (chokeGroupBox);
    // Ids run one above the group: Off has id 1 and group n has id n + 1. onChange stores id - 1,
    // so group 3 (id 4) stores 3 and Off stores 0.
    chokeGroupBox.addItem ("Off", 1);
    for (int group = 1; group <= TessaroProcessor::maxChokeGroup; ++group)
        chokeGroupBox.addItem (juce::String (group), group + 1);
    chokeGroupBox.setTooltip ("A pad cuts off the other pads of its choke group when it plays.");
    chokeGroupBox.onChange = [this, &pads]
    { pads[(size_t)selectedPad].chokeGroup = chokeGroupBox.getSelectedId() - 1; };

    addAndMakeVisible (midiChannelBox);
    // ComboBoxAttachment treats item id - 1 as the choice index, so ids 1 to 17 must follow the
    // parameter's choices in order: all channels first, then channels 1 to 16.
    midiChannelBox.addItem ("MIDI: all channels", 1);
    for (int n = 1; n <= 16; ++n)
        midiChannelBox.addItem ("MIDI channel " + juce::String (n), n + 1);
    midiChannelAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ComboBoxAttachment> (
        processor.parameters, "midiChannel", midiChannelBox);

    addAndMakeVisible (noteBaseSlider);
    // Whole note numbers from 0 to 120. The attachment below keeps the slider and the "noteBase"
    // parameter in step, and valuetext::firstNote writes the box's text.
    noteBaseSlider.setRange (0.0, 120.0, 1.0);
    noteBaseSlider.setSliderStyle (juce::Slider::LinearHorizontal);
    noteBaseSlider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 140, 19);
    noteBaseSlider.textFromValueFunction = valuetext::firstNote;
    noteBaseSlider.setTooltip ("MIDI note number of the first pad");
    noteBaseAttachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (
        processor.parameters, "noteBase", noteBaseSlider);
}

void TessaroEditor::setupTransportKeys()
{
    for (auto* button : { &pauseButton, &rewindButton, &forwardButton, &tapButton, &copySoundButton,
                          &pasteSoundButton, &soundPageButton, &sequencePageButton })
        addAndMakeVisible (*button);

    pauseButton.onClick = [this] { processor.paused = !processor.paused.load(); };
    // Rewind and forward first switch DAW sync off, with notification so that the toggle's own
    // handler runs, and only then request a step from the engine.
    rewindButton.onClick = [this]
    {
        syncToggle.setToggleState (false, juce::sendNotification);
        processor.requestedStep = 0;
    };
    forwardButton.onClick = [this]
    {
        syncToggle.setToggleState (false, juce::sendNotification);
        // Jumps 20 steps ahead and wraps: if numSteps were 64, step 50 would request (50 + 20) %
        // 64 = 6.
        processor.requestedStep = (processor.currentStep.load() + 20) % TessaroProcessor::numSteps;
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
    // Each hot spot gets a copy of its button's handler as it stands at this moment. These lines
    // must therefore follow the assignments above, and a later change to a button's onClick would
    // not reach its hot spot.
    transportHotSpots[panelGeometry::pauseKey].onClick = pauseButton.onClick;
    transportHotSpots[panelGeometry::rewindKey].onClick = rewindButton.onClick;
    transportHotSpots[panelGeometry::forwardKey].onClick = forwardButton.onClick;
    transportHotSpots[panelGeometry::tapKey].onClick = tapButton.onClick;
    // Tempo steps by 1 through the tempo slider with synchronous notification, so the slider's own
    // handler stores the tempo; the slider's range bounds the result.
    transportHotSpots[panelGeometry::tempoUpKey].onClick = [this]
    { tempoSlider.setValue (tempoSlider.getValue() + 1.0, juce::sendNotificationSync); };
    transportHotSpots[panelGeometry::tempoDownKey].onClick = [this]
    { tempoSlider.setValue (tempoSlider.getValue() - 1.0, juce::sendNotificationSync); };
}

void TessaroEditor::showPage (bool sound)
{
    soundPage = sound;
    // resized lays the window out for the page now chosen.
    resized();
    repaint();
}

void TessaroEditor::focusParameter (juce::Slider& slider, juce::String displayName)
{
    focusedSlider = &slider;
    // A typed value meant for the previous parameter is dropped.
    clearEntry();
    parameterDisplay.setText (displayName, juce::dontSendNotification);
    // The fader shows the slider's proportion times 99: a slider running from -24 to 24 and
    // sitting at 0 gives a proportion of 0.5 and a fader at 49.5. There is no notification, so
    // setDataEntry does not write the value back.
    dataEntryFader.setValue (slider.valueToProportionOfLength (slider.getValue()) * 99.0,
                             juce::dontSendNotification);
    repaint();
}

void TessaroEditor::runHotSpot (int index)
{
    // Hot spots that focus a SOUND page slider also switch to that page; the layout at the end
    // shows it.
    const auto focusSound = [this] (juce::Slider& slider, const char* name)
    {
        soundPage = true;
        focusParameter (slider, name);
    };

    // The layout after the action writes the page help text unless the action wrote a message.
    statusLine.setText ({}, juce::dontSendNotification);

    // Hot spots 1 to 8 come from soundFocusHotSpots; the rest are handled one by one below.
    if (index >= 1 && index <= 8)
    {
        const auto& target = soundFocusHotSpots[(size_t)(index - 1)];
        focusSound (parameterSliders[(size_t)target.slider], target.displayName);
    }
    else
    {
        switch (index)
        {
            case 0:
            case 22:
                chooseSample();
                break;
            case 9:
                // triggerClick posts the click, so the window's record button acts a message
                // later, after the layout below.
                recordButton.triggerClick();
                break;
            case 10:
            case 15:
                // Goes back to the SEQUENCE grid and leaves the focused parameter unchanged.
                soundPage = false;
                break;
            case 11:
                focusParameter (tempoSlider, "TEMPO / BPM");
                break;
            case 12:
                saveButton.triggerClick();
                break;
            case 13:
                clearTrack();
                break;
            case 14:
                copyOrPastePattern();
                break;
            case 16:
            case 17:
                focusSound (noteBaseSlider, "FIRST MIDI NOTE");
                break;
            case 19:
                (juce::ModifierKeys::currentModifiers.isShiftDown() ? saveButton : openButton).triggerClick();
                break;
            case 20:
                localKitButton.triggerClick();
                break;
            case 21:
                // Flips DAW sync, notifying so that the toggle's own handler acts.
                syncToggle.setToggleState (!syncToggle.getToggleState(), juce::sendNotification);
                break;
            case 23:
                doTap();
                break;
            default:
                break;
        }
    }

    // The flag is set only for this one resized call, so a message the action wrote survives it.
    // It is cleared straight after so that later layouts show the help text again.
    keepStatusMessage = statusLine.getText().isNotEmpty();
    resized();
    keepStatusMessage = false;
    repaint();
}
