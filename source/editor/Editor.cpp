// The editor's construction, its own controls (pads, grid, strip, slider row and transport), its
// painting (picture, selection frame, step numbers, meter) and its layout beneath the picture.

#include "Editor.h"

#include "../panel/PictureKeys.h"
#include "../panel/TransportRow.h"
#include "../panel/ValueTexts.h"
#include "EditorLayout.h"

namespace
{
constexpr juce::uint32 textColour = 0xffe1ddca;
constexpr juce::uint32 sliderThumbColour = 0xffee4c3c;

// Pixel places beneath the picture, as offsets from the picture's bottom edge Y0.
constexpr int statusLineTop = 115;
constexpr int legendTop = 140; // the row of the step numbers, above the mute and solo toggles
// Top of the first step-button row; each further track sits one row pitch lower.
constexpr int gridTop = 156;

// Gives every strip label the shared text colour and adds it to the parent as a visible child.
void styleLabel (juce::Label& label, juce::Component& parent)
{
    label.setColour (juce::Label::textColourId, juce::Colour (textColour));
    parent.addAndMakeVisible (label);
}
} // namespace

// The front panel receives references to the editor's own sliders, labels and buttons, plus
// callbacks into the editor, through panelWindow(). The panel and the editor therefore work on the
// same controls.
TessaroEditor::TessaroEditor (TessaroEngine& processorToEdit, EditHistory& historyToUse)
    : juce::AudioProcessorEditor (processorToEdit), EditorParts (historyToUse), processor (processorToEdit),
      history (historyToUse), frontPanel (processor, history, gestures, facadeImage, panelWindow())
{
    // -1 marks a pad with no note held from the keyboard. The destructor sends note-off only for
    // entries that are 0 or above.
    heldNote.fill (-1);

    setWantsKeyboardFocus (true);
    setResizable (true, true);
    setResizeLimits (editorlayout::minWidth, editorlayout::minHeight, editorlayout::maxWidth,
                     editorlayout::maxHeight);

    setupPadsAndGrid();
    setupStripAndSliders();
    setupTransport();
    setupMuteAndSolo();
    setupPatternsAndChain();
    installValueTexts();
    addAndMakeVisible (frontPanel);
    setupEditSteps();
    // Runs after every control and the front panel have been added, so the walk reaches all of
    // them.
    leaveKeyboardFocusToTheWindow (*this);

    setSize (editorlayout::initialWidth, editorlayout::initialHeight);
    // Layout is run explicitly so that panelHeight and every bound are set before selectPad and
    // refresh read them.
    resized();
    selectPad (0);
    refresh();
    // Thirty ticks a second drive the timer callback, which is stopped first thing in the
    // destructor.
    startTimerHz (30);
}

TessaroEditor::~TessaroEditor()
{
    // Stopped first, so that no tick can start while the members below are being torn down.
    stopTimer();

    // Clearing the look-and-feel first means no pad still points at padLook when it is destroyed.
    for (auto& pad : padButtons)
        pad.setLookAndFeel (nullptr);

    // Any pad note still held when the window closes is released, so the keyboard state is not
    // left with hanging notes.
    for (const int note : heldNote)
        if (note >= 0)
            processor.keyboardState.noteOff (1, note, 0.0f);
}

void TessaroEditor::leaveKeyboardFocusToTheWindow (juce::Component& parent)
{
    // A control that wants the keyboard focus keeps it after a click, and then the keys that
    // follow (Return, the arrows) act on it instead of the window. None of them wants it: a
    // click on one hands the focus up to the window. A slider's text box still takes it while it
    // is typed into, and removing the box at the end of the edit hands it up the same way.
    for (auto* child : parent.getChildren())
    {
        child->setWantsKeyboardFocus (false);
        // Recursion reaches controls nested inside other components, such as those inside the
        // front panel, not only the editor's direct children.
        leaveKeyboardFocusToTheWindow (*child);
    }
}

void TessaroEditor::showPage (bool sound)
{
    frontPanel.showPage (sound);
}

