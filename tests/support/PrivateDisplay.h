#pragma once

#include <cstdlib>

// JUCE connects to display ":0" when DISPLAY is unset. Test programs that run without a display of
// their own must not end up on another test process's private X server, which may vanish mid-test:
// point them at a display number nobody uses, so they stay headless.
inline void keepOffOtherTestsDisplays()
{
    if (std::getenv ("DISPLAY") == nullptr)
        setenv ("DISPLAY", ":65000", 0);
}
