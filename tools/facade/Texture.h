#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdint>

// Procedural surfaces of the panel picture. Every pattern is a pure function of the pixel position
// and a seed, so the picture comes out identical on every run.
namespace facade
{
// A value in [-1, 1] that depends only on (x, y, seed).
float hashNoise (int x, int y, std::uint32_t seed);

// Smooth value noise in [-1, 1] over a unit lattice, summed over `octaves` octaves.
float smoothNoise (double x, double y, std::uint32_t seed, int octaves = 1);

// Fine powder-coat grain with a faint mottle, laid over the area's existing pixels.
void powderCoat (juce::Image& image, juce::Rectangle<int> area, float grain, float mottle,
                 std::uint32_t seed);

// Horizontal brushing streaks, laid over the area's existing pixels.
void brushStreaks (juce::Image& image, juce::Rectangle<int> area, float strength, std::uint32_t seed);

// Walnut end cheek with grain running down its length.
void walnut (juce::Image& image, juce::Rectangle<int> area, std::uint32_t seed);
} // namespace facade
