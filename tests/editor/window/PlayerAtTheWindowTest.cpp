// The editor as a player uses it: a real window on the test's private X display, driven by real
// mouse clicks and key presses sent through the X server (XTest), then the instrument's state
// checked. Without a window manager a new window has no keyboard focus, so every case starts with
// a click into the window.
#include "editor/EditorFixture.h"
#include "support/DesktopApplication.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace
{
const bool windowsOnTheDisplay = []
{
    actAsDesktopApplication();
    return true;
}();

// Long enough for the server to pass an event on and the window to act on it, asynchronous
// clicks included.
constexpr int settleMs = 120;

class PlayerAtTheWindow : public testing::Test
{
protected:
    void SetUp() override
    {
        display = XOpenDisplay (nullptr);
        ASSERT_NE (display, nullptr) << "no X display";
        int event, error, major, minor;
        ASSERT_TRUE (XTestQueryExtension (display, &event, &error, &major, &minor)) << "no XTest";

        processor = std::make_unique<TessaroProcessor>();
        editor = std::make_unique<TessaroEditor> (*processor);
        editor->setTopLeftPosition (10, 10);
        editor->setVisible (true);
        editor->addToDesktop (0);
        // A host's or the standalone's window tells its contents of a look change when it is put on
        // the desktop; controls rebuild parts of themselves then, and must still leave the keys alone.
        editor->sendLookAndFeelChange();
        runMessageLoopFor (400);
        ASSERT_TRUE (editor->isShowing());
        click (editor->getScreenBounds().getX() + 20, editor->getScreenBounds().getBottom() - 10);
    }

    void TearDown() override
    {
        editor.reset();
        processor.reset();
        runMessageLoopFor (50);
        if (display != nullptr)
            XCloseDisplay (display);
    }

    // A menu looks at the mouse on a timer of its own, so a click on one rests and holds longer.
    void click (int x, int y, int restMs = 30)
    {
        XTestFakeMotionEvent (display, -1, x, y, CurrentTime);
        XSync (display, False);
        runMessageLoopFor (restMs);
        XTestFakeButtonEvent (display, 1, True, CurrentTime);
        XSync (display, False);
        runMessageLoopFor (restMs);
        XTestFakeButtonEvent (display, 1, False, CurrentTime);
        XSync (display, False);
        runMessageLoopFor (settleMs);
    }

    void click (juce::Component& c)
    {
        ASSERT_TRUE (c.isShowing());
        const auto centre = c.getScreenBounds().getCentre();
        click (centre.x, centre.y);
    }

    void press (KeySym key)
    {
        const auto code = XKeysymToKeycode (display, key);
        ASSERT_NE (code, 0);
        XTestFakeKeyEvent (display, code, True, CurrentTime);
        XSync (display, False);
        runMessageLoopFor (30);
        XTestFakeKeyEvent (display, code, False, CurrentTime);
        XSync (display, False);
        runMessageLoopFor (settleMs);
    }

    void type (const char* digits)
    {
        for (const char* d = digits; *d != 0; ++d)
            press ((KeySym)(XK_0 + (*d - '0')));
    }

    const TessaroProcessor::Pad& pad (int index) const
    {
        return processor->pads[(size_t)index];
    }

    Display* display = nullptr;
    std::unique_ptr<TessaroProcessor> processor;
    std::unique_ptr<TessaroEditor> editor;
};

TEST_F (PlayerAtTheWindow, KeypadClicksThenReturnApplyTheTypedValue)
{
    click (editor->keypad[1]);
    click (editor->keypad[2]);
    press (XK_Return);
    EXPECT_EQ (pad (0).pitch.load(), 12.0f);
    EXPECT_TRUE (editor->entryBuffer.isEmpty());
}

// Steps edited after Demo survive a Return, whether clicked on the grid or recorded from the
// pads (which clicks nothing, so the last click is still Demo's).
TEST_F (PlayerAtTheWindow, ReturnAfterDemoKeepsTheStepsEditedSince)
{
    constexpr int track = 1, step = 1;
    const std::function<void()> edits[] = {
        [this] { click (editor->stepButtons[(size_t)(track * TessaroProcessor::numSteps + step)]); },
        [this] { processor->pattern[track].fetch_or ((uint16_t)(1u << step)); },
    };
    for (size_t e = 0; e < std::size (edits); ++e)
    {
        click (editor->demoButton);
        const auto demoTrack = processor->pattern[track].load();
        ASSERT_EQ ((demoTrack >> step) & 1u, 0u);
        edits[e]();
        press (XK_Return);
        EXPECT_EQ (processor->pattern[track].load(), (uint16_t)(demoTrack | (1u << step))) << "edit " << e;
    }
}

TEST_F (PlayerAtTheWindow, DownAfterARateChoiceByMouseActsAsDecrease)
{
    click (editor->rateBox);
    // The open menu is a window of its own, its four items stacked evenly from top to bottom.
    juce::Rectangle<int> menu;
    for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
        if (auto* c = juce::Desktop::getInstance().getComponent (i); c != editor.get() && c->isShowing())
            menu = c->getScreenBounds();
    ASSERT_FALSE (menu.isEmpty()) << "the rate menu did not open";
    click (menu.getCentreX(), menu.getY() + menu.getHeight() * 5 / 8, 300); // the third item
    ASSERT_EQ (pad (0).rate.load(), 2);

    press (XK_Down);
    EXPECT_EQ (pad (0).rate.load(), 2);
    EXPECT_EQ (pad (0).pitch.load(), -1.0f);
}

TEST_F (PlayerAtTheWindow, DigitsAndReturnTypedAfterAHotSpotApplyTheDigits)
{
    click (editor->hotSpots[4]); // ATTACK: the SOUND page, focused on Attack
    type ("250");
    press (XK_Return);
    EXPECT_EQ (pad (0).attack.load(), 250.0f);
}

TEST_F (PlayerAtTheWindow, AnEditedTextBoxGivesTheKeysBackWhenTheEditEnds)
{
    // A slider's text box takes the keys while it is typed into...
    auto* box = editortest::textBoxOf (editor->levelSlider);
    ASSERT_NE (box, nullptr);
    click (*box);
    press (XK_BackSpace);
    press (XK_BackSpace);
    press (XK_BackSpace);
    press (XK_BackSpace);
    press (XK_BackSpace);
    type ("50");
    press (XK_Return);
    EXPECT_FLOAT_EQ (pad (0).level.load(), 0.5f);

    // ...and once it is done, the keys reach the window again: the keypad types into the focused
    // parameter, the pitch.
    type ("7");
    press (XK_Return);
    EXPECT_EQ (pad (0).pitch.load(), 7.0f);
}
} // namespace
