// Undo and redo at the real window: the player's own clicks, drags and Ctrl+Z through the X server.
#include "RealWindow.h"

#include <array>

namespace
{
using realwindow::RealWindow;

std::array<uint16_t, TessaroProcessor::numPads> patternOf (const TessaroProcessor& p)
{
    std::array<uint16_t, TessaroProcessor::numPads> words{};
    for (size_t t = 0; t < words.size(); ++t)
        words[t] = p.pattern[t].load();
    return words;
}

TEST_F (RealWindow, CtrlZAfterClearBringsThePatternBack)
{
    const auto pattern = patternOf (*processor);
    ASSERT_NE (pattern, decltype (pattern){});

    click (editor->clearButton);
    ASSERT_EQ (patternOf (*processor), decltype (pattern){});

    press (XK_z, { XK_Control_L });
    EXPECT_EQ (patternOf (*processor), pattern);
    EXPECT_EQ (editor->statusLine.getText(), "Undone: clear pattern");
    EXPECT_EQ (editor->stepButtons[0].getToggleState(), (pattern[0] & 1u) != 0);

    press (XK_z, { XK_Control_L, XK_Shift_L });
    EXPECT_EQ (patternOf (*processor), decltype (pattern){});
    EXPECT_EQ (editor->statusLine.getText(), "Redone: clear pattern");
}

TEST_F (RealWindow, CtrlZAfterAFaderDragRestoresTheSettingInOneStep)
{
    // The fader sets the parameter in focus: the selected pad's pitch.
    const auto before = processor->pads[0].pitch.load();
    const auto fader = editor->dataEntryFader.getScreenBounds();
    const auto x = fader.getCentreX();
    drag ({ { x, fader.getCentreY() },
            { x, fader.getCentreY() - fader.getHeight() / 8 },
            { x, fader.getCentreY() - fader.getHeight() / 4 },
            { x, fader.getY() + fader.getHeight() / 6 } });
    ASSERT_GT (processor->pads[0].pitch.load(), before + 6.0f) << "the drag moved the pitch up";
    ASSERT_EQ (processor->history.size(), 1u);

    press (XK_z, { XK_Control_L });
    EXPECT_EQ (processor->pads[0].pitch.load(), before);
    EXPECT_EQ (editor->statusLine.getText(), "Undone: pitch");

    press (XK_z, { XK_Control_L });
    EXPECT_EQ (editor->statusLine.getText(), "Nothing to undo");
    EXPECT_EQ (processor->pads[0].pitch.load(), before);
}

TEST_F (RealWindow, CtrlYRedoesTheDrag)
{
    // The track lies above the slider's text box.
    const auto slider = editor->levelSlider.getScreenBounds();
    const juce::Point<int> track{ slider.getCentreX(), slider.getY() + 7 };
    drag ({ track, track.translated (-20, 0), track.translated (-40, 0) });
    const auto dragged = processor->pads[0].level.load();
    ASSERT_NE (dragged, 1.0f);

    press (XK_z, { XK_Control_L });
    EXPECT_EQ (processor->pads[0].level.load(), 1.0f);
    press (XK_y, { XK_Control_L });
    EXPECT_EQ (processor->pads[0].level.load(), dragged);
    EXPECT_EQ (editor->statusLine.getText(), "Redone: pad volume");
}
} // namespace
