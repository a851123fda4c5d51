/*
 * Paints the instrument's front-panel picture into one software image, placing each part where
 * panelGeometry puts it. paintFacade runs a fixed sequence of painters on a single Graphics
 * context, and each later layer covers the earlier ones: surface, trim and cheeks first, then the
 * printed brand, then the controls. Positions come from panelGeometry regions, which area converts
 * to float rectangles. The Hardware helpers draw the individual parts, and the texture passes
 * receive the image itself alongside the context. The file-local colours are shared by every
 * painter.
 */
#include "Facade.h"

#include "Hardware.h"
#include "Print.h"
#include "Texture.h"
#include "panel/PanelGeometry.h"

namespace facade
{
namespace
{
namespace pg = panelGeometry;

constexpr float pictureW = static_cast<float> (pg::pictureWidth);
constexpr float pictureH = static_cast<float> (pg::pictureHeight);

// The walnut end cheeks and the brushed trim along the top frame the painted panel.
constexpr float cheekWidth = 32.0f;
// chassisLeft and chassisRight are the inner edges of the left and right cheeks. The surface
// fills, the trim and the screws all measure from them.
constexpr float chassisLeft = cheekWidth, chassisRight = pictureW - cheekWidth;
// The bottom of the brushed trim strip. The surface sheen starts here, and the trim's shadow falls
// in the 10 px below it.
constexpr float trimBottom = 92.0f;

const juce::Colour panelColour (0xff2a2d29);
const juce::Colour ink (0xffe8e1cb);
const juce::Colour dimInk (0xffa9a491);
const juce::Colour accent (0xffd8432f);
const juce::Colour lightCap (0xffcdc8b9);
const juce::Colour darkCap (0xff3b3e39);
const juce::Colour recordCap (0xffbd3426);

// Converts a panel fraction to picture pixels via inPicture and widens each integer field to
// float, so the painters can work in sub-pixel coordinates.
juce::Rectangle<float> area (const pg::Fraction& f)
{
    const auto r = pg::inPicture (f);
    return { static_cast<float> (r.x), static_cast<float> (r.y), static_cast<float> (r.width),
             static_cast<float> (r.height) };
}

juce::Rectangle<float> area (const pg::Region& region)
{
    return area (region.box);
}

// Copies exactly size characters, so the view needs no terminating null.
juce::String text (std::string_view s)
{
    return juce::String (s.data(), s.size());
}

// A printed frame around a group of controls, its heading set into the top rule.
void sectionFrame (juce::Graphics& g, juce::Rectangle<float> r, const juce::String& heading)
{
    const auto f = font (Face::legend, 19.0f, 0.14f);
    // The frame is one open path. It starts at the left side of a gap centred on the top rule,
    // runs round the rectangle with 6 px quadratic corners, and ends at the gap's right side. The
    // gap reaches half the heading width plus 12 px each way, so a 100 px heading leaves a 124 px
    // opening with 12 px clear on both sides. The heading is then printed centred on the rule
    // itself.
    const float gap = textWidth (heading, f) * 0.5f + 12.0f;
    juce::Path frame;
    frame.startNewSubPath (r.getCentreX() - gap, r.getY());
    frame.lineTo (r.getX() + 6.0f, r.getY());
    frame.quadraticTo (r.getX(), r.getY(), r.getX(), r.getY() + 6.0f);
    frame.lineTo (r.getX(), r.getBottom() - 6.0f);
    frame.quadraticTo (r.getX(), r.getBottom(), r.getX() + 6.0f, r.getBottom());
    frame.lineTo (r.getRight() - 6.0f, r.getBottom());
    frame.quadraticTo (r.getRight(), r.getBottom(), r.getRight(), r.getBottom() - 6.0f);
    frame.lineTo (r.getRight(), r.getY() + 6.0f);
    frame.quadraticTo (r.getRight(), r.getY(), r.getRight() - 6.0f, r.getY());
    frame.lineTo (r.getCentreX() + gap, r.getY());
    g.setColour (dimInk.withAlpha (0.8f));
    g.strokePath (frame, juce::PathStrokeType (1.6f));
    printCentred (g, heading, f, ink, r.getCentreX(), r.getY());
}

// A heading with a rule running to its right, for groups without a frame.
void ruledHeading (juce::Graphics& g, const juce::String& heading, float x, float right, float y)
{
    const auto f = font (Face::legend, 17.0f, 0.14f);
    printLeft (g, heading, f, ink, x, y);
    g.setColour (dimInk.withAlpha (0.8f));
    // The rule begins 10 px past the heading's end and stops at right. It is 1.6 px thick and
    // centred on y.
    g.fillRect (x + textWidth (heading, f) + 10.0f, y - 0.8f, right - x - textWidth (heading, f) - 10.0f,
                1.6f);
}

void paintSurface (juce::Image& image, juce::Graphics& g)
{
    // The panel colour covers the whole picture, cheeks included. powderCoat is handed only the
    // chassis span between the cheeks.
    g.fillAll (panelColour);
    const juce::Rectangle<float> chassis (chassisLeft, 0.0f, chassisRight - chassisLeft, pictureH);
    powderCoat (image, chassis.toNearestInt(), 5.0f, 2.5f, 11);

    // Light from above: a soft sheen high on the panel, falling off toward the player.
    g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (0.07f), 0.0f, trimBottom,
                                             juce::Colours::transparentWhite, 0.0f, 520.0f, false));
    // The sheen fades from 7% white at the trim's bottom edge to nothing at y 520. The next
    // gradient starts darkening from that same y, so the two meet without overlapping.
    g.fillRect (chassis);
    g.setGradientFill (juce::ColourGradient (juce::Colours::transparentBlack, 0.0f, 520.0f,
                                             juce::Colours::black.withAlpha (0.2f), 0.0f, pictureH, false));
    g.fillRect (chassis);

