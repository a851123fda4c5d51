#pragma once

#include <juce_events/juce_events.h>

// A program that puts windows on an X display says it is an application of its own. That makes
// JUCE set up X the way an application does (thread support, an error handler that tolerates a
// display without a window manager, as under Xvfb); without it the first window property the
// server lacks ends the process. Call before the first window opens.
inline void actAsDesktopApplication()
{
    juce::JUCEApplicationBase::createInstance = []() -> juce::JUCEApplicationBase* { return nullptr; };
}

namespace juce
{
// JUCE's own single step of the message loop (what its modal loops use).
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

// Runs the message loop for a while, so windows get their X events and timers fire.
inline void runMessageLoopFor (int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32)milliseconds;
    while (juce::Time::getMillisecondCounter() < end)
        if (!juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (2);
}