// The initialiser list fills FrontPanel::Window in declaration order, so any change there must be
// matched here. The lambdas let the panel read the selected pad, reselect and refresh it, open the
// sample chooser, relay out and repaint, report a given-up undo and ask whether a control is held.
FrontPanel::Window TessaroEditor::panelWindow()
{
    return {
        pitchSlider,
        levelSlider,
        panSlider,
        tempoSlider,
        swingSlider,
        masterSlider,
        statusLine,
        selectedPadLabel,
        syncToggle,
        recordButton,
        saveButton,
        openButton,
        localKitButton,
        [this] { return selectedPad; },
        [this]
        {
            selectPad (selectedPad);
            refresh();
        },
        [this] { chooseSample(); },
        [this]
        {
            resized();
            repaint();
        },
        [this] (bool onItsOwn) { tellOfUndoGivenUp (onItsOwn); },
        [this] (juce::Component& c) { return isHeld (c); },
    };
}

void TessaroEditor::setupPadsAndGrid()
{
    // Pad k's tooltip names the letter at index k, so pad 0 reads "Pad 1  key A".
    static const juce::String padKeys = "ASDFGHJK";

    for (int k = 0; k < TessaroEngine::numPads; ++k)
    {
        auto& pad = padButtons[(size_t)k];
        addAndMakeVisible (pad);
        pad.setLookAndFeel (&padLook);
        showPictureThrough (pad);
        pad.setTooltip ("Pad " + juce::String (k + 1) + "  key " + padKeys.substring (k, k + 1) +
                        ". Drop a sample here.");
        // A click must not latch the pad. It plays through its state changes instead, since
        // onStateChange fires on press and on release, and isDown() tells trigger which of the two
        // it is.
        pad.setClickingTogglesState (false);
        pad.onStateChange = [this, k] { trigger (k, padButtons[(size_t)k].isDown()); };
        pad.onClick = [this, k]
        {
            selectPad (k);
            grabKeyboardFocus();
        };

        auto& track = trackButtons[(size_t)k];
        addAndMakeVisible (track);
        // A track button auditions its pad with a note-on followed at once by a note-off on the
        // pad's note, noteBase() + k.
        track.onClick = [this, k]
        {
            selectPad (k);
            const int note = noteBase() + k;
            processor.keyboardState.noteOn (1, note, 1.0f);
            processor.keyboardState.noteOff (1, note, 0.0f);
            grabKeyboardFocus();
        };

        for (int s = 0; s < TessaroEngine::numSteps; ++s)
        {
            // Steps are stored row by row: track k, step s sits at k * numSteps + s. The same
            // index is used in resized().
            auto& step = stepButtons[(size_t)(k * TessaroEngine::numSteps + s)];
            addAndMakeVisible (step);
            step.setClickingTogglesState (true);
            // Steps 1, 5, 9 and so on (s % 4 == 0) get a different base colour to mark the beats.
            step.setColour (juce::TextButton::buttonColourId,
                            juce::Colour (s % 4 == 0 ? 0xff3a4233 : 0xff282e25));
            step.setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xffcf4131));
            step.setTooltip ("Track " + juce::String (k + 1) + ", step " + juce::String (s + 1));
            // The button has already flipped its own state, and the pattern change goes through
            // the history so it can be undone.
            step.onClick = [this, k, s]
            {
                history.togglePattern (k, s);
                grabKeyboardFocus();
            };
            setupStepVelocity (k, s);
        }
    }
}