    // A broad pool of light on the left half, as from a lamp above the desk.
    g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (0.05f), 520.0f, 260.0f,
                                             juce::Colours::transparentWhite, 1450.0f, 260.0f, true));
    // The radial pool is strongest at (520, 260) and fades to nothing 930 px away.
    g.fillRect (chassis);

    // The front edge rolls away at the bottom.
    g.setGradientFill (juce::ColourGradient (juce::Colours::transparentBlack, 0.0f, pictureH - 22.0f,
                                             juce::Colours::black.withAlpha (0.45f), 0.0f, pictureH, false));
    // Only the last 22 px get the roll-off, with a 1 px highlight just above it marking the edge.
    g.fillRect (chassis.withTop (pictureH - 22.0f));
    g.setColour (juce::Colours::white.withAlpha (0.10f));
    g.fillRect (chassis.getX(), pictureH - 23.0f, chassis.getWidth(), 1.0f);
}

void paintTrim (juce::Image& image, juce::Graphics& g)
{
    // The trim is painted after the surface, so its fill and the shadow below trimBottom land on
    // top of the panel's sheen.
    const juce::Rectangle<float> trim (chassisLeft, 0.0f, chassisRight - chassisLeft, trimBottom);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xffc9ccc6), 0.0f, 0.0f, juce::Colour (0xff9fa39c),
                                             0.0f, trimBottom, false));
    g.fillRect (trim);
    brushStreaks (image, trim.toNearestInt(), 9.0f, 23);

    // Chamfer along the bottom edge, and the trim's shadow on the panel below it.
    g.setColour (juce::Colours::white.withAlpha (0.55f));
    // The first fill is a 1.5 px highlight on the top edge. It is followed by the 5 px bottom
    // chamfer, which fades from light to a darker metal tone.
    g.fillRect (trim.getX(), 0.0f, trim.getWidth(), 1.5f);
    g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (0.45f), 0.0f, trimBottom - 5.0f,
                                             juce::Colour (0xff6d706a), 0.0f, trimBottom, false));
    g.fillRect (trim.getX(), trimBottom - 5.0f, trim.getWidth(), 5.0f);
    g.setGradientFill (juce::ColourGradient (juce::Colours::black.withAlpha (0.55f), 0.0f, trimBottom,
                                             juce::Colours::transparentBlack, 0.0f, trimBottom + 10.0f,
                                             false));
    // This 10 px shadow lies on the panel just under the trim.
    g.fillRect (trim.getX(), trimBottom, trim.getWidth(), 10.0f);

    const juce::Colour engraving (0xff2b2d29);
    // Vertical centre line shared by the mark, both legends and the screws: 92 × 0.47 ≈ 43.2.
    const float cy = trimBottom * 0.47f;
    // The mark: four tesserae, one of them red.
    const float tile = 13.0f, pitch = 16.0f, markX = 66.0f;
    for (int i = 0; i < 4; ++i)
    {
        // i % 2 picks the column and i / 2 the row, giving a 2 × 2 grid with 3 px gutters. The
        // rows start at cy − 14.5 and cy + 1.5, so the 29 px block is centred on cy. Tile 1 is the
        // top-right one, drawn in accent.
        const juce::Rectangle<float> t (markX + (i % 2) * pitch, cy - pitch + (i / 2) * pitch + 1.5f, tile,
                                        tile);
        g.setColour (i == 1 ? accent : engraving);
        g.fillRoundedRectangle (t, 1.5f);
    }
    const auto small = font (Face::legend, 16.0f, 0.3f);
    // The legend starts 18 px after the block's right edge: 66 + 32 + 18 = 116.
    printLeft (g, "DIGITAL SAMPLING DRUM MACHINE", small, engraving, markX + 2.0f * pitch + 18.0f, cy);
    const juce::String model ("PROTOTYPE 0.2");
    // The model text is right-aligned so that it ends 66 px inside chassisRight.
    printLeft (g, model, small, engraving, chassisRight - 66.0f - textWidth (model, small), cy);

    // The two screws differ only in slot angle.
    screw (g, { chassisLeft + 14.0f, cy }, 7.0f, 0.3f);
    screw (g, { chassisRight - 14.0f, cy }, 7.0f, 1.1f);
}

