#pragma once

#include "../history/EditHistory.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// Making a control's changes steps of the edit history, for the panel's controls and the window's.
namespace editsteps
{
// Wraps `action` so that each run of it is one step named `name`.
void recordAsEdit (EditHistory& history, std::function<void()>& action, const juce::String& name);

// Makes every gesture on `slider` (a drag, a click, the wheel, a typed value) one step, whatever
// steps its value changes record.
void recordDragsAsEdits (EditHistory::Gestures& gestures, juce::Slider& slider);
} // namespace editsteps
