// The dial and fader looks, drawn on plain sliders.
#include "EditorFixture.h"

#include <cmath>

namespace
{
// Clock angles in radians clockwise from twelve: 1.25π is half past seven, and 2.75π (0.75π after
// a full turn) is half past four, a sweep of 1.5π.
constexpr float arcStart = 1.25f * juce::MathConstants<float>::pi;
constexpr float arcEnd = 2.75f * juce::MathConstants<float>::pi;

juce::Image paintSlider (juce::Slider& slider)
{
    // The last argument clears the image, so pixels the paint leaves alone stay fully transparent,
    // which the corner check at (0, 0) relies on.
    juce::Image image (juce::Image::ARGB, slider.getWidth(), slider.getHeight(), true);
    juce::Graphics g (image);
    // Paints the slider directly, with no window or parent.
    slider.paint (g);
    return image;
}

bool isIvory (juce::Colour c)
{
    // Thresholds for the near-white pointer colour: all channels high, blue slightly lower.
    return c.getRed() > 200 && c.getGreen() > 200 && c.getBlue() > 180;
}

class DialLookTest : public testing::Test
{
protected:
    void SetUp() override
    {
        dial.setLookAndFeel (&look);
        dial.setSliderStyle (juce::Slider::RotaryVerticalDrag);
        // The last argument (true) stops the drag at the arc's ends rather than wrapping round.
        dial.setRotaryParameters (arcStart, arcEnd, true);
        dial.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        dial.setRange (0.0, 1.0);
        // A 64 px square puts the centre at (32, 32) and the rim at radius 30, which `along`
        // assumes.
        dial.setBounds (0, 0, 64, 64);
    }
    void TearDown() override
    {
        // Detaches `look` from the slider before the members are destroyed.
        dial.setLookAndFeel (nullptr);
    }

    // The pixel 60 % of the way from the centre towards the clock angle (radians clockwise from 12).
    juce::Colour along (const juce::Image& image, float angle) const
    {
        // At angle 0 this samples (32, 32 − 18) = (32, 14), inside the body, where only the
        // pointer is ivory.
        const float r = 30.0f;
        return image.getPixelAt ((int)std::lround (32.0f + 0.6f * r * std::sin (angle)),
                                 (int)std::lround (32.0f - 0.6f * r * std::cos (angle)));
    }

    DialLook look;
    juce::Slider dial;
};

struct DialCase
{
    double value;
    float pointsAt; // clock angle
};

std::ostream& operator<< (std::ostream& out, const DialCase& c)
{
    return out << "value " << c.value;
}

class DialPointer : public DialLookTest, public testing::WithParamInterface<DialCase>
{
};

TEST_P (DialPointer, PointsAlongTheArc)
{
    dial.setValue (GetParam().value);
    const auto image = paintSlider (dial);
    const float angle = GetParam().pointsAt;
    EXPECT_TRUE (isIvory (along (image, angle)));
    // A quarter turn and a half turn away from the pointer must not be ivory, so the pointer
    // really points at `angle`.
    EXPECT_FALSE (isIvory (along (image, angle + juce::MathConstants<float>::halfPi)));
    EXPECT_FALSE (isIvory (along (image, angle + juce::MathConstants<float>::pi)));
}

// Half past seven, twelve and half past four.
INSTANTIATE_TEST_SUITE_P (Arc, DialPointer,
                          testing::Values (DialCase{ 0.0, arcStart },
                                           DialCase{ 0.5, 2.0f * juce::MathConstants<float>::pi },
                                           DialCase{ 1.0, arcEnd }));

TEST_F (DialLookTest, BodyIsDarkWithALightRimAndAShadowOutside)
{
    const auto image = paintSlider (dial);
    EXPECT_LT (image.getPixelAt (44, 20).getBrightness(), 0.35f); // body, away from the pointer
    EXPECT_GT (image.getPixelAt (32, 2).getBrightness(), 0.5f);   // rim at the top (r = 30 around 32)
    EXPECT_EQ (image.getPixelAt (32, 1).getAlpha(), 255);         // shadow disc two pixels wider
    EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0);
}

TEST_F (DialLookTest, TinyDialLeavesOnlyTheShadowDisc)
{
    // At 4×4 the dial body vanishes and only a dark, nearly opaque shadow disc remains.
    dial.setBounds (0, 0, 4, 4);
    const auto image = paintSlider (dial);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
        {
            const auto c = image.getPixelAt (x, y);
            EXPECT_LT (c.getBrightness(), 0.1f) << x << "," << y;
        }
    EXPECT_GT (image.getPixelAt (2, 2).getAlpha(), 200);
}

class FaderLookTest : public testing::Test
{
protected:
    void SetUp() override
    {
        fader.setLookAndFeel (&look);
        fader.setSliderStyle (juce::Slider::LinearVertical);
        fader.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        // Range 0 to 99 in steps of 0.1 on a 60×200 fader.
        fader.setRange (0.0, 99.0, 0.1);
        fader.setBounds (0, 0, 60, 200);
    }
    void TearDown() override
    {
        fader.setLookAndFeel (nullptr);
    }