void paintCheeks (juce::Image& image, juce::Graphics& g)
{
    // x takes each cheek's origin: 0 on the left and chassisRight on the right. walnut receives 37
    // for the left cheek and 41 for the right, so the two are not given the same value.
    for (float x : { 0.0f, chassisRight })
    {
        const juce::Rectangle<float> cheek (x, 0.0f, cheekWidth, pictureH);
        g.setColour (juce::Colour (0xff6b4029));
        g.fillRect (cheek);
        walnut (image, cheek.toNearestInt(), x > 0.0f ? 41U : 37U);
        // Rounded outer edge and the joint against the panel.
        const bool left = x == 0.0f;
        // Darkens the outer 12 px, rightward from x 0 for the left cheek and leftward from
        // pictureW for the right.
        g.setGradientFill (juce::ColourGradient (
            juce::Colours::black.withAlpha (0.5f), left ? 0.0f : pictureW, 0.0f,
            juce::Colours::transparentBlack, left ? 12.0f : pictureW - 12.0f, 0.0f, false));
        g.fillRect (cheek);
        g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (0.14f), 0.0f, 0.0f,
                                                 juce::Colours::black.withAlpha (0.25f), 0.0f, pictureH,
                                                 false));
        g.fillRect (cheek);
        // The 1 px dark joint sits at the cheek's panel-facing edge: x 31 on the left and
        // chassisRight on the right. A faint highlight lies one pixel further into the wood.
        const float joint = left ? cheekWidth - 1.0f : chassisRight;
        g.setColour (juce::Colours::black.withAlpha (0.8f));
        g.fillRect (joint, 0.0f, 1.0f, pictureH);
        g.setColour (juce::Colours::white.withAlpha (0.12f));
        g.fillRect (left ? joint - 1.0f : joint + 1.0f, 0.0f, 1.0f, pictureH);
    }
}

void paintFunctionKeys (juce::Graphics& g)
{
    // Hot spots come in runs of eight per group, so group g owns indices 8g to 8g + 7. Its frame
    // reaches 22 px beyond the first and last key, at a fixed y of 134 with a height of 312.
    for (int group = 0; group < pg::hotSpotGroups; ++group)
    {
        const auto first = area (pg::hotSpot (group * 8));
        const auto last = area (pg::hotSpot (group * 8 + 7));
        sectionFrame (g, { first.getX() - 22.0f, 134.0f, last.getRight() - first.getX() + 44.0f, 312.0f },
                      text (pg::hotSpotGroupHeadings[static_cast<size_t> (group)]));
    }
    const auto legendFont = font (Face::legend, 14.5f, 0.04f);
    for (int i = 0; i < pg::numHotSpots; ++i)
    {
        const auto key = area (pg::hotSpots[static_cast<size_t> (i)]);
        // Each key gets an unlit accent LED 14 px above its cap and its legend 17 px below.
        led (g, { key.getCentreX(), key.getY() - 14.0f }, 3.6f, accent, false);
        keyCap (g, key, lightCap, 4.0f);
        printCentred (g, text (pg::hotSpots[static_cast<size_t> (i)].legend), legendFont, ink,
                      key.getCentreX(), key.getBottom() + 17.0f);
    }
}

