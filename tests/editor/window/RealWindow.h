#pragma once

// The editor as a player meets it: a real window on the test's private X display, driven by mouse
// and key events sent through the X server (XTest), as a hand on the mouse and keyboard would.
// Without a window manager a new window has no keyboard focus, so the fixture starts with a click
// into the window.
#include "support/DesktopApplication.h"
#include "support/EditorAccess.h"
#include "support/ProcessorAccess.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <initializer_list>
#include <memory>

namespace realwindow
{
inline const bool windowsOnTheDisplay = []
{
    actAsDesktopApplication();
    return true;
}();

// Long enough for the server to pass an event on and the window to act on it, asynchronous
// clicks included.
inline constexpr int settleMs = 120;
inline constexpr int restMs = 30;
inline constexpr int nudgeMs = 10;

class RealWindow : public testing::Test
{
protected:
    void SetUp() override
    {
        display = XOpenDisplay (nullptr);
        ASSERT_NE (display, nullptr) << "no X display";
        int event, error, major, minor;
        ASSERT_TRUE (XTestQueryExtension (display, &event, &error, &major, &minor)) << "no XTest";

        processor = std::make_unique<TessaroProcessor>();
        openWindow();
    }

    // A new window on the processor, shown as a host shows it, with the keys given to it by a click.
    void openWindow()
    {
        editor = std::make_unique<TessaroEditor> (*processor, ProcessorTestAccess::history (*processor));
        editor->setTopLeftPosition (10, 10);
        editor->setVisible (true);
        editor->addToDesktop (0);
        // A host's or the standalone's window tells its contents of a look change when it is put on
        // the desktop; controls rebuild parts of themselves then, and must still leave the keys alone.
        editor->sendLookAndFeelChange();
        settle (400);
        ASSERT_TRUE (editor->isShowing());
        click ({ editor->getScreenBounds().getX() + 20, editor->getScreenBounds().getBottom() - 10 });
    }

    void TearDown() override
    {
        editor.reset();
        processor.reset();
        runMessageLoopFor (50);
        if (display != nullptr)
            XCloseDisplay (display);
    }

    void send (const std::function<void()>& event, int thenMs)
    {
        event();
        XFlush (display);
        settle (thenMs);
    }

    // Runs the window for `ms` while it handles what the server sent it. The framework reads X
    // events when its connection becomes readable, so an event that arrived while one of its own
    // requests waited for a reply stays in Xlib's queue until the next event comes. On a desktop
    // the next one is never far; here a message the window ignores, sent every few milliseconds,
    // brings it.
    void settle (int ms)
    {
        const auto until = juce::Time::getMillisecondCounter() + (juce::uint32)ms;
        do
        {
            nudge();
            runMessageLoopFor (nudgeMs);
        } while (juce::Time::getMillisecondCounter() < until);
    }

    void moveTo (juce::Point<int> at)
    {
        send ([&] { XTestFakeMotionEvent (display, -1, at.x, at.y, CurrentTime); }, restMs);
    }

    void button (bool down, int thenMs)
    {
        send ([&] { XTestFakeButtonEvent (display, 1, down ? True : False, CurrentTime); }, thenMs);
    }

    // A menu looks at the mouse on a timer of its own, so a click on one rests and holds longer.
    void click (juce::Point<int> at, int holdMs = restMs)
    {
        send ([&] { XTestFakeMotionEvent (display, -1, at.x, at.y, CurrentTime); }, holdMs);
        button (true, holdMs);
        button (false, settleMs);
    }

    void click (juce::Component& c)
    {
        ASSERT_TRUE (c.isShowing());
        click (c.getScreenBounds().getCentre());
    }

    // Chooses item `index` of the `count` items of the menu that `box` opens when clicked. The open
    // menu is a window of its own, its items stacked evenly from top to bottom.
    void choose (juce::ComboBox& box, int index, int count)
    {
        click (box);
        juce::Rectangle<int> menu;
        for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
            if (auto* c = juce::Desktop::getInstance().getComponent (i); c != editor.get() && c->isShowing())
                menu = c->getScreenBounds();
        ASSERT_FALSE (menu.isEmpty()) << "the menu did not open";
        click ({ menu.getCentreX(), menu.getY() + menu.getHeight() * (2 * index + 1) / (2 * count) }, 300);
    }

    // Presses the mouse at the first point, moves through the others and lets go at the last.
    void drag (std::initializer_list<juce::Point<int>> path)
    {
        moveTo (*path.begin());
        button (true, restMs);
        for (const auto& at : path)
            moveTo (at);
        button (false, settleMs);
    }

    // Presses `key` while the modifiers are held, then lets go of all in reverse order.
    void press (KeySym key, std::initializer_list<KeySym> modifiers = {})
    {
        for (auto m : modifiers)
            sendKey (m, true, restMs);
        sendKey (key, true, restMs);
        sendKey (key, false, restMs);
        for (auto m = std::rbegin (modifiers); m != std::rend (modifiers); ++m)
            sendKey (*m, false, restMs);
        settle (settleMs);
    }

    void type (const char* digits)
    {
        for (const char* d = digits; *d != 0; ++d)
            press ((KeySym)(XK_0 + (*d - '0')));
    }

    Display* display = nullptr;
    std::unique_ptr<TessaroProcessor> processor;
    std::unique_ptr<TessaroEditor> editor;

private:
    void nudge()
    {
        auto* peer = editor->getPeer();
        if (peer == nullptr)
            return;
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = (Window)(juce::pointer_sized_uint)peer->getNativeHandle();
        e.xclient.message_type = XInternAtom (display, "TESSARO_TEST_NUDGE", False);
        e.xclient.format = 32;
        XSendEvent (display, e.xclient.window, False, NoEventMask, &e);
        XFlush (display);
    }

    void sendKey (KeySym key, bool down, int thenMs)
    {
        const auto code = XKeysymToKeycode (display, key);
        ASSERT_NE (code, 0);
        send ([&] { XTestFakeKeyEvent (display, code, down ? True : False, CurrentTime); }, thenMs);
    }
};
} // namespace realwindow