void TessaroEditor::setupStripAndSliders()
{
    for (auto* button : { &localKitButton, &importButton, &saveButton, &openButton, &playButton, &stopButton,
                          &recordButton, &clearButton, &demoButton })
        addAndMakeVisible (*button);
    for (auto* toggle : { &reverseToggle, &loopToggle, &syncToggle })
        addAndMakeVisible (*toggle);

    for (auto* label : { &selectedPadLabel, &statusLine, &pitchCaption, &levelCaption, &panCaption,
                         &tempoCaption, &swingCaption, &masterCaption, &displayLabel })
        styleLabel (*label, *this);
    selectedPadLabel.setFont (juce::Font (15.0f, juce::Font::bold));
    statusLine.setFont (juce::Font (11.0f));
    displayLabel.setColour (juce::Label::backgroundColourId, juce::Colour (0xffb8b083));
    displayLabel.setColour (juce::Label::textColourId, juce::Colour (0xff263423));
    displayLabel.setFont (juce::Font (juce::Font::getDefaultMonospacedFontName(), 10.0f, juce::Font::plain));

    for (auto* slider : { &pitchSlider, &levelSlider, &panSlider, &tempoSlider, &swingSlider, &masterSlider })
    {
        addAndMakeVisible (*slider);
        slider->setSliderStyle (juce::Slider::LinearHorizontal);
        slider->setTextBoxStyle (juce::Slider::TextBoxBelow, false, 120, 19);
        slider->setColour (juce::Slider::thumbColourId, juce::Colour (sliderThumbColour));
    }
    // Pitch runs in whole semitones from -24 to 24, pad volume from 0 to 1.5 and pan from -1 to 1.
    // Tempo, swing and master take their ranges from the parameters they are attached to below.
    pitchSlider.setRange (-24.0, 24.0, 1.0);
    levelSlider.setRange (0.0, 1.5, 0.01);
    panSlider.setRange (-1.0, 1.0, 0.01);

    pitchCaption.setText ("Pitch / st", juce::dontSendNotification);
    levelCaption.setText ("Pad volume", juce::dontSendNotification);
    panCaption.setText ("Pan", juce::dontSendNotification);
    tempoCaption.setText ("Tempo / BPM", juce::dontSendNotification);
    swingCaption.setText ("Swing %", juce::dontSendNotification);
    masterCaption.setText ("Master volume", juce::dontSendNotification);

    addAndMakeVisible (rateBox);
    rateBox.addItem ("Original", 1);
    rateBox.addItem ("31.25 kHz / 12-bit", 2);
    rateBox.addItem ("15.625 kHz / 12-bit", 3);
    rateBox.addItem ("41.667 kHz / 12-bit", 4);

    auto& pads = processor.pads;
    // Combo ids start at 1, so the stored rate is the id minus one: "Original" is 0 and the last
    // entry is 3. Every control here writes to whichever pad is selected at the moment of the
    // change.
    rateBox.onChange = [this, &pads] { pads[(size_t)selectedPad].rate = rateBox.getSelectedId() - 1; };
    pitchSlider.onValueChange = [this, &pads]
    { pads[(size_t)selectedPad].pitch = (float)pitchSlider.getValue(); };
    levelSlider.onValueChange = [this, &pads]
    { pads[(size_t)selectedPad].level = (float)levelSlider.getValue(); };
    panSlider.onValueChange = [this, &pads] { pads[(size_t)selectedPad].pan = (float)panSlider.getValue(); };
    reverseToggle.onClick = [this, &pads]
    { pads[(size_t)selectedPad].reverse = reverseToggle.getToggleState(); };
    loopToggle.onClick = [this, &pads] { pads[(size_t)selectedPad].loop = loopToggle.getToggleState(); };

    using SliderAttachment = juce::AudioProcessorValueTreeState::SliderAttachment;
    // The attachments tie these sliders and the sync toggle to the parameter tree by id, in both
    // directions.
    tempoAttachment = std::make_unique<SliderAttachment> (processor.parameters, "tempo", tempoSlider);
    swingAttachment = std::make_unique<SliderAttachment> (processor.parameters, "swing", swingSlider);
    masterAttachment = std::make_unique<SliderAttachment> (processor.parameters, "master", masterSlider);
    syncAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (
        processor.parameters, "sync", syncToggle);
}

