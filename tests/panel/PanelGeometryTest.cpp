// The panel picture's geometry tables, their mapping to pixels, and the embedded picture itself.
#include "panel/PanelGeometry.h"

#include <BinaryData.h>
#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace panelGeometry
{
// Lets gtest print a PixelRect as (x, y, width, height) when an EXPECT_EQ on pixel rectangles
// fails.
void PrintTo (const PixelRect& r, std::ostream* out)
{
    *out << "(" << r.x << ", " << r.y << ", " << r.width << ", " << r.height << ")";
}
} // namespace panelGeometry

namespace
{
namespace pg = panelGeometry;

//==================================================================================================
// Table rows against the published figures.

struct TableRow
{
    // Used as the test's name through the generator at the end of the instantiation.
    std::string name;
    // The region read from the geometry table, in fractions of the picture's width and height.
    pg::Fraction actual;
    pg::Fraction expected;
};

// Prints only the row name, so a failure names the region rather than dumping the fractions.
void PrintTo (const TableRow& row, std::ostream* out)
{
    *out << row.name;
}

class FractionTable : public testing::TestWithParam<TableRow>
{
};

// All four fields are compared with EXPECT_DOUBLE_EQ. A slip in any one of the fractions, not just
// the overall size, fails the row.
TEST_P (FractionTable, RowMatchesFigures)
{
    const auto& [name, actual, expected] = GetParam();
    EXPECT_DOUBLE_EQ (actual.left, expected.left);
    EXPECT_DOUBLE_EQ (actual.top, expected.top);
    EXPECT_DOUBLE_EQ (actual.width, expected.width);
    EXPECT_DOUBLE_EQ (actual.height, expected.height);
}

// Left and width are fractions of the picture's width, top and height fractions of its height. The
// pad rows fit a 0.0545 step: 0.1745 + 3 × 0.0545 = 0.338.
INSTANTIATE_TEST_SUITE_P (
    PanelGeometry, FractionTable,
    testing::Values (
        TableRow{ "pad0", pg::pads[0].box, { 0.1745, 0.82, 0.0505, 0.093 } },
        TableRow{ "pad3", pg::pads[3].box, { 0.338, 0.82, 0.0505, 0.093 } },
        TableRow{ "pad7", pg::pads[7].box, { 0.556, 0.82, 0.0505, 0.093 } },
        TableRow{ "recordKey", pg::recordPlayStopKeys[pg::recordKey].box, { 0.748, 0.823, 0.03, 0.065 } },
        TableRow{ "playKey", pg::recordPlayStopKeys[pg::playKey].box, { 0.828, 0.823, 0.029, 0.065 } },
        TableRow{ "stopKey", pg::recordPlayStopKeys[pg::stopKey].box, { 0.906, 0.823, 0.029, 0.065 } },
        TableRow{ "displayWindow", pg::displayWindow.box, { 0.729, 0.183, 0.101, 0.055 } },
        TableRow{ "masterDial", pg::dials[pg::masterDial].box, { 0.932, 0.133, 0.041, 0.081 } },
        TableRow{ "panDial", pg::dials[pg::panDial].box, { 0.030, 0.553, 0.041, 0.081 } },
        TableRow{ "pitchDial", pg::dials[pg::pitchDial].box, { 0.030, 0.688, 0.041, 0.081 } },
        TableRow{ "levelDial", pg::dials[pg::levelDial].box, { 0.030, 0.824, 0.041, 0.081 } },
        TableRow{ "dataEntryFader", pg::dataEntryFader.box, { 0.884, 0.300, 0.061, 0.236 } },
        TableRow{ "pauseKey", pg::transportKeys[pg::pauseKey].box, { 0.946, 0.823, 0.029, 0.065 } },
        TableRow{ "rewindKey", pg::transportKeys[pg::rewindKey].box, { 0.790, 0.823, 0.029, 0.065 } },
        TableRow{ "forwardKey", pg::transportKeys[pg::forwardKey].box, { 0.865, 0.823, 0.029, 0.065 } },
        TableRow{ "tapKey", pg::transportKeys[pg::tapKey].box, { 0.636, 0.823, 0.038, 0.078 } },
        TableRow{ "tempoUpKey", pg::transportKeys[pg::tempoUpKey].box, { 0.641, 0.578, 0.027, 0.055 } },
        TableRow{ "tempoDownKey", pg::transportKeys[pg::tempoDownKey].box, { 0.641, 0.666, 0.027, 0.055 } },
        TableRow{ "hotSpot0", pg::hotSpots[0].box, { 0.105, 0.208, 0.026, 0.060 } },
        TableRow{ "hotSpot7", pg::hotSpots[7].box, { 0.245, 0.394, 0.026, 0.060 } },
        TableRow{ "hotSpot9", pg::hotSpots[9].box, { 0.359, 0.208, 0.026, 0.060 } },
        TableRow{ "hotSpot14", pg::hotSpots[14].box, { 0.405, 0.394, 0.026, 0.060 } },
        TableRow{ "hotSpot18", pg::hotSpots[18].box, { 0.605, 0.208, 0.026, 0.060 } },
        TableRow{ "hotSpot23", pg::hotSpots[23].box, { 0.650, 0.394, 0.026, 0.060 } },
        TableRow{ "keypad0", pg::keypadKeys[0].box, { 0.773, 0.610, 0.026, 0.060 } },
        TableRow{ "keypad1", pg::keypadKeys[1].box, { 0.726, 0.341, 0.026, 0.060 } },
        TableRow{ "keypad6", pg::keypadKeys[6].box, { 0.820, 0.431, 0.026, 0.060 } },
        TableRow{ "keypad9", pg::keypadKeys[9].box, { 0.820, 0.521, 0.026, 0.060 } },
        TableRow{ "keypadDec", pg::keypadKeys[pg::decKey].box, { 0.726, 0.610, 0.026, 0.060 } },
        TableRow{ "keypadInc", pg::keypadKeys[pg::incKey].box, { 0.820, 0.610, 0.026, 0.060 } },
        TableRow{ "keypadEnter", pg::keypadKeys[pg::enterKey].box, { 0.748, 0.704, 0.026, 0.060 } },
        TableRow{ "keypadPrevious", pg::keypadKeys[pg::previousKey].box, { 0.873, 0.610, 0.026, 0.060 } },
        TableRow{ "keypadNext", pg::keypadKeys[pg::nextKey].box, { 0.914, 0.610, 0.026, 0.060 } }),
    [] (const auto& test) { return test.param.name; });

// The tolerance is 1e-12, so every pad left must sit on 0.1745 + 0.0545 × k. For pad 7 that is
// 0.1745 + 0.3815 = 0.556.
TEST (PanelGeometry, PadsStepEvenlyAlongTheRow)
{
    for (size_t k = 0; k < pg::pads.size(); ++k)
        EXPECT_NEAR (pg::pads[k].box.left, 0.1745 + 0.0545 * static_cast<double> (k), 1e-12) << "pad " << k;
}

// The group boundaries follow from the shown cases: hot spot 7 is still in group 0, hot spot 8
// opens group 1 and hot spot 23 falls in group 2.
TEST (PanelGeometry, HotSpotLegendsAndHeadingsFollowTheIndexOrder)
{
    EXPECT_EQ (pg::hotSpots[0].legend, "SAMPLE");
    EXPECT_EQ (pg::hotSpots[3].legend, "OUTPUT");
    EXPECT_EQ (pg::hotSpots[9].legend, "RECORD 1");
    EXPECT_EQ (pg::hotSpots[14].legend, "EDIT 2");
    EXPECT_EQ (pg::hotSpots[18].legend, "INPUTS");
    EXPECT_EQ (pg::hotSpots[23].legend, "COUNT/DAP");
    EXPECT_EQ (pg::hotSpotGroupHeadings[0], "SOUND EDIT");
    EXPECT_EQ (pg::hotSpotGroupHeadings[1], "SEQUENCER");
    EXPECT_EQ (pg::hotSpotGroupHeadings[2], "SYSTEM");
    EXPECT_EQ (pg::hotSpotGroup (7), 0);
    EXPECT_EQ (pg::hotSpotGroup (8), 1);
    EXPECT_EQ (pg::hotSpotGroup (23), 2);
}

// The ratio must be the double quotient narrowed to float, since it is compared exactly; 897 /
// 1754 is about 0.5114.
TEST (PanelGeometry, PictureSizeAndScalingRatio)
{
    EXPECT_EQ (pg::pictureWidth, 1754);
    EXPECT_EQ (pg::pictureHeight, 897);
    EXPECT_EQ (pg::heightPerWidth, static_cast<float> (897.0 / 1754.0));
}

// Every control sits on its own part of the picture: no two regions overlap and all lie inside it.
TEST (PanelGeometry, RegionsLieInsideThePictureWithoutOverlapping)
{
    // Collects every control's box with a name such as "pad3", so the checks below can treat all
    // the tables alike.
    std::vector<std::pair<std::string, pg::Fraction>> all;
    // Generic lambda, so it takes each kind of table; it only needs size() and a .box on every
    // element.
    const auto add = [&all] (const std::string& group, const auto& table)
    {
        for (size_t i = 0; i < table.size(); ++i)
            all.emplace_back (group + std::to_string (i), table[i].box);
    };
    add ("pad", pg::pads);
    add ("recordPlayStop", pg::recordPlayStopKeys);
    add ("dial", pg::dials);
    add ("transport", pg::transportKeys);
    add ("hotSpot", pg::hotSpots);
    add ("keypad", pg::keypadKeys);
    all.emplace_back ("display", pg::displayWindow.box);
    all.emplace_back ("fader", pg::dataEntryFader.box);

    // Each edge must lie strictly inside 0 to 1, so no region may touch the border of the picture.
    for (const auto& [name, f] : all)
    {
        EXPECT_GT (f.left, 0.0) << name;
        EXPECT_GT (f.top, 0.0) << name;
        EXPECT_LT (f.left + f.width, 1.0) << name;
        EXPECT_LT (f.top + f.height, 1.0) << name;
    }
    // Each pair is compared once. Two boxes are apart when one lies wholly to one side of the
    // other on either axis. Edges that only touch count as apart, because the comparisons use <=.
    for (size_t a = 0; a < all.size(); ++a)
        for (size_t b = a + 1; b < all.size(); ++b)
        {
            const auto& p = all[a].second;
            const auto& q = all[b].second;
            const bool apart = p.left + p.width <= q.left || q.left + q.width <= p.left ||
                               p.top + p.height <= q.top || q.top + q.height <= p.top;
            EXPECT_TRUE (apart) << all[a].first << " overlaps " << all[b].first;
        }
}

//==================================================================================================
// Fractions to pixels.

enum class Precision
{
    // Picks which precision toPixels is instantiated with, because truncation can land on a
    // different integer in float than in double.
    single,
    dbl
};

struct PixelCase
{
    std::string name;
    pg::Fraction region;
    Precision precision;
    // The width is an integer, but panelHeight is a float, since it may come from width ×
    // heightPerWidth as with tallest.
    int width;
    float panelHeight;
    pg::PixelRect expected;
};

void PrintTo (const PixelCase& c, std::ostream* out)
{
    *out << c.name;
}

class PixelRects : public testing::TestWithParam<PixelCase>
{
};

// Horizontal fields scale by width and vertical ones by panelHeight, then truncate. For pad 0 at
// 1000 × 450: 174.5 → 174, 0.82 × 450 = 369, 50.5 → 50, 0.093 × 450 = 41.85 → 41.
TEST_P (PixelRects, TruncateProductsInTheirPrecision)
{
    const auto& c = GetParam();
    const auto actual = c.precision == Precision::single
                            ? pg::toPixels<float> (c.region, c.width, c.panelHeight)
                            : pg::toPixels<double> (c.region, c.width, c.panelHeight);
    EXPECT_EQ (actual, c.expected);
}

// At 1550 wide the picture is drawn 1550 × 0.5114025 = 792.6738 high.
constexpr float tallest = 1550.0f * pg::heightPerWidth;

// Heights can lose up to one pixel to truncation. For play at 1000 × 450: 0.823 × 450 = 370.35 →
// 370 and 0.065 × 450 = 29.25 → 29. For pad 3 at 960 × 410: 0.338 × 960 = 324.48 → 324.
INSTANTIATE_TEST_SUITE_P (
    PanelGeometry, PixelRects,
    testing::Values (
        PixelCase{ "pad0At1000", pg::pads[0].box, Precision::dbl, 1000, 450.0f, { 174, 369, 50, 41 } },
        // 1000 × 0.556 is 556 in either precision.
        PixelCase{ "pad7At1000", pg::pads[7].box, Precision::dbl, 1000, 450.0f, { 556, 369, 50, 41 } },
        PixelCase{ "playAt1000",
                   pg::recordPlayStopKeys[pg::playKey].box,
                   Precision::dbl,
                   1000,
                   450.0f,
                   { 828, 370, 29, 29 } },
        PixelCase{
            "displayAt1000", pg::displayWindow.box, Precision::dbl, 1000, 450.0f, { 729, 82, 101, 24 } },
        PixelCase{ "pad3At960", pg::pads[3].box, Precision::dbl, 960, 410.0f, { 324, 336, 48, 38 } },
        PixelCase{ "pad0At1550", pg::pads[0].box, Precision::dbl, 1550, tallest, { 270, 649, 78, 73 } },
        PixelCase{ "stopAt1550",
                   pg::recordPlayStopKeys[pg::stopKey].box,
                   Precision::dbl,
                   1550,
                   tallest,
                   { 1404, 652, 44, 51 } },
        PixelCase{
            "displayAt1550", pg::displayWindow.box, Precision::dbl, 1550, tallest, { 1129, 145, 156, 43 } },
        PixelCase{ "masterAt1000",
                   pg::dials[pg::masterDial].box,
                   Precision::single,
                   1000,
                   450.0f,
                   { 932, 59, 41, 36 } },
        PixelCase{
            "faderAt1000", pg::dataEntryFader.box, Precision::single, 1000, 450.0f, { 884, 135, 61, 106 } },
        PixelCase{
            "hotSpot0At1000", pg::hotSpots[0].box, Precision::single, 1000, 450.0f, { 105, 93, 26, 27 } },
        PixelCase{
            "keypad0At1000", pg::keypadKeys[0].box, Precision::single, 1000, 450.0f, { 773, 274, 26, 27 } },
        PixelCase{ "tempoDownAt1000",
                   pg::transportKeys[pg::tempoDownKey].box,
                   Precision::single,
                   1000,
                   450.0f,
                   { 641, 299, 27, 24 } },
        PixelCase{ "nextAt960",
                   pg::keypadKeys[pg::nextKey].box,
                   Precision::single,
                   960,
                   410.0f,
                   { 877, 250, 24, 24 } },
        PixelCase{ "masterAt1550",
                   pg::dials[pg::masterDial].box,
                   Precision::single,
                   1550,
                   tallest,
                   { 1444, 105, 63, 64 } },
        PixelCase{ "enterAt1550",
                   pg::keypadKeys[pg::enterKey].box,
                   Precision::single,
                   1550,
                   tallest,
                   { 1159, 558, 40, 47 } },
        PixelCase{ "tapAt1550",
                   pg::transportKeys[pg::tapKey].box,
                   Precision::single,
                   1550,
                   tallest,
                   { 985, 652, 58, 61 } },
        // 1300 × 0.65 is 844.99994 in single precision but 845 in double: the precision decides.
        PixelCase{ "hotSpot23At1300Single",
                   pg::hotSpots[23].box,
                   Precision::single,
                   1300,
                   600.0f,
                   { 844, 236, 33, 36 } },
        PixelCase{ "hotSpot23At1300Double",
                   pg::hotSpots[23].box,
                   Precision::dbl,
                   1300,
                   600.0f,
                   { 845, 236, 33, 36 } }),
    [] (const auto& test) { return test.param.name; });

//==================================================================================================
// The embedded picture.

class EmbeddedPicture : public testing::Test
{
protected:
    // Decodes the embedded PNG once for the whole suite. If decoding fails, the image is invalid,
    // which each test checks before reading pixels.
    static void SetUpTestSuite()
    {
        picture = juce::ImageFileFormat::loadFrom (BinaryData::facade_png,
                                                   static_cast<size_t> (BinaryData::facade_pngSize));
    }

