/*
 * Draws the panel's hardware parts as vector shading on a juce::Graphics: key caps, rubber pads,
 * screws, a rocker switch, LEDs, knobs, a fader, the display bezel and transport icons. Many parts
 * are built in the same two steps. First, opening cuts a dark recess with an inner shadow and a
 * lit lip. Then a raised body is filled with a vertical gradient over a cast shadow. innerShadow
 * confines a drop shadow to the inside of a shape by clipping to the shape and shadowing an
 * even-odd frame around it.
 */
#include "Hardware.h"

#include <cmath>

namespace facade
{
namespace
{
constexpr float pi = juce::MathConstants<float>::pi;

juce::Path roundedRect (juce::Rectangle<float> r, float corner)
{
    juce::Path p;
    p.addRoundedRectangle (r, corner);
    return p;
}

juce::Path disc (juce::Point<float> c, float radius)
{
    juce::Path p;
    p.addEllipse (c.x - radius, c.y - radius, 2.0f * radius, 2.0f * radius);
    return p;
}

// The gradient spans the shape's own bounds, with the top colour at its top edge and the bottom
// colour at its bottom. It does not vary with x.
void fillVertical (juce::Graphics& g, const juce::Path& shape, juce::Colour top, juce::Colour bottom)
{
    const auto b = shape.getBounds();
    g.setGradientFill (juce::ColourGradient (top, 0.0f, b.getY(), bottom, 0.0f, b.getBottom(), false));
    g.fillPath (shape);
}

// The lip where the panel's cut edge meets the opening: dark above, catching light below.
void lip (juce::Graphics& g, const juce::Path& shape)
{
    const auto b = shape.getBounds();
    juce::ColourGradient edge (juce::Colours::black.withAlpha (0.55f), 0.0f, b.getY(),
                               juce::Colours::white.withAlpha (0.16f), 0.0f, b.getBottom(), false);
    // The stop at 0.55 keeps most of the edge dark, so it brightens only in its lower part.
    edge.addColour (0.55, juce::Colours::black.withAlpha (0.15f));
    g.setGradientFill (edge);
    g.strokePath (shape, juce::PathStrokeType (1.2f));
}

juce::Point<float> onDial (juce::Point<float> c, float radius, float angle)
{
    // Angles are measured clockwise from twelve o'clock in y-down coordinates: 0 gives the point
    // straight above c, and π/2 the point to its right.
    return { c.x + radius * std::sin (angle), c.y - radius * std::cos (angle) };
}
} // namespace

void castShadow (juce::Graphics& g, const juce::Path& shape, float alpha, int radius, juce::Point<int> offset)
{
    juce::DropShadow (juce::Colours::black.withAlpha (alpha), radius, offset).drawForPath (g, shape);
}

void innerShadow (juce::Graphics& g, const juce::Path& shape, float alpha, int radius,
                  juce::Point<int> offset)
{
    // The saved state restores the clip when the function returns.
    juce::Graphics::ScopedSaveState state (g);
    g.reduceClipRegion (shape);
    juce::Path frame;
    // The frame is a rectangle 3 × radius larger than the shape, with the shape cut out by
    // even-odd winding, so it covers everything around the shape but not inside it. Its shadow,
    // moved by offset, spills into the shape, and the clip keeps only that part. With radius 4 the
    // margin is 12 px.
    frame.addRectangle (shape.getBounds().expanded (static_cast<float> (radius * 3)));
    frame.addPath (shape);
    frame.setUsingNonZeroWinding (false);
    castShadow (g, frame, alpha, radius, offset);
}

void opening (juce::Graphics& g, juce::Rectangle<float> area, float corner)
{
    // Draws a dark recess with an inner shadow offset 2 px down, so the shade gathers under the
    // top edge. The lip is stroked 0.8 px outside, with the corner grown by the same amount so the
    // curves stay concentric.
    const auto hole = roundedRect (area, corner);
    g.setColour (juce::Colour (0xff0c0d0b));
    g.fillPath (hole);
    innerShadow (g, hole, 0.9f, 4, { 0, 2 });
    lip (g, roundedRect (area.expanded (0.8f), corner + 0.8f));
}

void keyCap (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour cap, float corner)
{
    // The key sits in an opening 3 px larger on every side, so a dark gap shows round the skirt.
    opening (g, area.expanded (3.0f), corner + 2.0f);
    const auto skirt = roundedRect (area, corner);
    // The skirt's shadow is offset 3 px down, so it shows mostly under the lower edge.
    castShadow (g, skirt, 0.7f, 5, { 0, 3 });
    fillVertical (g, skirt, cap.brighter (0.12f), cap.darker (0.55f));

    // The finger face: a shallow dish a little inside the skirt, nearer its top edge.
    const auto faceArea = area.reduced (area.getWidth() * 0.085f, area.getHeight() * 0.07f)
                              .withTrimmedBottom (area.getHeight() * 0.05f)
                              .translated (0.0f, -area.getHeight() * 0.025f);
    // For a 60 × 40 key, the face is inset 5.1 px at the sides and 2.8 px top and bottom. It then
    // loses 2 more px at the bottom and moves up 1 px. The result is a 49.8 × 32.4 face, 1.8 px
    // from the top and 5.8 px from the bottom.
    const auto face = roundedRect (faceArea, corner * 0.8f);
    fillVertical (g, face, cap.brighter (0.05f), cap.darker (0.1f));
    // A radial shade, darkest at the face's centre and clear by its corner, makes the face read as
    // a dish.
    juce::ColourGradient dish (juce::Colours::black.withAlpha (0.06f), faceArea.getCentreX(),
                               faceArea.getCentreY(), juce::Colours::transparentBlack, faceArea.getX(),
                               faceArea.getY(), true);
    g.setGradientFill (dish);
    g.fillPath (face);
    g.setColour (juce::Colours::white.withAlpha (0.22f));
    g.strokePath (face, juce::PathStrokeType (0.8f));

    // Highlight along the skirt's top edge.
    g.setColour (juce::Colours::white.withAlpha (0.35f));
    // The highlight is inset by the corner radius so it stays on the straight part of the edge.
    g.drawLine (area.getX() + corner, area.getY() + 0.7f, area.getRight() - corner, area.getY() + 0.7f, 1.0f);
}

void rubberPad (juce::Graphics& g, juce::Rectangle<float> area)
{
    // No opening is drawn here, unlike keyCap. The pad casts a deeper shadow: 8 px blur, 4 px
    // down.
    const auto body = roundedRect (area, 9.0f);
    castShadow (g, body, 0.85f, 8, { 0, 4 });
    fillVertical (g, body, juce::Colour (0xff5c5f58), juce::Colour (0xff1f211d));

    // The striking face: matte silicone, domed a little, its edges rolling softly into the skirt.
    const auto faceArea = area.reduced (4.5f).withTrimmedBottom (2.5f);
    const auto face = roundedRect (faceArea, 7.0f);
    // The radial fill is lightest 35% of the way down the face and darkens out toward its lower
    // left, reaching past the face's left edge.
    juce::ColourGradient rubber (juce::Colour (0xff50534c), faceArea.getCentreX(),
                                 faceArea.getY() + faceArea.getHeight() * 0.35f, juce::Colour (0xff363833),
                                 faceArea.getX() - faceArea.getWidth() * 0.1f, faceArea.getBottom(), true);
    g.setGradientFill (rubber);
    g.fillPath (face);
    // The upward offset pushes the inner shade to the face's bottom edge.
    innerShadow (g, face, 0.45f, 5, { 0, -3 });
    // Adds a sheen over the top 30% of the face.
    g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (0.09f), 0.0f, faceArea.getY(),
                                             juce::Colours::transparentWhite, 0.0f,
                                             faceArea.getY() + faceArea.getHeight() * 0.3f, false));
    g.fillPath (face);
    g.setColour (juce::Colours::white.withAlpha (0.2f));
    g.drawLine (area.getX() + 9.0f, area.getY() + 0.8f, area.getRight() - 9.0f, area.getY() + 0.8f, 1.0f);
}

