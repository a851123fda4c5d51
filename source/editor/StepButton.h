#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// One step of the grid: a click toggles it as a plain toggle button does; a vertical drag on a set
// step changes its velocity instead (up louder, one unit a pixel) and toggles nothing.
class StepButton : public juce::TextButton
{
public:
    // The pixels the mouse moves up or down before a press on a set step becomes a velocity drag.
    static constexpr int dragThreshold = 3;

    // The velocity a drag starts from (read when it starts).
    std::function<int()> velocity;
    // A drag opens, moves the velocity to a value in 1..127, and closes.
    std::function<void()> onVelocityDragStart, onVelocityDragEnd;
    std::function<void (int velocity)> onVelocityDrag;

    // The velocity a drag of `dy` pixels (down positive) from `start` sets.
    static int draggedVelocity (int start, int dy);

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

private:
    bool draggingVelocity = false;
    int startVelocity = 0;
};
