// The panel picture the window draws: embedded, shared, and stretched over the full width.
#include "EditorFixture.h"
#include "editor/FacadePicture.h"
#include "support/ProcessorAccess.h"

namespace
{
class PanelPicture : public editortest::EditorTest
{
};

TEST_F (PanelPicture, IsEmbeddedAndSharedThroughTheImageCache)
{
    ASSERT_TRUE (facade::isEmbedded());
    ASSERT_TRUE (parts().facadeImage.isValid());
    EXPECT_EQ (parts().facadeImage.getWidth(), 1754);
    EXPECT_EQ (parts().facadeImage.getHeight(), 897);

    TessaroProcessor second;
    TessaroEditor other (second, ProcessorTestAccess::history (second));
    EXPECT_EQ (partsOf (other).facadeImage, parts().facadeImage); // one decoded copy
    EXPECT_EQ (panelControls().faderLook.panelPicture, parts().facadeImage);
}

// The window keeps the picture scaled to its size, at the physical pixel size it is drawn to (on
// a display scaled by 2, twice the window's size); every repaint must still give the pixels of
// the picture stretched into (0, 0, W, panelHeight) over the background, as sharp as a direct draw.
TEST_F (PanelPicture, CachedPictureMatchesADirectStretchAtEverySizeAndScale)
{
    // Each size at scale 1 and then 2, so the scale alone changes too.
    for (auto [width, height] : { std::pair{ 1000, 800 }, std::pair{ 1550, 1200 }, std::pair{ 960, 760 } })
        for (const float scale : { 1.0f, 2.0f })
        {
            resize (width, height);
            const auto physical = [&] (int logical) { return (int)std::ceil ((float)logical * scale); };
            juce::Image painted (juce::Image::ARGB, physical (width), physical (height), true);
            // The first paint makes the cached picture, the second reuses it.
            for (int pass = 0; pass < 2; ++pass)
            {
                juce::Graphics g (painted);
                g.addTransform (juce::AffineTransform::scale (scale));
                editor->paint (g);
            }
            juce::Image direct (juce::Image::ARGB, physical (width), physical (height), true);
            {
                juce::Graphics g (direct);
                g.addTransform (juce::AffineTransform::scale (scale));
                g.fillAll (juce::Colour (0xff171b17));
                g.drawImage (parts().facadeImage,
                             juce::Rectangle<float> (0.0f, 0.0f, (float)width, parts().panelHeight),
                             juce::RectanglePlacement::stretchToFit, false);
            }
            const auto frame =
                (parts().padButtons[(size_t)parts().selectedPad].getBounds().expanded (1).toFloat() * scale)
                    .getSmallestIntegerContainer();
            int differing = 0;
            for (int y = 0; y < (int)(parts().panelHeight * scale); y += 3)
                for (int x = 0; x < painted.getWidth(); x += 3)
                    if (!frame.contains (x, y))
                    {
                        const auto a = painted.getPixelAt (x, y), b = direct.getPixelAt (x, y);
                        const int most = juce::jmax (std::abs (a.getRed() - b.getRed()),
                                                     std::abs (a.getGreen() - b.getGreen()),
                                                     std::abs (a.getBlue() - b.getBlue()));
                        differing += most > 1;
                    }
            EXPECT_EQ (differing, 0) << width << "x" << height << " at scale " << scale;
        }
}
} // namespace