void screw (juce::Graphics& g, juce::Point<float> c, float radius, float angle)
{
    // A dark ring 1.2 px wider than the head sets the screw into the panel.
    g.setColour (juce::Colours::black.withAlpha (0.6f));
    g.fillPath (disc (c, radius + 1.2f));
    const auto head = disc (c, radius);
    castShadow (g, head, 0.6f, 3, { 1, 2 });
    // The radial metal fill is brightest up and to the left of centre.
    juce::ColourGradient metal (juce::Colour (0xffe4e4dc), c.x - radius * 0.5f, c.y - radius * 0.6f,
                                juce::Colour (0xff5d5f5a), c.x + radius * 0.7f, c.y + radius * 0.8f, true);
    g.setGradientFill (metal);
    g.fillPath (head);
    g.setColour (juce::Colours::black.withAlpha (0.5f));
    g.strokePath (head, juce::PathStrokeType (0.8f));

    // Two slots at right angles form a cross, both turned by angle, which is measured from the x
    // axis toward +y. Each slot is 1.44 × radius long and 0.26 × radius wide, with a thin
    // highlight offset by (0.4, 0.9).
    for (float a : { angle, angle + pi * 0.5f })
    {
        const auto d = juce::Point<float> (std::cos (a), std::sin (a)) * (radius * 0.72f);
        g.setColour (juce::Colour (0xff23241f));
        g.drawLine ({ c - d, c + d }, radius * 0.26f);
        g.setColour (juce::Colours::white.withAlpha (0.35f));
        g.drawLine ({ c - d + juce::Point<float> (0.4f, 0.9f), c + d + juce::Point<float> (0.4f, 0.9f) },
                    0.6f);
    }
}

