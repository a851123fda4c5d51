#pragma once

#include "Processor.h"

// The sound fields shared by a pad and a SoundSettings value, in their order, with the value a pad
// reset stores. Mute and solo are not part of a sound.
namespace soundfields
{
using Pad = TessaroProcessor::Pad;
using Sound = TessaroProcessor::SoundSettings;

struct FloatField
{
    std::atomic<float> Pad::*pad;
    float Sound::*sound;
    float resetValue;
};

inline constexpr FloatField floatFields[] = {
    { &Pad::pitch, &Sound::pitch, 0.0f },
    { &Pad::level, &Sound::level, 1.0f },
    { &Pad::pan, &Sound::pan, 0.0f },
    { &Pad::fine, &Sound::fine, 0.0f },
    { &Pad::start, &Sound::start, 0.0f },
    { &Pad::end, &Sound::end, 1.0f },
    { &Pad::loopStart, &Sound::loopStart, 0.0f },
    { &Pad::loopEnd, &Sound::loopEnd, 1.0f },
    { &Pad::attack, &Sound::attack, 2.0f },
    { &Pad::decay, &Sound::decay, 0.0f },
    { &Pad::sustain, &Sound::sustain, 1.0f },
    { &Pad::releaseMs, &Sound::releaseMs, 80.0f },
    { &Pad::cutoff, &Sound::cutoff, 20000.0f },
    { &Pad::resonance, &Sound::resonance, 0.0f },
    { &Pad::bend, &Sound::bend, 0.0f },
    { &Pad::bendTime, &Sound::bendTime, 100.0f },
};

struct BoolField
{
    std::atomic<bool> Pad::*pad;
    bool Sound::*sound;
};

inline constexpr BoolField boolFields[] = {
    { &Pad::reverse, &Sound::reverse },   { &Pad::loop, &Sound::loop },
    { &Pad::pingPong, &Sound::pingPong }, { &Pad::gate, &Sound::gate },
    { &Pad::filter, &Sound::filter },
};

struct IntField
{
    std::atomic<int32_t> Pad::*pad;
    int32_t Sound::*sound;
    int32_t resetValue;
};

inline constexpr IntField intFields[] = {
    { &Pad::rate, &Sound::rate, 0 },
    { &Pad::chokeGroup, &Sound::chokeGroup, 0 },
};
} // namespace soundfields