void paintDials (juce::Graphics& g)
{
    const auto name = font (Face::legend, 17.0f, 0.12f);
    const auto small = font (Face::legend, 12.5f, 0.08f);
    // The master knob is drawn with its pointer at 0.7 of the sweep.
    const auto master = area (pg::dials[pg::masterDial]);
    knobWell (g, master, 0.7f, ink);
    printCentred (g, "MASTER", name, ink, master.getCentreX(), master.getBottom() + 25.0f);

    // ranges and positions are indexed by d − 1 in the loop below. They stay in range and line up
    // only while panDial is 1 and the three dials up to levelDial are consecutive. The range
    // strings are UTF-8 bytes, hence CharPointer_UTF8 when they are printed.
    const std::array<const char*, 3> ranges{ "L  \xc2\xb7  R", "-24  \xc2\xb7  +24", "0  \xc2\xb7  150%" };
    // The first two pointers sit at mid-sweep. 1/1.5 puts the third at 100 on its 0–150 scale,
    // since 0.667 × 150 = 100.
    const std::array<float, 3> positions{ 0.5f, 0.5f, 1.0f / 1.5f };
    const auto top = area (pg::dials[pg::panDial]);
    // The heading runs from 8 px left of the first dial to x 282, 34 px above that dial.
    ruledHeading (g, "SELECTED PAD", top.getX() - 8.0f, 282.0f, top.getY() - 34.0f);
    for (int d = pg::panDial; d <= pg::levelDial; ++d)
    {
        const auto well = area (pg::dials[static_cast<size_t> (d)]);
        knobWell (g, well, positions[static_cast<size_t> (d - 1)], ink);
        printLeft (g, text (pg::dials[static_cast<size_t> (d)].legend), name, ink, well.getRight() + 26.0f,
                   well.getCentreY() - 9.0f);
        printLeft (g, juce::CharPointer_UTF8 (ranges[static_cast<size_t> (d - 1)]), small, dimInk,
                   well.getRight() + 26.0f, well.getCentreY() + 12.0f);
    }
}

void paintDataSection (juce::Graphics& g)
{
    // The bezel is drawn first. The two LCD lines are then printed on its glass, 14 and 35 px
    // below the top.
    displayBezel (g, area (pg::displayWindow));
    const auto glass = area (pg::displayWindow);
    const auto lcd = font (Face::lcd, 17.0f);
    const juce::Colour segment (0xff263423);
    printLeft (g, "01 TESSARO", lcd, segment.withAlpha (0.85f), glass.getX() + 8.0f, glass.getY() + 14.0f);
    printLeft (g, "READY  120.0", lcd, segment.withAlpha (0.85f), glass.getX() + 8.0f, glass.getY() + 35.0f);

    const auto fader = area (pg::dataEntryFader);
    faderSlot (g, fader, 0.5f);
    const auto name = font (Face::legend, 17.0f, 0.12f);
    printCentred (g, text (pg::dataEntryFader.legend), name, ink, fader.getCentreX(), fader.getY() - 17.0f);
    const auto small = font (Face::legend, 12.5f, 0.08f);
    // top and bottom repeat faderSlot's cap-travel ends: the cap is 14% of the height, so its
    // centre stops 7% plus 3 px from each end. The five marks sit at quarter steps between these
    // ends, on faderSlot's five long ticks.
    const float top = fader.getY() + 0.07f * fader.getHeight() + 3.0f,
                bottom = fader.getBottom() - 0.07f * fader.getHeight() - 3.0f;
    const std::array<const char*, 5> marks{ "10", "7.5", "5", "2.5", "0" };
    for (size_t i = 0; i < marks.size(); ++i)
        printCentred (g, marks[i], small, dimInk, fader.getX() - 12.0f,
                      top + (bottom - top) * static_cast<float> (i) / 4.0f);

    const auto digit = font (Face::legend, 22.0f);
    const auto word = font (Face::legend, 12.5f, 0.06f);
    for (int k = 0; k < pg::numKeypadKeys; ++k)
    {
        const auto key = area (pg::keypadKeys[static_cast<size_t> (k)]);
        keyCap (g, key, darkCap, 4.0f);
        const auto face = key.getCentre().translated (0.0f, -2.0f);
        // previousKey and nextKey get arrow icons instead of legends. Of the rest, the first ten
        // keys use the larger digit font and the others the word font.
        if (k == pg::previousKey || k == pg::nextKey)
            icon (g, k == pg::previousKey ? Icon::left : Icon::right, face, 13.0f, ink);
        else
            printCentred (g, text (pg::keypadKeys[static_cast<size_t> (k)].legend), k < 10 ? digit : word,
                          ink, face.x, face.y);
    }
    const auto previous = area (pg::keypadKeys[pg::previousKey]);
    const auto next = area (pg::keypadKeys[pg::nextKey]);
    // The shared label is centred over the span from the previous key's left edge to the next
    // key's right edge, 16 px above them.
    printCentred (g, "PARAMETER", font (Face::legend, 14.0f, 0.12f), ink,
                  (previous.getX() + next.getRight()) * 0.5f, previous.getY() - 16.0f);
}