void rockerSwitch (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour ink)
{
    const auto bezel = roundedRect (area, 5.0f);
    castShadow (g, bezel, 0.6f, 5, { 0, 3 });
    fillVertical (g, bezel, juce::Colour (0xff3a3c38), juce::Colour (0xff161715));
    g.setColour (juce::Colours::white.withAlpha (0.2f));
    g.strokePath (bezel, juce::PathStrokeType (1.0f));

    const auto well = area.reduced (6.0f);
    opening (g, well, 3.0f);
    // The upper half is pressed in, so the lower half stands proud and catches the light.
    const auto upper = well.withHeight (well.getHeight() * 0.5f).reduced (2.0f, 1.5f);
    const auto lower = well.withTrimmedTop (well.getHeight() * 0.5f).reduced (2.0f, 1.0f);
    fillVertical (g, roundedRect (upper, 2.0f), juce::Colour (0xff0f100e), juce::Colour (0xff262824));
    // A negative trim extends the lower half 4 px upward so it overlaps the middle of the well.
    // Its shadow is cast 2 px upward onto the sunken half.
    const auto proud = roundedRect (lower.withTrimmedTop (-4.0f), 2.0f);
    castShadow (g, proud, 0.7f, 4, { 0, -2 });
    fillVertical (g, proud, juce::Colour (0xff5a5d56), juce::Colour (0xff2b2d29));
    g.setColour (juce::Colours::white.withAlpha (0.3f));
    // The highlight sits 3.4 px above lower, along the raised half's extended top edge.
    g.drawLine (lower.getX() + 2.0f, lower.getY() - 3.4f, lower.getRight() - 2.0f, lower.getY() - 3.4f, 1.0f);
    g.setColour (ink);
    // A bar marks the upper half and a ring the lower half, both in ink.
    g.fillRect (upper.getCentreX() - 1.2f, upper.getCentreY() - 6.0f, 2.4f, 12.0f);
    g.drawEllipse (lower.getCentreX() - 5.5f, lower.getCentreY() - 4.5f, 11.0f, 11.0f, 2.0f);
}

