#pragma once

#include "Engine.h"

#include <algorithm>
#include <cmath>

// Arithmetic that a voice's start and the per-block refresh share with the per-frame renderer, so
// all of them produce the same bits.
namespace voicemath
{
// Topology-preserving state-variable low-pass coefficients. The cutoff is held below 0.45 x the
// rate so the tangent stays finite and the filter stable.
inline void setLowPass (TessaroEngine::Voice& voice, float cutoff, float resonance, double sampleRate)
{
    const double limit = 0.45 * sampleRate;
    const double fc = limit <= cutoff ? limit : (double)cutoff;
    const float g = std::tan ((float)(fc * juce::MathConstants<double>::pi / sampleRate));
    const float k = 2.0f - 1.9f * resonance;
    voice.a1 = 1.0f / (1.0f + g * (g + k));
    voice.a2 = voice.a1 * g;
    voice.a3 = voice.a2 * g;
}

// Frames over which a choked voice fades linearly to silence: 5 ms at `sampleRate`, at least one.
inline int chokeFadeFrames (double sampleRate)
{
    return std::max (1, (int)std::lround (0.005 * sampleRate));
}

// Transposition ratio for pitch and fine tuning plus the current bend, all in semitones.
inline double pitchRatio (float pitch, float fine, double bend)
{
    return std::exp2 (((double)pitch + (double)fine / 100.0 + bend) / 12.0);
}
} // namespace voicemath