void paintTransport (juce::Graphics& g)
{
    const auto legend = font (Face::legend, 14.0f, 0.1f);
    const auto rec = area (pg::recordPlayStopKeys[pg::recordKey]);
    const auto pause = area (pg::transportKeys[pg::pauseKey]);
    // The heading's rule runs from the record key's left edge to the pause key's right edge, 24 px
    // above the record key.
    ruledHeading (g, "TRANSPORT", rec.getX() - 4.0f, pause.getRight() + 4.0f, rec.getY() - 24.0f);

    struct Key
    {
        juce::Rectangle<float> box;
        juce::String legend;
        Icon symbol;
        juce::Colour cap;
    };
    // The six keys are taken alternately from recordPlayStopKeys and transportKeys. The table only
    // sets the order in which they are drawn.
    const std::array<Key, 6> keys{ {
        { rec, text (pg::recordPlayStopKeys[pg::recordKey].legend), Icon::record, recordCap },
        { area (pg::transportKeys[pg::rewindKey]), text (pg::transportKeys[pg::rewindKey].legend),
          Icon::rewind, darkCap },
        { area (pg::recordPlayStopKeys[pg::playKey]), text (pg::recordPlayStopKeys[pg::playKey].legend),
          Icon::play, darkCap },
        { area (pg::transportKeys[pg::forwardKey]), text (pg::transportKeys[pg::forwardKey].legend),
          Icon::forward, darkCap },
        { area (pg::recordPlayStopKeys[pg::stopKey]), text (pg::recordPlayStopKeys[pg::stopKey].legend),
          Icon::stop, darkCap },
        { pause, text (pg::transportKeys[pg::pauseKey].legend), Icon::pause, darkCap },
    } };
    for (const auto& key : keys)
    {
        keyCap (g, key.box, key.cap, 4.5f);
        const bool isRecord = key.symbol == Icon::record;
        // Only play gets the green symbol. Every other symbol, record included, is drawn in ink.
        icon (g, key.symbol, key.box.getCentre().translated (0.0f, -2.0f), 16.0f,
              isRecord ? ink : (key.symbol == Icon::play ? juce::Colour (0xff6fd38f) : ink));
        printCentred (g, key.legend, legend, ink, key.box.getCentreX(), key.box.getBottom() + 16.0f);
    }

    // Tempo keys and the tap key beside the pads.
    const auto up = area (pg::transportKeys[pg::tempoUpKey]);
    const auto down = area (pg::transportKeys[pg::tempoDownKey]);
    const auto tap = area (pg::transportKeys[pg::tapKey]);
    printCentred (g, "TEMPO", font (Face::legend, 17.0f, 0.12f), ink, up.getCentreX(), up.getY() - 20.0f);
    keyCap (g, up, darkCap, 4.0f);
    icon (g, Icon::up, up.getCentre().translated (0.0f, -2.0f), 15.0f, ink);
    keyCap (g, down, darkCap, 4.0f);
    icon (g, Icon::down, down.getCentre().translated (0.0f, -2.0f), 15.0f, ink);
    // The tap key gets the light cap and a dark legend printed on the cap itself, whereas the
    // transport legends sit below their keys.
    keyCap (g, tap, lightCap, 5.0f);
    printCentred (g, text (pg::transportKeys[pg::tapKey].legend), font (Face::legend, 19.0f, 0.12f),
                  juce::Colour (0xff2a2c28), tap.getCentreX(), tap.getCentreY() - 3.0f);
}