void led (juce::Graphics& g, juce::Point<float> c, float radius, juce::Colour colour, bool lit)
{
    // A dark ring 1.3 px wider than the LED seats it in the panel.
    g.setColour (juce::Colours::black.withAlpha (0.7f));
    g.fillPath (disc (c, radius + 1.3f));
    if (lit)
    {
        // Only a lit LED gets the glow, a radial fade to transparent over four times its radius.
        juce::ColourGradient glow (colour.withAlpha (0.45f), c.x, c.y, colour.withAlpha (0.0f),
                                   c.x + radius * 4.0f, c.y, true);
        g.setGradientFill (glow);
        g.fillPath (disc (c, radius * 4.0f));
    }
    // An unlit LED uses a much darker, less saturated body, so the same colour reads as off.
    const auto body = lit ? colour : colour.darker (1.6f).withMultipliedSaturation (0.8f);
    juce::ColourGradient dome (body.brighter (lit ? 0.9f : 0.5f), c.x - radius * 0.35f, c.y - radius * 0.4f,
                               body.darker (0.4f), c.x + radius, c.y + radius, true);
    g.setGradientFill (dome);
    g.fillPath (disc (c, radius));
    g.setColour (juce::Colours::white.withAlpha (lit ? 0.8f : 0.35f));
    // The specular spot sits up and left of centre, and is brighter when lit.
    g.fillEllipse (c.x - radius * 0.5f, c.y - radius * 0.6f, radius * 0.55f, radius * 0.4f);
}

void knobWell (juce::Graphics& g, juce::Rectangle<float> region, float position, juce::Colour ink)
{
    const auto c = region.getCentre();
    // r is half the smaller side, so a non-square region gets a round knob that fits its shorter
    // dimension.
    const float r = std::min (region.getWidth(), region.getHeight()) * 0.5f;
    // The sweep runs 270° clockwise from 1.25π (lower left) to 2.75π (lower right). It passes 2π,
    // straight up, at its middle.
    const float start = 1.25f * pi, end = 2.75f * pi;

    g.setColour (ink);
    for (int i = 0; i <= 10; ++i)
    {
        const float a = start + (end - start) * static_cast<float> (i) / 10.0f;
        // Eleven ticks at 27° steps. The two ends and the middle (0, 5 and 10) are longer and
        // thicker.
        const bool major = i == 0 || i == 5 || i == 10;
        g.drawLine ({ onDial (c, r + 5.0f, a), onDial (c, r + (major ? 13.0f : 9.5f), a) },
                    major ? 2.2f : 1.4f);
    }

    // The well reaches 2.5 px beyond r and the lip 3.3 px, while the knob is 2 px smaller than r,
    // leaving a dark gap around it.
    const auto well = disc (c, r + 2.5f);
    g.setColour (juce::Colour (0xff0b0c0a));
    g.fillPath (well);
    innerShadow (g, well, 0.9f, 4, { 0, 2 });
    lip (g, disc (c, r + 3.3f));

    // The knob itself, as the live dial draws it, a little richer: skirt, face and pointer.
    const float kr = r - 2.0f;
    castShadow (g, disc (c, kr), 0.9f, 6, { 0, 4 });
    juce::ColourGradient skirt (juce::Colour (0xff55584f), c.x - kr, c.y - kr, juce::Colour (0xff111310),
                                c.x + kr, c.y + kr, false);
    g.setGradientFill (skirt);
    g.fillPath (disc (c, kr));
    g.setColour (juce::Colours::black.withAlpha (0.35f));
    // Thirty-six short radial lines, one every 10°, knurl the skirt between 0.86 kr and its edge.
    for (int i = 0; i < 36; ++i)
    {
        const float a = 2.0f * pi * static_cast<float> (i) / 36.0f;
        g.drawLine ({ onDial (c, kr * 0.86f, a), onDial (c, kr - 0.6f, a) }, 1.0f);
    }
    const float fr = kr * 0.8f;
    juce::ColourGradient face (juce::Colour (0xff4a4d46), c.x - fr, c.y - fr, juce::Colour (0xff1a1c18),
                               c.x + fr, c.y + fr, false);
    g.setGradientFill (face);
    g.fillPath (disc (c, fr));
    g.setColour (juce::Colour (0xffd5d5c9));
    g.strokePath (disc (c, kr), juce::PathStrokeType (1.3f));
    g.setColour (juce::Colours::white.withAlpha (0.12f));
    g.strokePath (disc (c, fr), juce::PathStrokeType (1.0f));

    // position 0 points at the start of the sweep and 1 at its end, so 0.5 points straight up.
    const float a = start + position * (end - start);
    juce::Path pointer;
    // The pointer is laid out pointing up from the origin. The rotation turns it clockwise in
    // y-down coordinates, the same convention onDial uses, so it lines up with the ticks.
    pointer.addRoundedRectangle (-1.8f, 4.0f - kr, 3.6f, 0.64f * kr, 1.2f);
    g.setColour (juce::Colours::ivory);
    g.fillPath (pointer, juce::AffineTransform::rotation (a).translated (c.x, c.y));
}

