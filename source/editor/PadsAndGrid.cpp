// The pads, the pattern grid and the display: selecting and playing pads, showing the engine's
// state on every timer tick.

#include "Editor.h"

#include "../panel/ShownChoice.h"

namespace
{
// The fill of a set step of velocity `velocity` (1..127): dim at 1, the full red at 127.
juce::Colour stepColour (int velocity)
{
    const float loudness = (float)(juce::jlimit (1, TessaroEngine::fullVelocity, velocity) - 1) /
                           (float)(TessaroEngine::fullVelocity - 1);
    return juce::Colour (0xff4a2622).interpolatedWith (juce::Colour (0xffcf4131), loudness);
}
} // namespace

int TessaroEditor::noteBase() const
{
    return (int)processor.parameters.getRawParameterValue ("noteBase")->load();
}

void TessaroEditor::setSyncOff()
{
    processor.parameters.getParameter ("sync")->setValueNotifyingHost (0.0f);
}

void TessaroEditor::startPattern()
{
    setSyncOff();
    processor.paused = false;
    processor.playing = true;
    grabKeyboardFocus();
}

void TessaroEditor::stopPattern()
{
    setSyncOff();
    processor.stop();
    grabKeyboardFocus();
}

void TessaroEditor::setupMuteAndSolo()
{
    for (int k = 0; k < TessaroEngine::numPads; ++k)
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
        addAndMakeVisible (*legend);
        legend->setText (text, juce::dontSendNotification);
        legend->setTooltip (tooltip);
        legend->setFont (juce::Font (10.0f));
        legend->setJustificationType (juce::Justification::centred);
        legend->setBorderSize ({});
        legend->setColour (juce::Label::textColourId, juce::Colour (0xffa8ae9c));
    }
}

void TessaroEditor::setupStepVelocity (int track, int step)
{
    auto& button = stepButtons[(size_t)(track * TessaroEngine::numSteps + step)];
    const auto velocityOf = [ this, track, step ]() -> auto&
    {
        return processor.selected().velocities[(size_t)track][(size_t)step];
    };
    button.velocity = [velocityOf] { return (int)velocityOf().load(); };
    // The whole drag is one step of the history.
    button.onVelocityDragStart = [this] { gestures.begin(); };
    button.onVelocityDragEnd = [this]
    {
        gestures.end();
        grabKeyboardFocus();
    };
    button.onVelocityDrag = [this, track, step, velocityOf] (int velocity)
    {
        history.edit ("step velocity", [&] { velocityOf().store ((uint8_t)velocity); });
        statusLine.setText ("Track " + juce::String (track + 1) + ", step " + juce::String (step + 1) +
                                ": velocity " + juce::String (velocity),
                            juce::dontSendNotification);
        refresh();
    };
}

void TessaroEditor::trigger (int pad, bool down)
{
    // A release ends the note its press started, even when the first note has moved since (a host
    // restore or automation while the pad is held), so no voice is left waiting for a note-off.
    auto& held = heldNote[(size_t)pad];
    if (down)
    {
        selectPad (pad);
        held = noteBase() + pad;
        processor.keyboardState.noteOn (1, held, 1.0f);
    }
    else
    {
        processor.keyboardState.noteOff (1, held >= 0 ? held : noteBase() + pad, 0.0f);
        held = -1;
    }
}

void TessaroEditor::selectPad (int pad)
{
    if (pad != selectedPad)
    {
        // The selection frame lies inside the pad it frames: it leaves one pad and reaches another.
        repaint (padButtons[(size_t)selectedPad].getBounds());
        repaint (padButtons[(size_t)pad].getBounds());
    }
    selectedPad = pad;
    const auto& settings = processor.pads[(size_t)pad];

    // A new pad is shown even under the mouse; the timer's synchronisation leaves a drag alone.
    pitchSlider.setValue (settings.pitch.load(), juce::dontSendNotification);
    levelSlider.setValue (settings.level.load(), juce::dontSendNotification);
    panSlider.setValue (settings.pan.load(), juce::dontSendNotification);

    shownRate = -1; // the box shows the new pad's setting, whatever it showed before
    syncWindow();
    frontPanel.showNewPad();
}

void TessaroEditor::setUnlessHeld (juce::Slider& slider, double value)
{
    if (!isHeld (slider))
        slider.setValue (value, juce::dontSendNotification);
}