void paintPads (juce::Image& image, juce::Graphics& g)
{
    const auto number = font (Face::legend, 16.0f, 0.1f);
    // The tray is the union of the first and last pad, expanded by 9 px. It encloses the whole row
    // only while every pad lies between those two.
    const auto tray = area (pg::pads.front()).getUnion (area (pg::pads.back())).expanded (9.0f);
    opening (g, tray, 12.0f);
    for (const auto& pad : pg::pads)
    {
        const auto r = area (pad);
        // Each pad is drawn with its number 22 px below it.
        rubberPad (g, r);
        printCentred (g, text (pad.legend), number, ink, r.getCentreX(), r.getBottom() + 22.0f);
    }
    // The pad texture is a second pass. It runs after every pad and number has been drawn, over
    // each pad inset by 4 px.
    for (const auto& pad : pg::pads)
        powderCoat (image, area (pad).reduced (4.0f).toNearestInt(), 4.0f, 2.0f, 59);
}

void paintBrand (juce::Graphics& g)
{
    // The wordmark, its red rule and the tagline all span the pad row above which they stand.
    const float left = area (pg::pads.front()).getX(), right = area (pg::pads.back()).getRight();
    const juce::String name ("TESSARO");
    // The wordmark sits at y 560, the 3 px red rule at 612 and the tagline at 640, each starting
    // at the first pad's left edge. Both texts get their font from fittedFont with the row's
    // width.
    printLeft (g, name, fittedFont (Face::wordmark, 92.0f, name, right - left), ink, left, 560.0f);
    g.setColour (accent);
    g.fillRect (left, 612.0f, right - left, 3.0f);
    const juce::String tagline (juce::CharPointer_UTF8 (
        "EIGHT PADS  \xc2\xb7  EIGHT VOICES  \xc2\xb7  16-STEP SEQUENCER  \xc2\xb7  12-BIT"));
    printLeft (g, tagline, fittedFont (Face::legend, 17.0f, tagline, right - left), dimInk, left, 640.0f);
}

void paintFittings (juce::Graphics& g)
{
    const auto label = font (Face::legend, 14.0f, 0.12f);
    // The MIDI LED is drawn unlit and the POWER LED lit. The LEDs and the switch share x 64, and
    // their labels start at x 78.
    led (g, { 64.0f, 160.0f }, 4.5f, accent, false);
    printLeft (g, "MIDI", label, ink, 78.0f, 160.0f);
    led (g, { 64.0f, 196.0f }, 4.5f, juce::Colour (0xff5cf08a), true);
    printLeft (g, "POWER", label, ink, 78.0f, 196.0f);
    rockerSwitch (g, { 64.0f, 240.0f, 50.0f, 84.0f }, ink);

    // The screws sit 16 px inside the chassis edges and 40 px above the bottom, with different
    // slot angles.
    screw (g, { chassisLeft + 16.0f, pictureH - 40.0f }, 7.0f, 0.7f);
    screw (g, { chassisRight - 16.0f, pictureH - 40.0f }, 7.0f, 0.2f);
}
} // namespace

juce::Image paintFacade()
{
    // An RGB software image, cleared on creation. The texture helpers receive this same image
    // while g draws into it.
    juce::Image image (juce::Image::RGB, pg::pictureWidth, pg::pictureHeight, true,
                       juce::SoftwareImageType());
    {
        // g lives in this inner block, so it is destroyed before the image is returned.
        juce::Graphics g (image);
        // Order matters because each painter covers what came before. The cheeks must follow the
        // surface, whose fillAll covers the whole picture, and the pad texture comes after the
        // pads have been painted.
        paintSurface (image, g);
        paintTrim (image, g);
        paintCheeks (image, g);
        paintBrand (g);
        paintFunctionKeys (g);
        paintDials (g);
        paintDataSection (g);
        paintTransport (g);
        paintPads (image, g);
        paintFittings (g);
    }
    return image;
}
} // namespace facade
