// The hot spots and keypad keys over the picture, what each hot spot does, and the two pages.

#include "FrontPanel.h"

#include "ParameterTable.h"
#include "PictureKeys.h"

namespace
{
// Tooltips by hot spot index, in the numbering runHotSpot switches on; the count must match
// hotSpots or showPictureKeys does not compile.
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

// This hot spot is switched off in setupHotSpotsAndKeypad, and runHotSpot has no case for it.
constexpr int disabledHotSpot = 18;

// Hot spots 1 to 8 open the SOUND page on one parameter slider, under these display names.
struct SoundFocus
{
    parameters::Index slider;
    const char* displayName;
};

// Entry i serves hot spot i + 1: hot spot 2, for instance, focuses the sample end as "END / %".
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

// By keypad index: digits 0 to 9, then decrease, increase, apply and the two parameter walks.
// These are the indexes pressKeypad receives.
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

// Shows invisible buttons over the picture's keys in `panel`, each running `action` with its index.
template <size_t count>
void showPictureKeys (juce::Component& panel, std::array<juce::TextButton, count>& keys,
                      const std::array<const char*, count>& tooltips, std::function<void (int)> action)
{
    for (int i = 0; i < (int)count; ++i)
    {
        auto& key = keys[(size_t)i];
        panel.addAndMakeVisible (key);
        showPictureThrough (key);
        key.setTooltip (tooltips[(size_t)i]);
        // The action is copied into each key's lambda together with the key's own index, so the
        // keys share no state.
        key.onClick = [i, action] { action (i); };
    }
}
} // namespace

void FrontPanel::setupHotSpotsAndKeypad()
{
    showPictureKeys (*this, hotSpots, hotSpotTooltips, [this] (int i) { runHotSpot (i); });
    hotSpots[disabledHotSpot].setEnabled (false);
    showPictureKeys (*this, keypad, keypadTooltips, [this] (int i) { pressKeypad (i); });
}

bool FrontPanel::soundPageShown() const
{
    return soundPage;
}

void FrontPanel::showPage (bool sound)
{
    // Only the flag changes here; the window's layout reads it and shows the page.
    soundPage = sound;
    window.layOutAgain();
}

void FrontPanel::runHotSpot (int index)
{
    const auto focusSound = [this] (juce::Slider& slider, const char* name)
    {
        soundPage = true;
        focusParameter (slider, name);
    };

    // The layout after the action writes the page help text unless the action wrote a message.
    auto& statusLine = window.statusLine;
    // The status line is emptied before the action, so any text found in it afterwards was written
    // by the action itself.
    statusLine.setText ({}, juce::dontSendNotification);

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
                window.chooseSample();
                break;
            case 9:
                // triggerClick posts its click, so window keys pressed here act after the layout
                // below.
                window.recordButton.triggerClick();
                break;
            case 10:
            case 15:
                // Goes back to the grid; the focused parameter stays.
                soundPage = false;
                break;
            case 11:
                focusParameter (window.tempo, "TEMPO / BPM");
                break;
            case 12:
                window.saveButton.triggerClick();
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
            // Shift held at click time turns open into save.
            case 19:
                (juce::ModifierKeys::currentModifiers.isShiftDown() ? window.saveButton : window.openButton)
                    .triggerClick();
                break;
            case 20:
                window.localKitButton.triggerClick();
                break;
            case 21:
                // Flipped with notification so that the toggle's own handler acts.
                window.syncToggle.setToggleState (!window.syncToggle.getToggleState(),
                                                  juce::sendNotification);
                break;
            case 23:
                doTap();
                break;
            default:
                break;
        }
    }

    // The flag is set only across this layout, so a message the action wrote stays. It is then
    // cleared so that later layouts show the help text again.
    keepStatusMessage = statusLine.getText().isNotEmpty();
    window.layOutAgain();
    keepStatusMessage = false;
}
