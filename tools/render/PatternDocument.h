#pragma once

#include "PatternRender.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <cstdint>

// What the renderer reads of a hosted instance's state document: the pattern, the pads' names and
// the parameters that decide how the pattern plays.
namespace patternrender
{
struct PatternDocument
{
    juce::ValueTree document;           // the whole "TESSARO" tree; invalid when unreadable
    std::array<uint16_t, 8> words{};    // bit s of word t: track t plays at step s
    std::array<juce::String, 8> names;  // the pads' sample names
    std::array<bool, 8> mute{}, solo{}; // while any pad is soloed, only soloed pads sound
    int length = 16;                    // steps the pattern plays, 1..16
    int noteBase = 36;                  // the note of pad 1
    int midiChannel = 0;                // 0: all channels
    double swing = 0.5;                 // fraction of an eighth note, 0.5..0.75
};

PatternDocument readDocument (juce::AudioPluginInstance& instance);

// The document of the instance that render (settings) plays; an invalid document with `error`
// filled when there is none.
PatternDocument readDocument (const Settings& settings, juce::String& error);
} // namespace patternrender
