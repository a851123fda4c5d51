// A step of the grid: toggled by a click, its velocity set by a vertical drag.

#include "StepButton.h"

#include <cstdlib>

int StepButton::draggedVelocity (int start, int dy)
{
    return juce::jlimit (1, 127, start - dy);
}

void StepButton::mouseDown (const juce::MouseEvent& e)
{
    draggingVelocity = false;
    juce::TextButton::mouseDown (e);
}

void StepButton::mouseDrag (const juce::MouseEvent& e)
{
    const int dy = e.getDistanceFromDragStartY();
    if (!draggingVelocity && getToggleState() && std::abs (dy) >= dragThreshold && velocity != nullptr)
    {
        draggingVelocity = true;
        startVelocity = velocity();
        if (onVelocityDragStart != nullptr)
            onVelocityDragStart();
    }
    if (!draggingVelocity)
    {
        juce::TextButton::mouseDrag (e);
        return;
    }
    if (onVelocityDrag != nullptr)
        onVelocityDrag (draggedVelocity (startVelocity, dy));
}

void StepButton::mouseUp (const juce::MouseEvent& e)
{
    if (!draggingVelocity)
    {
        juce::TextButton::mouseUp (e);
        return;
    }
    // The press ends without a click: the step stays set.
    draggingVelocity = false;
    setState (juce::Button::buttonNormal);
    if (onVelocityDragEnd != nullptr)
        onVelocityDragEnd();
}
