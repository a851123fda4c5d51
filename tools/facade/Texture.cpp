/*
 * Builds deterministic noise by hashing integer lattice points with a seed, blending the hashes
 * smoothly and summing octaves. The three surface functions turn that noise into per-pixel RGB
 * offsets through shadePixels. Each surface passes a lambda that takes absolute pixel coordinates
 * and returns three offsets; shadePixels clips the area to the image, adds the offsets to each
 * existing pixel, then rounds and clamps. Because the offsets depend only on position and seed,
 * shading an area twice adds them twice, while shading it in pieces gives the same pixels as
 * shading it whole.
 */
#include "Texture.h"

#include <array>
#include <cmath>

namespace facade
{
namespace
{
// Scrambles all 32 bits with alternating xor-shifts and multiplications, wrapping modulo 2^32 as
// unsigned arithmetic does.
std::uint32_t mix (std::uint32_t h)
{
    h ^= h >> 16;
    h *= 0x7feb352dU;
    h ^= h >> 15;
    h *= 0x846ca68bU;
    h ^= h >> 16;
    return h;
}

double smoothstep (double t)
{
    // Cubic easing with zero slope at 0 and 1, for example 0.25 gives 0.15625 and 0.5 gives 0.5,
    // so the lattice cells join without creases.
    return t * t * (3.0 - 2.0 * t);
}

// Bilinear blend of the hashed values at the four corners around (x, y), weighted by the eased
// fractions. std::floor keeps negative coordinates right: x = -0.25 gives x0 = -1 and a fraction
// of 0.75. At integer points the result is exactly hashNoise there.
float latticeNoise (double x, double y, std::uint32_t seed)
{
    const auto x0 = static_cast<int> (std::floor (x));
    const auto y0 = static_cast<int> (std::floor (y));
    const double fx = smoothstep (x - x0), fy = smoothstep (y - y0);
    const double top = hashNoise (x0, y0, seed) * (1.0 - fx) + hashNoise (x0 + 1, y0, seed) * fx;
    const double bottom = hashNoise (x0, y0 + 1, seed) * (1.0 - fx) + hashNoise (x0 + 1, y0 + 1, seed) * fx;
    return static_cast<float> (top * (1.0 - fy) + bottom * fy);
}

juce::uint8 clampByte (float v)
{
    // Clamping to 0..255 first makes out-of-range sums saturate; adding 0.5 before truncation
    // rounds to the nearest value.
    return static_cast<juce::uint8> (juce::jlimit (0.0f, 255.0f, v + 0.5f));
}

// Calls shade(x, y) for every pixel of the area and adds its (r, g, b) offsets to the pixel.
template <typename Shade>
void shadePixels (juce::Image& image, juce::Rectangle<int> area, Shade&& shade)
{
    // The clip keeps BitmapData inside the image; an empty intersection runs no iterations.
    area = area.getIntersection (image.getBounds());
    juce::Image::BitmapData data (image, area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                                  juce::Image::BitmapData::readWrite);
    for (int y = 0; y < area.getHeight(); ++y)
        for (int x = 0; x < area.getWidth(); ++x)
        {
            const auto c = data.getPixelColour (x, y);
            // shade receives image coordinates, not coordinates relative to the area, so a pattern
            // lines up across separately shaded regions.
            const auto d = shade (area.getX() + x, area.getY() + y);
            // The three-byte Colour constructor is opaque, so every shaded pixel comes out with
            // full alpha.
            data.setPixelColour (x, y,
                                 juce::Colour (clampByte (c.getRed() + d[0]), clampByte (c.getGreen() + d[1]),
                                               clampByte (c.getBlue() + d[2])));
        }
}
} // namespace

float hashNoise (int x, int y, std::uint32_t seed)
{
    const auto h =
        mix (static_cast<std::uint32_t> (x) * 0x9e3779b1U ^ mix (static_cast<std::uint32_t> (y) + seed));
    // The low 24 bits are scaled so that 0 maps to -1 and 0x7fffff maps to 0.
    return static_cast<float> (h & 0xffffff) / static_cast<float> (0x7fffff) - 1.0f;
}

float smoothNoise (double x, double y, std::uint32_t seed, int octaves)
{
    float sum = 0.0f, amplitude = 1.0f, total = 0.0f;
    for (int o = 0; o < octaves; ++o)
    {
        // Each octave gets its own seed, 101 apart, and doubles the frequency at half the weight.
        // Dividing by the summed weights keeps the range: with three octaves the weights 1, 0.5
        // and 0.25 divide by 1.75.
        sum += amplitude * latticeNoise (x, y, seed + static_cast<std::uint32_t> (o) * 101U);
        total += amplitude;
        amplitude *= 0.5f;
        x *= 2.0;
        y *= 2.0;
    }
    return sum / total;
}

void powderCoat (juce::Image& image, juce::Rectangle<int> area, float grain, float mottle, std::uint32_t seed)
{
    shadePixels (image, area,
                 [=] (int x, int y)
                 {
                     // Per-pixel hash grain plus a three-octave mottle on a 45-pixel lattice; blue
                     // gets 96% of the offset.
                     const float v = grain * hashNoise (x, y, seed) +
                                     mottle * smoothNoise (x / 45.0, y / 45.0, seed + 7, 3);
                     return std::array<float, 3>{ v, v, v * 0.96f };
                 });
}

void brushStreaks (juce::Image& image, juce::Rectangle<int> area, float strength, std::uint32_t seed)
{
    shadePixels (image, area,
                 [=] (int x, int y)
                 {
                     // The first term, hashNoise(0, y, ...), is constant along a row, which makes
                     // each row one streak. The smooth terms are stretched far in x and little in
                     // y, so they vary along the streaks without blurring them together.
                     const float streak = 0.55f * hashNoise (0, y, seed) +
                                          0.35f * smoothNoise (x / 260.0, y * 0.9, seed + 3, 2) +
                                          0.25f * smoothNoise (x / 18.0, y * 1.7, seed + 5) +
                                          0.15f * hashNoise (x, y, seed + 9);
                     const float v = strength * streak;
                     return std::array<float, 3>{ v, v, v * 1.02f };
                 });
}

void walnut (juce::Image& image, juce::Rectangle<int> area, std::uint32_t seed)
{
    shadePixels (image, area,
                 [=] (int x, int y)
                 {
                     // warp bends the ring sine sideways; its period in x is 2π/0.55, about 11.4
                     // pixels. Cubing `rings` narrows the dark bands, and negating the offsets
                     // darkens red most and blue least.
                     const double warp = 9.0 * smoothNoise (x / 30.0, y / 260.0, seed, 3);
                     const double rings =
                         0.5 +
                         0.5 * std::sin ((x + warp) * 0.55 + 2.0 * smoothNoise (x / 8.0, y / 90.0, seed + 1));
                     const double figure = smoothNoise (x / 6.0, y / 40.0, seed + 2, 2);
                     const float dark = static_cast<float> (30.0 * std::pow (rings, 3.0) + 10.0 * figure) +
                                        4.0f * hashNoise (x, y, seed + 3);
                     return std::array<float, 3>{ -dark, -dark * 0.78f, -dark * 0.62f };
                 });
}
} // namespace facade