void faderSlot (juce::Graphics& g, juce::Rectangle<float> region, float position)
{
    const float w = region.getWidth(), h = region.getHeight();
    const float cx = region.getCentreX(), y0 = region.getY();
    const float tw = 0.38f * w, th = 0.14f * h;
    // top and bottom are the extremes of the cap's centre, keeping the cap 3 px inside the region.
    // For h 200 the cap is 28 px high, top is y0 + 17 and bottom is y0 + 183, a travel of 166.
    const float top = y0 + th / 2.0f + 3.0f, bottom = y0 + h - th / 2.0f - 3.0f, travel = bottom - top;

    g.setColour (juce::Colour (0xffdf282b));
    // Thirteen ticks span the travel. Every third one is wider, giving five long ticks at 0, 3, 6,
    // 9 and 12.
    for (int i = 0; i <= 12; ++i)
    {
        const bool major = i % 3 == 0;
        const float half = (major ? 0.29f : 0.23f) * w;
        g.fillRect (cx - half, top + travel * static_cast<float> (i) / 12.0f - 0.7f, 2.0f * half, 1.4f);
    }
    // The slot starts at y0 + th/2 and, being travel + 6 long, ends at y0 + h − th/2. That is the
    // same span as the edge line drawn after it.
    const auto slot = roundedRect ({ cx - 0.045f * w, y0 + th / 2.0f, 0.09f * w, travel + 6.0f }, 1.5f);
    g.setColour (juce::Colour (0xff080909));
    g.fillPath (slot);
    innerShadow (g, slot, 0.8f, 2, { 0, 1 });
    g.setColour (juce::Colour (0xff444642));
    g.drawVerticalLine (static_cast<int> (cx + 0.045f * w), y0 + th / 2.0f, y0 + h - th / 2.0f);

    // position 0 puts the cap at the bottom and 1 at the top.
    const float cy = bottom - position * travel;
    const juce::Rectangle<float> capArea (cx - tw / 2.0f, cy - th / 2.0f, tw, th);
    const auto cap = roundedRect (capArea, 2.0f);
    castShadow (g, cap, 0.8f, 6, { 2, 4 });
    fillVertical (g, cap, juce::Colour (0xff4b4d48), juce::Colour (0xff0a0b0a));
    g.setColour (juce::Colour (0xff050605));
    g.strokePath (cap, juce::PathStrokeType (1.0f));
    g.setColour (juce::Colour (0xff82847b));
    g.drawLine (capArea.getX() + 2.0f, capArea.getY() + 2.0f, capArea.getRight() - 2.0f,
                capArea.getY() + 2.0f, 1.0f);
    // Five dark ridges run from −0.3 to 0.3 of the cap height in steps of 0.15. The limit of 0.31
    // keeps the last step despite float rounding. The light centre line drawn afterwards covers
    // the middle ridge.
    for (float ridge = -0.3f; ridge <= 0.31f; ridge += 0.15f)
    {
        g.setColour (juce::Colours::black.withAlpha (0.45f));
        g.fillRect (capArea.getX() + 3.0f, cy + ridge * th - 0.5f, tw - 6.0f, 1.0f);
    }
    g.setColour (juce::Colour (0xffececdd));
    g.fillRect (capArea.getX() + 2.0f, cy - 1.4f, tw - 4.0f, 2.8f);
}

