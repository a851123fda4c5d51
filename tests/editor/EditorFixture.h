#pragma once

#include "support/DesktopApplication.h"
#include "support/EditorAccess.h"
#include "support/ProcessorAccess.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace editortest
{
// Without a DISPLAY the framework falls back to ":0", which may be a virtual server that another
// test process started and takes down at any moment. Point it at a display that cannot exist, so
// the window is tested without one, as in CI.
inline const bool headless = []
{
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        setenv ("DISPLAY", ":65000", 1);
    return true;
}();

// Delivers every message already posted (asynchronous clicks and the like), then returns.
inline void runMessageLoop()
{
    while (juce::dispatchNextMessageOnSystemQueue (true))
    {
    }
}

// The text box a slider shows its value in and the user types into.
inline juce::Label* textBoxOf (juce::Slider& slider)
{
    for (auto* child : slider.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            return label;
    return nullptr;
}

struct Note
{
    bool on;
    int channel, number;
    float velocity;

    bool operator== (const Note&) const = default;
};

inline std::ostream& operator<< (std::ostream& out, const Note& n)
{
    return out << (n.on ? "on " : "off ") << n.channel << "/" << n.number << "/" << n.velocity;
}

// Every note the editor queues into the processor's keyboard state, in order.
struct NoteLog : juce::MidiKeyboardState::Listener
{
    void handleNoteOn (juce::MidiKeyboardState*, int channel, int note, float velocity) override
    {
        notes.push_back ({ true, channel, note, velocity });
    }
    void handleNoteOff (juce::MidiKeyboardState*, int channel, int note, float velocity) override
    {
        notes.push_back ({ false, channel, note, velocity });
    }
    std::vector<Note> notes;
};

// Holds Shift for the framework's view of the modifier keys while it lives.
struct ShiftHeld
{
    ShiftHeld()
    {
        juce::ModifierKeys::currentModifiers = juce::ModifierKeys (juce::ModifierKeys::shiftModifier);
    }
    ~ShiftHeld()
    {
        juce::ModifierKeys::currentModifiers = saved;
    }
    juce::ModifierKeys saved = juce::ModifierKeys::currentModifiers;
};

// A fresh processor with its editor. The editor's timer is stopped: tests tick it by hand, so a
// "tick" is exactly one call and nothing moves behind a test's back.
class EditorTest : public testing::Test
{
protected:
    void SetUp() override
    {
        processor = std::make_unique<TessaroProcessor>();
        editor = std::make_unique<TessaroEditor> (*processor, ProcessorTestAccess::history (*processor));
        editor->stopTimer();
        processor->keyboardState.addListener (&log);
    }

    void TearDown() override
    {
        editor.reset();
        processor->keyboardState.removeListener (&log);
        processor.reset();
    }

    void resize (int width, int height)
    {
        editor->setSize (width, height);
    }

    void tick()
    {
        editor->timerCallback();
    }

    juce::Image snapshot()
    {
        return editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
    }

    float parameter (const char* id) const
    {
        return processor->parameters.getRawParameterValue (id)->load();
    }

    std::unique_ptr<TessaroProcessor> processor;
    // The window's own controls, its front panel and the panel's controls, through the test access.
    EditorParts& parts() const
    {
        return partsOf (*editor);
    }

    FrontPanel& frontPanel() const
    {
        return frontPanelOf (*editor);
    }

    PanelControls& panelControls() const
    {
        return panelOf (*editor);
    }

    std::unique_ptr<TessaroEditor> editor;
    NoteLog log;
};
} // namespace editortest