    float top() const
    {
        // Top of the travel: 7 % of the 200 px height plus 3 px, 0.07 × 200 + 3 = 17.
        return 0.07f * 200.0f + 3.0f;
    }
    float tick (int i) const
    {
        // The bottom mirrors the top at 183, so the 13 gaps between ticks are (183 − 17) / 12 ≈
        // 13.8 px; tick 6 is at 100.
        const float bottom = 200.0f - 0.07f * 200.0f - 3.0f;
        return top() + (bottom - top()) * (float)i / 12.0f;
    }

    // The cap's centre mark is the only near-white on the fader: the middle of its rows.
    float capCentre (const juce::Image& image) const
    {
        float sum = 0.0f;
        int rows = 0;
        for (int y = 0; y < image.getHeight(); ++y)
        {
            // Samples column 22; each matching row counts at its pixel centre (y + 0.5), and −1
            // means no mark was found.
            const auto c = image.getPixelAt (22, y);
            if (c.getRed() > 200 && c.getGreen() > 200 && c.getBlue() > 180)
            {
                sum += (float)y + 0.5f;
                ++rows;
            }
        }
        return rows > 0 ? sum / (float)rows : -1.0f;
    }

    FaderLook look;
    juce::Slider fader;
};

struct FaderCase
{
    double value;
    int tickIndex;
};

std::ostream& operator<< (std::ostream& out, const FaderCase& c)
{
    return out << "value " << c.value;
}

class FaderCap : public FaderLookTest, public testing::WithParamInterface<FaderCase>
{
};

TEST_P (FaderCap, CentreMarkSitsOnTheTickOfItsPosition)
{
    fader.setValue (GetParam().value);
    const auto image = paintSlider (fader);
    EXPECT_NEAR (capCentre (image), tick (GetParam().tickIndex), 0.75f);
}

// The cap rises with the value: 0 sits on the bottom tick (12), 49.5 on the middle, 99 on the top
// tick (0).
INSTANTIATE_TEST_SUITE_P (Travel, FaderCap,
                          testing::Values (FaderCase{ 0.0, 12 }, FaderCase{ 49.5, 6 }, FaderCase{ 99.0, 0 }));

TEST_F (FaderLookTest, SkewedFaderPutsTheMidPointOnTheMiddleTick)
{
    fader.setRange (0.0, 2000.0, 1.0);
    // With the skew, 100 sits at half the travel, although on a linear scale it would be 1/20 of
    // the way up.
    fader.setSkewFactorFromMidPoint (100.0);
    fader.setValue (100.0);
    const auto image = paintSlider (fader);
    EXPECT_NEAR (capCentre (image), tick (6), 0.75f);
}

TEST_F (FaderLookTest, DrawsOnThePanelColourWithoutAPicture)
{
    const auto image = paintSlider (fader);
    EXPECT_EQ (image.getPixelAt (1, 1), juce::Colour (0xff171918));
    EXPECT_EQ (image.getPixelAt (2, 100), juce::Colour (0xff171918));
    // Row tick(3) is 17 + 3 × 13.8 ≈ 58.
    EXPECT_EQ (image.getPixelAt (30, (int)tick (3)), juce::Colour (0xff080909)); // slot over a tick
    EXPECT_EQ (image.getPixelAt (15, (int)tick (3)), juce::Colour (0xffdf282b)); // long tick, left half
}

TEST_F (FaderLookTest, DrawsThePicturePatchBehindItself)
{
    juce::Image picture (juce::Image::RGB, 1754, 897, true);
    // Only this patch is coloured; both corners of the fader come out in its colour, so the fader
    // draws this region behind itself.
    picture.clear ({ 1660, 270, 55, 215 }, juce::Colour (0xff3050a0));
    look.panelPicture = picture;
    const auto image = paintSlider (fader);
    EXPECT_EQ (image.getPixelAt (1, 1), juce::Colour (0xff3050a0));
    EXPECT_EQ (image.getPixelAt (58, 198), juce::Colour (0xff3050a0));
}

TEST_F (FaderLookTest, IgnoresTheStyleAndTextBoxItIsGiven)
{
    const auto vertical = paintSlider (fader);
    fader.setSliderStyle (juce::Slider::LinearHorizontal);
    fader.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 60, 20);
    fader.setColour (juce::Slider::thumbColourId, juce::Colours::green);
    // Style, text box and thumb colour changed, yet every third pixel in both directions matches
    // the first paint.
    const auto horizontal = paintSlider (fader);
    for (int y = 0; y < 200; y += 3)
        for (int x = 0; x < 60; x += 3)
            ASSERT_EQ (vertical.getPixelAt (x, y), horizontal.getPixelAt (x, y)) << x << "," << y;
}
} // namespace