void displayBezel (juce::Graphics& g, juce::Rectangle<float> glass)
{
    // Built in three layers, outside in. First a raised frame, 14 px wider and 12 px taller than
    // the glass on each side. Then a dark recess 5 px around the glass with its lip. Last, the
    // glass itself with its own inner shadow.
    const auto outer = roundedRect (glass.expanded (14.0f, 12.0f), 6.0f);
    castShadow (g, outer, 0.5f, 6, { 0, 2 });
    fillVertical (g, outer, juce::Colour (0xff2a2c28), juce::Colour (0xff121311));
    g.setColour (juce::Colours::white.withAlpha (0.18f));
    g.strokePath (outer, juce::PathStrokeType (1.0f));

    const auto frame = roundedRect (glass.expanded (5.0f), 3.0f);
    g.setColour (juce::Colour (0xff050605));
    g.fillPath (frame);
    innerShadow (g, frame, 0.9f, 3, { 0, 2 });
    lip (g, roundedRect (glass.expanded (5.8f), 3.6f));

    const auto lcd = roundedRect (glass, 1.5f);
    fillVertical (g, lcd, juce::Colour (0xffbdb689), juce::Colour (0xffb1a97d));
    innerShadow (g, lcd, 0.55f, 4, { 1, 3 });
}

void icon (juce::Graphics& g, Icon kind, juce::Point<float> c, float s, juce::Colour colour)
{
    // Builds one path for the requested kind, sized by s around c, and fills it once in colour. A
    // kind the switch does not handle leaves the path empty, so nothing is drawn.
    juce::Path p;
    const auto triangle = [&p] (float x0, float y0, float x1, float y1, float x2, float y2)
    { p.addTriangle (x0, y0, x1, y1, x2, y2); };
    switch (kind)
    {
        case Icon::record:
            p.addEllipse (c.x - s * 0.5f, c.y - s * 0.5f, s, s);
            break;
        case Icon::play:
            triangle (c.x - s * 0.4f, c.y - s * 0.5f, c.x - s * 0.4f, c.y + s * 0.5f, c.x + s * 0.5f, c.y);
            break;
        case Icon::stop:
            p.addRectangle (c.x - s * 0.42f, c.y - s * 0.42f, s * 0.84f, s * 0.84f);
            break;
        case Icon::pause:
            p.addRectangle (c.x - s * 0.42f, c.y - s * 0.45f, s * 0.3f, s * 0.9f);
            p.addRectangle (c.x + s * 0.12f, c.y - s * 0.45f, s * 0.3f, s * 0.9f);
            break;
        case Icon::rewind:
            // Rewind is a bar on the left followed by two left-pointing triangles. Forward is two
            // right-pointing triangles meeting at c.x.
            p.addRectangle (c.x - s * 0.62f, c.y - s * 0.42f, s * 0.14f, s * 0.84f);
            triangle (c.x - s * 0.48f, c.y, c.x + s * 0.05f, c.y - s * 0.42f, c.x + s * 0.05f,
                      c.y + s * 0.42f);
            triangle (c.x + s * 0.05f, c.y, c.x + s * 0.58f, c.y - s * 0.42f, c.x + s * 0.58f,
                      c.y + s * 0.42f);
            break;
        case Icon::forward:
            triangle (c.x - s * 0.55f, c.y - s * 0.42f, c.x - s * 0.55f, c.y + s * 0.42f, c.x, c.y);
            triangle (c.x, c.y - s * 0.42f, c.x, c.y + s * 0.42f, c.x + s * 0.55f, c.y);
            break;
        case Icon::up:
            triangle (c.x - s * 0.5f, c.y + s * 0.3f, c.x + s * 0.5f, c.y + s * 0.3f, c.x, c.y - s * 0.4f);
            break;
        case Icon::down:
            triangle (c.x - s * 0.5f, c.y - s * 0.3f, c.x + s * 0.5f, c.y - s * 0.3f, c.x, c.y + s * 0.4f);
            break;
        case Icon::left:
            triangle (c.x + s * 0.3f, c.y - s * 0.5f, c.x + s * 0.3f, c.y + s * 0.5f, c.x - s * 0.4f, c.y);
            break;
        case Icon::right:
            triangle (c.x - s * 0.3f, c.y - s * 0.5f, c.x - s * 0.3f, c.y + s * 0.5f, c.x + s * 0.4f, c.y);
            break;
    }
    g.setColour (colour);
    g.fillPath (p);
}
} // namespace facade
