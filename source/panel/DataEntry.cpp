// Data entry: the fader and the keypad set the focused parameter, the arrows walk through the
// parameters, and the sliders get their value texts.

#include "../editor/Editor.h"
#include "PanelGeometry.h"
#include "ParameterTable.h"
#include "ValueTexts.h"

namespace
{
constexpr int maxEntryDigits = 5;
constexpr double faderTop = 99.0;
} // namespace

std::array<juce::Slider*, 20> TessaroEditor::focusList()
{
    auto& p = parameterSliders;
    using namespace parameters;
    return { &pitchSlider,  &p[fineTune],  &panSlider,       &levelSlider,  &p[sampleStart],
             &p[sampleEnd], &p[loopStart], &p[loopEnd],      &p[attack],    &p[decay],
             &p[sustain],   &p[release],   &p[filterCutoff], &p[resonance], &p[pitchEnvelope],
             &p[bendTime],  &tempoSlider,  &swingSlider,     &masterSlider, &p[patternLength] };
}

void TessaroEditor::setDataEntry()
{
    if (focusedSlider != nullptr)
        focusedSlider->setValue (
            focusedSlider->proportionOfLengthToValue (dataEntryFader.getValue() / faderTop),
            juce::sendNotificationSync);
}

void TessaroEditor::pressKeypad (int key)
{
    if (focusedSlider == nullptr)
        focusParameter (pitchSlider, "PITCH / st");
    auto& slider = *focusedSlider;

    if (key >= 0 && key <= 9)
    {
        if (entryBuffer.length() >= maxEntryDigits)
            entryBuffer.clear();
        entryBuffer << key;
        statusLine.setText ("Value: " + entryBuffer + " / ENTER to apply", juce::dontSendNotification);
        return;
    }

    switch (key)
    {
        case panelGeometry::decKey:
        case panelGeometry::incKey:
        {
            const double step = slider.getInterval() != 0.0 ? slider.getInterval() : 1.0;
            slider.setValue (slider.getValue() + (key == panelGeometry::incKey ? step : -step),
                             juce::sendNotificationSync);
            break;
        }
        case panelGeometry::enterKey:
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
            const int next = (place + (key == panelGeometry::nextKey ? 1 : count - 1)) % count;
            focusParameter (*list[(size_t)next], "PARAMETER " + juce::String (next + 1));
            break;
        }
        default:
            break;
    }
}

void TessaroEditor::clearEntry()
{
    if (entryBuffer.isEmpty())
        return;
    entryBuffer.clear();
    statusLine.setText (pageHelpText(), juce::dontSendNotification);
}

void TessaroEditor::installValueTexts()
{
    const auto percentTexts = [] (juce::Slider& slider)
    {
        slider.textFromValueFunction = valuetext::percent;
        slider.valueFromTextFunction = valuetext::percentValue;
    };
    for (auto* slider : { &levelSlider, &masterSlider, &parameterSliders[parameters::sustain],
                          &parameterSliders[parameters::resonance] })
        percentTexts (*slider);
    panSlider.textFromValueFunction = valuetext::pan;
    panSlider.valueFromTextFunction = valuetext::panValue;

    pitchSlider.setTextValueSuffix (" st");
    tempoSlider.setTextValueSuffix (" BPM");
    swingSlider.setTextValueSuffix (" %");
    for (int i = 0; i < parameters::count; ++i)
        if (const char* suffix = parameters::table[(size_t)i].suffix)
            parameterSliders[(size_t)i].setTextValueSuffix (suffix);

    for (auto* slider : { &pitchSlider, &levelSlider, &panSlider, &tempoSlider, &swingSlider, &masterSlider })
        slider->setTextBoxStyle (juce::Slider::TextBoxBelow, false, 120, 19);

    // The attachment installed the parameter's own texts.
    noteBaseSlider.textFromValueFunction = valuetext::firstNote;
    noteBaseSlider.valueFromTextFunction = [this] (const juce::String& text)
    { return valuetext::firstNoteValue (text, noteBaseSlider.getRange(), noteBaseSlider.getValue()); };

    for (auto* slider : { &pitchSlider, &levelSlider, &panSlider, &tempoSlider, &swingSlider, &masterSlider,
                          &parameterSliders[parameters::sustain], &parameterSliders[parameters::resonance],
                          &noteBaseSlider })
        slider->updateText();
}