void TessaroEditor::setupTransport()
{
    localKitButton.onClick = [this] { chooseLocalKit(); };
    importButton.onClick = [this] { chooseSample(); };
    playButton.onClick = [this] { startPattern(); };
    stopButton.onClick = [this] { stopPattern(); };
    recordButton.setClickingTogglesState (true);
    recordButton.setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xffd62d2d));
    recordButton.onClick = [this]
    {
        processor.recording = recordButton.getToggleState();
        grabKeyboardFocus();
    };
    clearButton.onClick = [this]
    {
        // Clearing writes an empty word to every track through the history, then redraws the grid
        // from the new patterns.
        for (int t = 0; t < TessaroEngine::numPads; ++t)
            history.writePattern (t, 0);
        refresh();
    };
    demoButton.onClick = [this]
    {
        for (int t = 0; t < TessaroEngine::numPads; ++t)
            history.writePattern (t, TessaroEngine::demoPatternWords()[(size_t)t]);
        refresh();
    };
    saveButton.onClick = [this] { chooseProjectToSave(); };
    openButton.onClick = [this] { chooseProjectToOpen(); };

    for (auto* spot : { &playHotSpot, &stopHotSpot, &recordHotSpot })
    {
        addAndMakeVisible (*spot);
        showPictureThrough (*spot);
    }
    // The play and stop hot spots over the picture share the buttons' handlers.
    playHotSpot.onClick = playButton.onClick;
    stopHotSpot.onClick = stopButton.onClick;
    // Routing through triggerClick flips the record button's toggle before its onClick runs. The
    // button's state and processor.recording therefore stay in step whichever one is clicked.
    recordHotSpot.onClick = [this] { recordButton.triggerClick(); };
    playHotSpot.setTooltip ("Play the internal pattern");
    stopHotSpot.setTooltip ("Stop");
    recordHotSpot.setTooltip ("Record pads");

    for (auto* play : { &playButton, &playHotSpot })
    {
        play->setColour (juce::TextButton::buttonColourId, juce::Colour (0xff101310));
        play->setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xff238e4e));
        play->setColour (juce::TextButton::textColourOffId, juce::Colours::white);
    }
}

void TessaroEditor::installValueTexts()
{
    for (auto* slider : { &levelSlider, &masterSlider })
    {
        slider->textFromValueFunction = valuetext::percent;
        slider->valueFromTextFunction = valuetext::percentValue;
    }
    panSlider.textFromValueFunction = valuetext::pan;
    panSlider.valueFromTextFunction = valuetext::panValue;

    pitchSlider.setTextValueSuffix (" st");
    tempoSlider.setTextValueSuffix (" BPM");
    swingSlider.setTextValueSuffix (" %");

    for (auto* slider : { &pitchSlider, &levelSlider, &panSlider, &tempoSlider, &swingSlider, &masterSlider })
    {
        // The text box is set again and updated so it shows values through the functions and
        // suffixes installed above, not the text it was made with.
        slider->setTextBoxStyle (juce::Slider::TextBoxBelow, false, 120, 19);
        slider->updateText();
    }
}

//==================================================================================================

void TessaroEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff171b17));
    drawFacade (g);

    g.setColour (juce::Colour (0xfff2d79e));
    // The selection frame is inset by one pixel. Its size is clamped at zero so a pad smaller than
    // 2 pixels gives an empty frame, not a negative one.
    const auto pad = padButtons[(size_t)selectedPad].getBounds();
    g.drawRoundedRectangle (juce::Rectangle<int> (pad.getX() + 1, pad.getY() + 1,
                                                  juce::jmax (0, pad.getWidth() - 2),
                                                  juce::jmax (0, pad.getHeight() - 2))
                                .toFloat(),
                            3.0f, 1.0f);

    g.setFont (10.0f);
    // Step numbers belong to the pattern grid and are skipped while the sound page is shown.
    if (!frontPanel.soundPageShown())
        drawStepNumbers (g);
    drawMeter (g);

    g.setColour (juce::Colour (0xff717c6b));
    g.drawText ("TESSARO / Prototype 0.2.2 / Digital filter / Independent engine",
                juce::Rectangle<int> (10, getHeight() - 19, getWidth() - 20, 17),
                juce::Justification::centredLeft, true);
}

