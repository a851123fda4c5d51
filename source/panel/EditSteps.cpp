// Recording control changes as steps of the edit history.

#include "EditSteps.h"

namespace editsteps
{
void recordAsEdit (EditHistory& history, std::function<void()>& action, const juce::String& name)
{
    action = [&history, name, done = std::move (action)] { history.edit (name, done); };
}

void recordDragsAsEdits (EditHistory::Gestures& gestures, juce::Slider& slider)
{
    // The framework brackets every change a player makes (a drag, a click, the wheel, a typed
    // value) in a drag start and end, so the whole gesture is one step.
    slider.onDragStart = [&gestures, started = std::move (slider.onDragStart)]
    {
        gestures.begin();
        if (started)
            started();
    };
    slider.onDragEnd = [&gestures, ended = std::move (slider.onDragEnd)]
    {
        if (ended)
            ended();
        gestures.end();
    };
}
} // namespace editsteps
