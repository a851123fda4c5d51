// The panel picture the window draws: embedded, shared, and stretched over the full width.
#include "EditorFixture.h"
#include "editor/FacadePicture.h"

namespace
{
class PanelPicture : public editortest::EditorTest
{
};

TEST_F (PanelPicture, IsEmbeddedAndSharedThroughTheImageCache)
{
    ASSERT_TRUE (facade::isEmbedded());
    ASSERT_TRUE (editor->facadeImage.isValid());
    EXPECT_EQ (editor->facadeImage.getWidth(), 1754);
    EXPECT_EQ (editor->facadeImage.getHeight(), 897);

    TessaroProcessor second;
    TessaroEditor other (second);
    EXPECT_EQ (other.facadeImage, editor->facadeImage); // one decoded copy
    EXPECT_EQ (editor->faderLook.panelPicture, editor->facadeImage);
}

// The window keeps the picture scaled to its size; every repaint must still give exactly the
// pixels of the picture stretched into (0, 0, W, panelHeight) over the background.
TEST_F (PanelPicture, CachedPictureMatchesADirectStretchAtEverySize)
{
    for (auto [width, height] : { std::pair{ 1000, 800 }, std::pair{ 1550, 1200 }, std::pair{ 960, 760 } })
    {
        resize (width, height);
        juce::Image painted (juce::Image::ARGB, width, height, true);
        {
            juce::Graphics g (painted);
            editor->paint (g);
        }
        juce::Image direct (juce::Image::ARGB, width, height, true);
        {
            juce::Graphics g (direct);
            g.fillAll (juce::Colour (0xff171b17));
            g.drawImage (editor->facadeImage,
                         juce::Rectangle<float> (0.0f, 0.0f, (float)width, editor->panelHeight),
                         juce::RectanglePlacement::stretchToFit, false);
        }
        const auto pad = editor->padButtons[(size_t)editor->selectedPad].getBounds().expanded (1);
        int differing = 0;
        for (int y = 0; y < (int)editor->panelHeight; y += 3)
            for (int x = 0; x < width; x += 3)
                if (!pad.contains (x, y))
                    differing += painted.getPixelAt (x, y) != direct.getPixelAt (x, y);
        EXPECT_EQ (differing, 0) << width << "x" << height;
    }
}
} // namespace