void TessaroEditor::syncWindow()
{
    const bool running = processor.playing && !processor.paused;
    playButton.setToggleState (running, juce::dontSendNotification);
    playHotSpot.setToggleState (running, juce::dontSendNotification);

    const auto& settings = processor.pads[(size_t)selectedPad];
    if (auto sample = processor.padSample (selectedPad))
        selectedPadLabel.setText (juce::String (selectedPad + 1) + "  /  " + sample->name,
                                  juce::dontSendNotification);

    showChoice (rateBox, settings.rate.load(), shownRate);
    reverseToggle.setToggleState (settings.reverse.load(), juce::dontSendNotification);
    loopToggle.setToggleState (settings.loop.load(), juce::dontSendNotification);

    setUnlessHeld (panSlider, settings.pan);
    setUnlessHeld (pitchSlider, settings.pitch);
    setUnlessHeld (levelSlider, settings.level);
    for (int k = 0; k < TessaroEngine::numPads; ++k)
    {
        muteButtons[(size_t)k].setToggleState (processor.pads[(size_t)k].mute, juce::dontSendNotification);
        soloButtons[(size_t)k].setToggleState (processor.pads[(size_t)k].solo, juce::dontSendNotification);
    }
}

void TessaroEditor::refresh()
{
    bool namesChanged = false;
    for (int p = 0; p < TessaroEngine::numPads; ++p)
    {
        if (auto sample = processor.padSample (p))
        {
            const auto name = sample->name.substring (0, 11);
            namesChanged = namesChanged || padButtons[(size_t)p].getButtonText() != name;
            padButtons[(size_t)p].setButtonText (name);
            trackButtons[(size_t)p].setButtonText (juce::String (p + 1) + " " +
                                                   sample->name.substring (0, 16));
        }

        const auto& pattern = processor.selected();
        for (int s = 0; s < TessaroEngine::numSteps; ++s)
        {
            const bool on = ((pattern.words[(size_t)p].load() >> s) & 1u) != 0;
            auto& step = stepButtons[(size_t)(p * TessaroEngine::numSteps + s)];
            step.setToggleState (on, juce::dontSendNotification);
            // A set step's fill is as bright as its velocity is loud.
            step.setColour (juce::TextButton::buttonOnColourId,
                            stepColour (pattern.velocities[(size_t)p][(size_t)s].load()));
        }
    }
    if (namesChanged)
        fitPadNames();
    syncPatternsAndChain();
}

void TessaroEditor::fitPadNames()
{
    juce::StringArray names;
    for (const auto& pad : padButtons)
        names.add (pad.getButtonText());
    const auto box = padButtons[0].getLocalBounds().toFloat().reduced (padname::margin);
    const float height = padname::commonFontHeight (names, box.getWidth(), box.getHeight());
    if (height != padLook.fontHeight)
    {
        padLook.fontHeight = height;
        for (auto& pad : padButtons)
            pad.repaint();
    }
}

void TessaroEditor::updateDisplay()
{
    const auto name =
        selectedPadLabel.getText().fromFirstOccurrenceOf (" /  ", false, false).substring (0, 11);
    const auto line1 = juce::String (selectedPad + 1).paddedLeft ('0', 2) + " " + name;

    displayLabel.setText (line1 + "\n" + frontPanel.displayLine(), juce::dontSendNotification);
}

void TessaroEditor::timerCallback()
{
    const auto hits = processor.triggeredPads.exchange (0);
    for (int p = 0; p < TessaroEngine::numPads; ++p)
        padButtons[(size_t)p].setColour (juce::TextButton::buttonColourId,
                                         ((hits >> p) & 1u) != 0 ? juce::Colour (0x99ff4422)
                                                                 : juce::Colours::transparentBlack);

    // The display's first line reads the selected pad's label, which the synchronisation brings up
    // to date first.
    syncWindow();
    frontPanel.sync();
    updateDisplay();
    const auto meterBefore = drawnMeter();
    meterLevel = juce::jmax (processor.peakLevel.exchange (0.0f), meterLevel * 0.8f);
    if (drawnMeter() != meterBefore)
        repaint (meterArea());
    refresh();

    // Only what this tick changed is painted again: the controls above repaint themselves when
    // their state changes, and the window's own drawing changes only with the step numbers and
    // the meter. The step row follows the step as it stood at the last tick that moved it, so a
    // step that moves again while the row is being painted is caught by the next tick.
    const int step = processor.currentStep.load();
    if (step != tickedStep)
    {
        tickedStep = step;
        repaint (stepNumberRow());
    }
}