void TessaroEditor::drawFacade (juce::Graphics& g)
{
    // Without a picture only the background fill remains.
    if (!facadeImage.isValid())
        return;

    // Kept at the physical pixel size the context draws to (twice the window's size on a display
    // scaled by 2), so copying it is as sharp as stretching the picture itself.
    const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const int width = getWidth();
    // The cache is rebuilt when the width, the picture height or the display scale changes. For
    // example, width 900 at scale 1.5 makes a 1350-pixel-wide image.
    if (scaledFacadeWidth != width || scaledFacadeHeight != panelHeight || scaledFacadeScale != scale)
    {
        // Drawn once per size and scale with the same fill and stretch a direct draw would use, so
        // the copy below gives the very pixels of the stretched picture.
        scaledFacade = juce::Image (juce::Image::RGB, juce::jmax (1, (int)std::ceil ((float)width * scale)),
                                    juce::jmax (1, (int)std::ceil (panelHeight * scale)), true);
        juce::Graphics cache (scaledFacade);
        cache.addTransform (juce::AffineTransform::scale (scale));
        cache.fillAll (juce::Colour (0xff171b17));
        cache.drawImage (facadeImage, juce::Rectangle<float> (0.0f, 0.0f, (float)width, panelHeight),
                         juce::RectanglePlacement::stretchToFit, false);
        scaledFacadeWidth = width;
        scaledFacadeHeight = panelHeight;
        scaledFacadeScale = scale;
    }
    // Scaling by 1 / scale maps the cache's physical pixels back onto the window's logical ones.
    g.drawImageTransformed (scaledFacade, juce::AffineTransform::scale (1.0f / scale));
}

// The row runs from x = 146 to 20 pixels short of the right edge, matching the step grid's left
// edge.
juce::Rectangle<int> TessaroEditor::stepNumberRow() const
{
    return { 146, (int)panelHeight + legendTop, getWidth() - 166, 15 };
}

void TessaroEditor::drawStepNumbers (juce::Graphics& g)
{
    // Uses the same column width as the step buttons in resized(), so each number sits over its
    // column.
    const float column = editorlayout::stepColumnWidth (getWidth());
    const int y = stepNumberRow().getY();
    // The playing step is read once per paint, so one frame never highlights two steps.
    const int current = processor.currentStep.load();
    for (int i = 0; i < TessaroEngine::numSteps; ++i)
    {
        g.setColour (juce::Colour (i == current ? 0xffffd17b : 0xffa8ae9c));
        g.drawText (juce::String (i + 1),
                    juce::Rectangle<float> (146.0f + (float)i * column, (float)y, column, 15.0f),
                    juce::Justification::centred, true);
    }
}

juce::Rectangle<int> TessaroEditor::meterArea() const
{
    // The meter is 140 by 8 pixels, ending 10 pixels from the right edge and 9 above the bottom.
    return { getWidth() - 150, getHeight() - 17, 140, 8 };
}

std::pair<int, bool> TessaroEditor::drawnMeter() const
{
    // Returns the lit width for the current level and whether the level is above 0.95, which
    // switches the meter to the loud colour.
    return { editorlayout::meterWidth (meterLevel), meterLevel > 0.95f };
}

void TessaroEditor::drawMeter (juce::Graphics& g)
{
    const auto area = meterArea();
    const auto [lit, loud] = drawnMeter();
    g.setColour (juce::Colour (0xff1b2517));
    g.fillRect (area);
    g.setColour (juce::Colour (loud ? 0xffff6655 : 0xffa6d37d));
    g.fillRect (area.withWidth (lit));
}

