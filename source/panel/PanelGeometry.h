#pragma once

#include <array>
#include <string_view>

// Where everything sits on the panel picture (resources/facade.png). The editor lays its live
// controls over the picture from these tables, and tools/facade draws the picture from the same
// tables, so a control and the key it covers can never drift apart.
//
// Every region is a fraction rectangle: left and width are fractions of the drawn picture's width
// W, top and height fractions of its drawn height P. The picture may be drawn squeezed vertically,
// so the two axes scale independently.
namespace panelGeometry
{
// The picture's own size in pixels, and its height per width rounded to single precision (the
// editor's scaling rule uses this very float).
inline constexpr int pictureWidth = 1754;
inline constexpr int pictureHeight = 897;
inline constexpr float heightPerWidth = 0.5114025f;

struct Fraction
{
    double left, top, width, height;
};

// A region of the picture and the text printed on or beside it (empty when it carries none).
struct Region
{
    Fraction box;
    std::string_view legend;
};

struct PixelRect
{
    int x, y, width, height;

    constexpr bool operator== (const PixelRect&) const = default;
};

// Maps a fraction rectangle to whole pixels for a picture drawn W wide and P high: each product is
// formed in Real precision and truncated toward zero. The pads, the REC/PLAY/STOP keys and the
// display window are placed with Real = double (P widened from its float); the front-panel
// controls (dials, fader, hot spots, keypad, transport hot spots) with Real = float. The two give
// different pixels only when a product lands within rounding of a whole number.
template <typename Real>
constexpr PixelRect toPixels (const Fraction& f, int width, float height)
{
    const auto w = static_cast<Real> (width);
    const auto p = static_cast<Real> (height);
    return { static_cast<int> (static_cast<Real> (f.left) * w),
             static_cast<int> (static_cast<Real> (f.top) * p),
             static_cast<int> (static_cast<Real> (f.width) * w),
             static_cast<int> (static_cast<Real> (f.height) * p) };
}

// The same rectangle in the picture's own pixels, unrounded (what the picture generator draws).
struct PictureRect
{
    double x, y, width, height;
};

constexpr PictureRect inPicture (const Fraction& f)
{
    return { f.left * pictureWidth, f.top * pictureHeight, f.width * pictureWidth, f.height * pictureHeight };
}

//==================================================================================================
// The eight rubber pads along the bottom, pad k at 0.1745 + 0.0545 k.
inline constexpr std::array<Region, 8> pads{ {
    { { 0.1745, 0.82, 0.0505, 0.093 }, "1" },
    { { 0.229, 0.82, 0.0505, 0.093 }, "2" },
    { { 0.2835, 0.82, 0.0505, 0.093 }, "3" },
    { { 0.338, 0.82, 0.0505, 0.093 }, "4" },
    { { 0.3925, 0.82, 0.0505, 0.093 }, "5" },
    { { 0.447, 0.82, 0.0505, 0.093 }, "6" },
    { { 0.5015, 0.82, 0.0505, 0.093 }, "7" },
    { { 0.556, 0.82, 0.0505, 0.093 }, "8" },
} };

// The keys the editor covers with its record, play and stop hot spots.
enum RecordPlayStopKey
{
    recordKey,
    playKey,
    stopKey
};

inline constexpr std::array<Region, 3> recordPlayStopKeys{ {
    { { 0.748, 0.823, 0.03, 0.065 }, "REC" },
    { { 0.828, 0.823, 0.029, 0.065 }, "PLAY" },
    { { 0.906, 0.823, 0.029, 0.065 }, "STOP" },
} };

// The glass of the display window at the top right; the editor's display label covers it exactly.
inline constexpr Region displayWindow{ { 0.729, 0.183, 0.101, 0.055 }, "" };

//==================================================================================================
// The knob wells under the four live dials.
enum Dial
{
    masterDial,
    panDial,
    pitchDial,
    levelDial
};

inline constexpr std::array<Region, 4> dials{ {
    { { 0.932, 0.133, 0.041, 0.081 }, "MASTER" },
    { { 0.030, 0.553, 0.041, 0.081 }, "PAN" },
    { { 0.030, 0.688, 0.041, 0.081 }, "PITCH" },
    { { 0.030, 0.824, 0.041, 0.081 }, "LEVEL" },
} };

// The data-entry fader's slot; the live fader covers exactly this region.
inline constexpr Region dataEntryFader{ { 0.884, 0.300, 0.061, 0.236 }, "DATA ENTRY" };

// A patch of plain panel surface beside the fader, in the picture's own pixels, that the fader's
// look stretches behind itself. The picture keeps it free of print, screws and edges.
inline constexpr PixelRect faderBackdrop{ 1660, 270, 55, 215 };

//==================================================================================================
// The six transport keys the editor covers with its transport hot spots, in hot-spot order.
enum TransportKey
{
    pauseKey,
    rewindKey,
    forwardKey,
    tapKey,
    tempoUpKey,
    tempoDownKey
};

inline constexpr std::array<Region, 6> transportKeys{ {
    { { 0.946, 0.823, 0.029, 0.065 }, "PAUSE" },
    { { 0.790, 0.823, 0.029, 0.065 }, "REWIND" },
    { { 0.865, 0.823, 0.029, 0.065 }, "FORWARD" },
    { { 0.636, 0.823, 0.038, 0.078 }, "TAP" },
    { { 0.641, 0.578, 0.027, 0.055 }, "UP" },
    { { 0.641, 0.666, 0.027, 0.055 }, "DOWN" },
} };

//==================================================================================================
// The 24 function keys: three groups of two rows of four. Index = 8 × group + 4 × row + column,
// group 0 on the left, row 0 on top, column 0 on the left.
inline constexpr int hotSpotGroups = 3;
inline constexpr int hotSpotRowsPerGroup = 2;
inline constexpr int hotSpotColumnsPerGroup = 4;
inline constexpr int numHotSpots = hotSpotGroups * hotSpotRowsPerGroup * hotSpotColumnsPerGroup;

inline constexpr double hotSpotWidth = 0.026;
inline constexpr double hotSpotHeight = 0.060;
inline constexpr std::array<double, hotSpotRowsPerGroup> hotSpotRowTops{ 0.208, 0.394 };
inline constexpr std::array<std::array<double, hotSpotColumnsPerGroup>, hotSpotGroups> hotSpotColumnLefts{ {
    { 0.105, 0.153, 0.198, 0.245 },
    { 0.314, 0.359, 0.405, 0.451 },
    { 0.514, 0.560, 0.605, 0.650 },
} };

inline constexpr std::array<std::string_view, hotSpotGroups> hotSpotGroupHeadings{ "SOUND EDIT", "SEQUENCER",
                                                                                   "SYSTEM" };

inline constexpr std::array<std::string_view, numHotSpots> hotSpotLegends{
    "SAMPLE", "EDIT 1",   "EDIT 2",   "OUTPUT", "ATTACK", "SUSTAIN", "RELEASE", "BEND",
    "SET UP", "RECORD 1", "RECORD 2", "TIMING", "SONG",   "EDIT 1",  "EDIT 2",  "PLAYBACK",
    "MIDI 1", "MIDI 2",   "INPUTS",   "DISK",   "KITS",   "CLOCKS",  "SAMPLE",  "COUNT/DAP",
};

constexpr int hotSpotGroup (int index)
{
    return index / (hotSpotRowsPerGroup * hotSpotColumnsPerGroup);
}

constexpr Region hotSpot (int index)
{
    const int row = (index / hotSpotColumnsPerGroup) % hotSpotRowsPerGroup;
    const int column = index % hotSpotColumnsPerGroup;
    return { { hotSpotColumnLefts[static_cast<size_t> (hotSpotGroup (index))][static_cast<size_t> (column)],
               hotSpotRowTops[static_cast<size_t> (row)], hotSpotWidth, hotSpotHeight },
             hotSpotLegends[static_cast<size_t> (index)] };
}

inline constexpr std::array<Region, numHotSpots> hotSpots = []
{
    std::array<Region, numHotSpots> all{};
    for (int i = 0; i < numHotSpots; ++i)
        all[static_cast<size_t> (i)] = hotSpot (i);
    return all;
}();

//==================================================================================================
// The numeric keypad beside the display, by key index: digits 0 to 9, DEC, INC, ENTER, previous
// parameter, next parameter.
enum KeypadKey
{
    decKey = 10,
    incKey,
    enterKey,
    previousKey,
    nextKey
};

inline constexpr int numKeypadKeys = 15;
inline constexpr double keypadKeyWidth = 0.026;
inline constexpr double keypadKeyHeight = 0.060;

inline constexpr std::array<Region, numKeypadKeys> keypadKeys{ {
    { { 0.773, 0.610, keypadKeyWidth, keypadKeyHeight }, "0" },
    { { 0.726, 0.341, keypadKeyWidth, keypadKeyHeight }, "1" },
    { { 0.773, 0.341, keypadKeyWidth, keypadKeyHeight }, "2" },
    { { 0.820, 0.341, keypadKeyWidth, keypadKeyHeight }, "3" },
    { { 0.726, 0.431, keypadKeyWidth, keypadKeyHeight }, "4" },
    { { 0.773, 0.431, keypadKeyWidth, keypadKeyHeight }, "5" },
    { { 0.820, 0.431, keypadKeyWidth, keypadKeyHeight }, "6" },
    { { 0.726, 0.521, keypadKeyWidth, keypadKeyHeight }, "7" },
    { { 0.773, 0.521, keypadKeyWidth, keypadKeyHeight }, "8" },
    { { 0.820, 0.521, keypadKeyWidth, keypadKeyHeight }, "9" },
    { { 0.726, 0.610, keypadKeyWidth, keypadKeyHeight }, "DEC" },
    { { 0.820, 0.610, keypadKeyWidth, keypadKeyHeight }, "INC" },
    { { 0.748, 0.704, keypadKeyWidth, keypadKeyHeight }, "ENTER" },
    { { 0.873, 0.610, keypadKeyWidth, keypadKeyHeight }, "PREV" },
    { { 0.914, 0.610, keypadKeyWidth, keypadKeyHeight }, "NEXT" },
} };

//==================================================================================================
// The SOUND page's sample view, beneath the picture in whole pixels: it takes the place of the first
// four sliders of the slider grid's first row (the sample's region and loop), from just under the
// status line to the second row's captions. Those four sliders stay, stacked as value bars with
// their captions in the grid's first column; the waveform spans the next three.
struct SampleView
{
    int top;            // from the picture's bottom edge
    int height;         // of the whole view, the waveform's time axis included
    int valueRowPitch;  // of the stacked value bars
    int captionWidth;   // of each value bar's caption, at the column's left
    int waveformColumn; // the grid column the waveform starts in
    int waveformColumns;
};

inline constexpr SampleView sampleView{ 139, 53, 13, 66, 1, 3 };

//==================================================================================================
// The SOUND page's boxes of a pad's choices, beneath the picture in whole pixels: each a caption,
// its text against the box, and the box to the right of it on the same row. The choke group's lies
// beneath the reset key, in its column at the panel's right edge; the output's beneath the MIDI
// channel box, which it matches in width, with its caption under the filter toggle.
struct ChoiceBox
{
    int top;        // from the picture's bottom edge
    bool fromRight; // the lefts count back from the panel's right edge rather than on from its left
    int captionLeft, captionWidth;
    int boxLeft, boxWidth;
};

inline constexpr int choiceBoxHeight = 24;

enum PadChoice
{
    chokeGroupChoice,
    outputChoice
};

inline constexpr std::array<ChoiceBox, 2> padChoices{ {
    { 275, true, 175, 83, 90, 80 },
    { 275, false, 238, 83, 325, 155 },
} };

} // namespace panelGeometry