    // Releases the shared picture when the suite ends, not when the program exits.
    static void TearDownTestSuite()
    {
        picture = {};
    }

    // Mean brightness (0..255) of the part of a region inset by `inset` of its size on every side.
    static float meanBrightness (const pg::Region& region, double inset)
    {
        // Turns the fractional box into pixel coordinates within the picture.
        const auto r = pg::inPicture (region.box);
        // Trims the box by inset on each side. A box at x = 100 that is 40 wide, with inset 0.1,
        // is sampled from 104 up to but not including 136.
        const int x0 = static_cast<int> (r.x + r.width * inset),
                  x1 = static_cast<int> (r.x + r.width * (1 - inset));
        const int y0 = static_cast<int> (r.y + r.height * inset),
                  y1 = static_cast<int> (r.y + r.height * (1 - inset));
        double sum = 0.0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                sum += picture.getPixelAt (x, y).getPerceivedBrightness();
        // getPerceivedBrightness gives 0 to 1, so the mean is scaled to the 0 to 255 range the
        // tests compare against.
        return static_cast<float> (255.0 * sum / ((x1 - x0) * (y1 - y0)));
    }

    // Shared by all tests in the suite; set in SetUpTestSuite and cleared in TearDownTestSuite.
    static juce::Image picture;
};

juce::Image EmbeddedPicture::picture;

// The picture must match the size the geometry tables assume and carry no alpha channel, so every
// pixel is opaque.
TEST_F (EmbeddedPicture, IsAnOpaquePictureOfTheTablesSize)
{
    ASSERT_TRUE (picture.isValid());
    EXPECT_EQ (picture.getWidth(), pg::pictureWidth);
    EXPECT_EQ (picture.getHeight(), pg::pictureHeight);
    EXPECT_FALSE (picture.hasAlphaChannel());
}

// The light function-key caps sit exactly where the hot spots will cover them.
TEST_F (EmbeddedPicture, FunctionKeyCapsFillTheHotSpots)
{
    // Stops here on a failed load, so the pixel loops only ever read a decoded picture.
    ASSERT_TRUE (picture.isValid());
    for (int i = 0; i < pg::numHotSpots; ++i)
    {
        // Inset 0.1 samples the middle 80% of each key in both directions, away from any cap edge,
        // and needs a mean above 140.
        EXPECT_GT (meanBrightness (pg::hotSpots[static_cast<size_t> (i)], 0.1), 140.0f) << "hot spot " << i;
        // A key-width to the right of column 3 there is only panel.
        if (i % pg::hotSpotColumnsPerGroup == pg::hotSpotColumnsPerGroup - 1)
        {
            auto beside = pg::hotSpots[static_cast<size_t> (i)];
            // Shifting by 1.5 widths starts the probe half a key-width past the key's right edge,
            // in the gap the comment above describes.
            beside.box.left += beside.box.width * 1.5;
            EXPECT_LT (meanBrightness (beside, 0.1), 80.0f) << "beside hot spot " << i;
        }
    }
}

TEST_F (EmbeddedPicture, PadsAreDarkRubber)
{
    ASSERT_TRUE (picture.isValid());
    for (size_t k = 0; k < pg::pads.size(); ++k)
    {
        // The larger 0.15 inset keeps the sample inside the pad's rubber. Its mean must fall
        // between 35 and 90.
        const float b = meanBrightness (pg::pads[k], 0.15);
        EXPECT_GT (b, 35.0f) << "pad " << k;
        EXPECT_LT (b, 90.0f) << "pad " << k;
    }
}

TEST_F (EmbeddedPicture, DisplayGlassHasTheDisplayColour)
{
    ASSERT_TRUE (picture.isValid());
    // Opaque colour in ARGB form. The display glass must come within 25 brightness levels of it.
    const juce::Colour lcd (0xffb8b083);
    EXPECT_NEAR (meanBrightness (pg::displayWindow, 0.02), lcd.getPerceivedBrightness() * 255.0f, 25.0f);
}

// The fader stretches this patch behind itself, so it must be plain surface: no print, no edges.
TEST_F (EmbeddedPicture, FaderBackdropIsPlainSurface)
{
    ASSERT_TRUE (picture.isValid());
    // faderBackdrop is already in picture pixels, so it is read directly, not through inPicture.
    const auto& r = pg::faderBackdrop;
    // lo starts at the top of the range and hi at the bottom, so the first pixel sets both.
    float lo = 1.0f, hi = 0.0f;
    for (int y = r.y; y < r.y + r.height; ++y)
        for (int x = r.x; x < r.x + r.width; ++x)
        {
            const float b = picture.getPixelAt (x, y).getPerceivedBrightness();
            lo = std::min (lo, b);
            hi = std::max (hi, b);
        }
    // A spread under 30 levels allows no print or edges, and a maximum under 90 keeps the patch
    // dark.
    EXPECT_LT ((hi - lo) * 255.0f, 30.0f);
    EXPECT_LT (hi * 255.0f, 90.0f);
}
} // namespace
