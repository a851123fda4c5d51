#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Shows `value` (0-based) in a pad setting's box when it differs from what the box was last set to
// show, kept in `shown`. A box reports a choice from its menu a message later; until then the
// engine still holds the value before it, and showing that would undo the choice.
inline void showChoice (juce::ComboBox& box, int value, int& shown)
{
    if (value != shown)
    {
        box.setSelectedId (value + 1, juce::dontSendNotification);
        shown = value;
    }
}