void TessaroEditor::resized()
{
    const int width = getWidth();
    const int height = getHeight();
    // Everything below is placed from the picture's bottom edge, and the step numbers and the
    // picture cache also read panelHeight.
    panelHeight = editorlayout::panelHeight (width, height);
    const int y0 = (int)panelHeight;
    const editorlayout::Picture picture{ width, panelHeight };

    for (int k = 0; k < TessaroEngine::numPads; ++k)
        padButtons[(size_t)k].setBounds (picture.pad (k));
    playHotSpot.setBounds (picture.key (panelGeometry::playKey));
    stopHotSpot.setBounds (picture.key (panelGeometry::stopKey));
    recordHotSpot.setBounds (picture.key (panelGeometry::recordKey));
    displayLabel.setBounds (picture.displayWindow());

    // The strip of pad controls starts 9 pixels above the picture's bottom edge.
    const int strip = y0 - 9;
    selectedPadLabel.setBounds (10, strip, 145, 23);
    importButton.setBounds (158, strip, 145, 25);
    rateBox.setBounds (310, strip, 164, 25);
    reverseToggle.setBounds (480, strip, 80, 25);
    loopToggle.setBounds (562, strip, 80, 25);
    localKitButton.setBounds (width - 250, strip, 88, 25);
    saveButton.setBounds (width - 156, strip, 70, 25);
    openButton.setBounds (width - 80, strip, 70, 25);

    // Six equal columns share the width less 140, each control 8 pixels narrower than its column.
    // For example, width 980 gives columns of 140 and controls 132 wide.
    const int columnPitch = (width - 140) / 6;
    juce::Label* captions[] = { &pitchCaption, &levelCaption, &panCaption,
                                &tempoCaption, &swingCaption, &masterCaption };
    juce::Slider* sliders[] = { &pitchSlider, &levelSlider, &panSlider,
                                &tempoSlider, &swingSlider, &masterSlider };
    for (int j = 0; j < 6; ++j)
    {
        captions[j]->setBounds (10 + j * columnPitch, y0 + 19, columnPitch - 8, 15);
        sliders[j]->setBounds (10 + j * columnPitch, y0 + 32, columnPitch - 8, 33);
    }
    syncToggle.setBounds (width - 126, y0 + 29, 120, 28);

    const int rowPitch = editorlayout::gridRowPitch (height, y0);
    const float column = editorlayout::stepColumnWidth (width);
    for (int t = 0; t < TessaroEngine::numPads; ++t)
        for (int s = 0; s < TessaroEngine::numSteps; ++s)
            stepButtons[(size_t)(t * TessaroEngine::numSteps + s)].setBounds (
                (int)(146.0f + (float)s * column), y0 + gridTop + t * rowPitch, (int)column - 3,
                rowPitch - 3);

    const bool soundPage = frontPanel.soundPageShown();
    // Patterns and chain start one pixel below the last grid row, and are shown only on the
    // pattern page.
    layOutPatternsAndChain (y0 + gridTop + TessaroEngine::numPads * rowPitch + 1, !soundPage);

    const std::pair<juce::Button*, transportrow::Key> transport[] = {
        { &playButton, transportrow::play },     { &stopButton, transportrow::stop },
        { &recordButton, transportrow::record }, { &clearButton, transportrow::clear },
        { &demoButton, transportrow::demo },
    };
    for (const auto& [button, key] : transport)
    {
        // Each transport button takes its x position and width from the shared row table, indexed
        // by its key.
        const auto place = transportrow::places[(size_t)key];
        button->setBounds (place.x, y0 + transportrow::top, place.width, transportrow::height);
    }
    statusLine.setBounds (10, y0 + statusLineTop, width - 20, 22);

    muteLegend.setBounds (98, y0 + legendTop, 22, 15);
    soloLegend.setBounds (121, y0 + legendTop, 22, 15);
    muteLegend.setVisible (!soundPage);
    soloLegend.setVisible (!soundPage);
    for (int t = 0; t < TessaroEngine::numPads; ++t)
    {
        const int y = y0 + gridTop + t * rowPitch;
        trackButtons[(size_t)t].setBounds (8, y, 88, rowPitch - 2);
        muteButtons[(size_t)t].setBounds (98, y, 22, rowPitch - 2);
        soloButtons[(size_t)t].setBounds (121, y, 22, rowPitch - 2);

        // Hiding the whole grid, not just covering it, keeps its controls from taking clicks while
        // the sound page is shown.
        trackButtons[(size_t)t].setVisible (!soundPage);
        muteButtons[(size_t)t].setVisible (!soundPage);
        soloButtons[(size_t)t].setVisible (!soundPage);
        for (int s = 0; s < TessaroEngine::numSteps; ++s)
            stepButtons[(size_t)(t * TessaroEngine::numSteps + s)].setVisible (!soundPage);
    }

    // Runs after the track buttons have their bounds, since pad names are fitted to them.
    fitPadNames();
    // The front panel covers the whole editor and is then told where the picture ends, so it lays
    // its own parts out from the same edge.
    frontPanel.setBounds (getLocalBounds());
    frontPanel.layOut (panelHeight);
}
