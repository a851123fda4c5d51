// Data entry: the parameter in focus, which the fader and the keypad set, the arrows that walk
// through the parameters, and the value texts of the panel's sliders.

#include "FrontPanel.h"

#include "PanelGeometry.h"
#include "ParameterTable.h"
#include "ValueTexts.h"

namespace
{
// An entry holds at most this many digits; a sixth digit starts a new entry instead of extending
// it, so "12345" followed by 6 becomes "6".
constexpr int maxEntryDigits = 5;
// This matches the fader's 0 to 99 range. The fader stands for the focused slider's proportion of
// length, so a skewed slider maps through its skew, not through its raw value.
constexpr double faderTop = 99.0;
} // namespace

// This is the order that the previous and next keys walk. An entry's index plus one is the number
// shown as "PARAMETER n".
std::array<juce::Slider*, 20> FrontPanel::focusList()
{
    auto& p = parameterSliders;
    auto& w = window;
    using namespace parameters;
    return { &w.pitch,      &p[fineTune],  &w.pan,           &w.level,      &p[sampleStart],
             &p[sampleEnd], &p[loopStart], &p[loopEnd],      &p[attack],    &p[decay],
             &p[sustain],   &p[release],   &p[filterCutoff], &p[resonance], &p[pitchEnvelope],
             &p[bendTime],  &w.tempo,      &w.swing,         &w.master,     &p[patternLength] };
}

void FrontPanel::focusParameter (juce::Slider& slider, juce::String displayName)
{
    // Keypad digits and the fader both act on whichever slider this points at.
    focusedSlider = &slider;
    clearEntry();
    parameterDisplay.setText (displayName, juce::dontSendNotification);
    // The fader moves without notification. Otherwise setDataEntry would write the fader's value
    // back and round the slider to the fader's 0.1 grid. For example, a slider at 25% of its
    // length puts the fader at 24.75.
    dataEntryFader.setValue (slider.valueToProportionOfLength (slider.getValue()) * faderTop,
                             juce::dontSendNotification);
    repaint();
}

// This is the inverse of the mapping in focusParameter: fader 49.5 gives proportion 0.5, which the
// slider turns back into its own value, skew included. With nothing focused, the fader changes
// nothing.
void FrontPanel::setDataEntry()
{
    if (focusedSlider != nullptr)
        focusedSlider->setValue (
            focusedSlider->proportionOfLengthToValue (dataEntryFader.getValue() / faderTop),
            juce::sendNotificationSync);
}

void FrontPanel::clickKeypad (int key)
{
    // `key` must be a valid index into `keypad`. The button's own click action does the work.
    keypad[(size_t)key].triggerClick();
}

void FrontPanel::pressKeypad (int key)
{
    // A key press with no focus falls back to pitch, so `slider` below always has a target.
    if (focusedSlider == nullptr)
        focusParameter (window.pitch, "PITCH / st");
    auto& slider = *focusedSlider;

    if (key >= 0 && key <= 9)
    {
        if (entryBuffer.length() >= maxEntryDigits)
            entryBuffer.clear();
        entryBuffer << key;
        window.statusLine.setText ("Value: " + entryBuffer + " / ENTER to apply", juce::dontSendNotification);
        return;
    }

    switch (key)
    {
        case panelGeometry::decKey:
        case panelGeometry::incKey:
        {
            // An interval of zero means a continuous range; the arrows then step by 1.
            const double step = slider.getInterval() != 0.0 ? slider.getInterval() : 1.0;
            slider.setValue (slider.getValue() + (key == panelGeometry::incKey ? step : -step),
                             juce::sendNotificationSync);
            break;
        }
        case panelGeometry::enterKey:
            // ENTER with nothing typed only clears the entry. Otherwise the typed number goes to
            // the slider, which keeps it within its range.
            if (entryBuffer.isNotEmpty())
                slider.setValue (entryBuffer.getDoubleValue(), juce::sendNotificationSync);
            clearEntry();
            break;
        case panelGeometry::previousKey:
        case panelGeometry::nextKey:
        {
            const auto list = focusList();
            const int count = (int)list.size();
            const auto found = std::find (list.begin(), list.end(), &slider);
            const int place = found == list.end() ? 0 : (int)(found - list.begin());
            // Adding count - 1 modulo count steps back with wrap-around. From place 0, previous
            // gives (0 + 19) % 20 = 19, the last entry. A slider missing from the list counts as
            // place 0.
            const int next = (place + (key == panelGeometry::nextKey ? 1 : count - 1)) % count;
            focusParameter (*list[(size_t)next], "PARAMETER " + juce::String (next + 1));
            break;
        }
        default:
            break;
    }
}

void FrontPanel::clearEntry()
{
    // When no digits are pending, the status line keeps whatever text it has.
    if (entryBuffer.isEmpty())
        return;
    entryBuffer.clear();
    window.statusLine.setText (pageHelpText(), juce::dontSendNotification);
}

juce::String FrontPanel::displayLine() const
{
    // Pending digits take priority, then the first eight characters of the parameter name with its
    // value to one decimal. With no focus the result is an empty string.
    if (entryBuffer.isNotEmpty())
        return "INPUT " + entryBuffer;
    if (focusedSlider != nullptr)
        return parameterDisplay.getText().substring (0, 8) + " " +
               juce::String (focusedSlider->getValue(), 1);
    return {};
}

void FrontPanel::installValueTexts()
{
    for (auto* slider : { &parameterSliders[parameters::sustain], &parameterSliders[parameters::resonance] })
    {
        slider->textFromValueFunction = valuetext::percent;
        slider->valueFromTextFunction = valuetext::percentValue;
    }
    // A row with a null suffix keeps its slider's text unchanged.
    for (int i = 0; i < parameters::count; ++i)
        if (const char* suffix = parameters::table[(size_t)i].suffix)
            parameterSliders[(size_t)i].setTextValueSuffix (suffix);

    // The attachment installed the parameter's own texts.
    noteBaseSlider.textFromValueFunction = valuetext::firstNote;
    // The range and current value are read when the text is parsed, not when the function is
    // installed.
    noteBaseSlider.valueFromTextFunction = [this] (const juce::String& text)
    { return valuetext::firstNoteValue (text, noteBaseSlider.getRange(), noteBaseSlider.getValue()); };

    // Without this, the text boxes would show the old format until their next value change.
    for (auto* slider : { &parameterSliders[parameters::sustain], &parameterSliders[parameters::resonance],
                          &noteBaseSlider })
        slider->updateText();
}
