#pragma once

#include "PatternRender.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <cstdint>
#include <vector>

// What the renderer reads of a hosted instance's state document: the patterns, their velocities and
// the chain, the pads' names and the parameters that decide how the patterns play.
namespace patternrender
{
struct PatternDocument
{
    juce::ValueTree document;        // the whole "TESSARO" tree; invalid when unreadable
    std::array<uint16_t, 8> words{}; // pattern 1's: bit s of word t: track t plays at step s
    std::array<std::array<uint16_t, 8>, 15> laterWords{}; // patterns 2 to 16
    // velocities[p][t][s]: the velocity of step s of track t in pattern p + 1, 1..127.
    std::array<std::array<std::array<uint8_t, 16>, 8>, 16> velocities;
    std::vector<int> chain; // pattern indices (0: pattern 1)
    bool chainOn = false;
    int selected = 0;                   // the pattern index selected
    std::array<juce::String, 8> names;  // the pads' sample names
    std::array<bool, 8> mute{}, solo{}; // while any pad is soloed, only soloed pads sound
    std::array<bool, 8> ownOutput{};    // set to sound on its own output rather than the main one
    int length = 16;                    // steps the pattern plays, 1..16
    int noteBase = 36;                  // the note of pad 1
    int midiChannel = 0;                // 0: all channels
    double swing = 0.5;                 // fraction of an eighth note, 0.5..0.75

    PatternDocument();
    const std::array<uint16_t, 8>& wordsOf (int pattern) const;
    // The pattern index that plays in pass `cycle` of the pattern's length, counted from position
    // 0 (steptiming::lockedCycle()): the chain's entry while it is on, else the selected pattern.
    int patternIn (double cycle) const;
    // The words of every pattern the render plays, together.
    std::array<uint16_t, 8> wordsPlayed() const;
};

PatternDocument readDocument (juce::AudioPluginInstance& instance);

// The document of the instance that render (settings) plays; an invalid document with `error`
// filled when there is none.
PatternDocument readDocument (const Settings& settings, juce::String& error);

// The same, for files to be written into `directory`, which is made when missing: an invalid
// document with `error` filled also when it cannot be made.
PatternDocument readDocument (const Settings& settings, const juce::File& directory, juce::String& error);
} // namespace patternrender
