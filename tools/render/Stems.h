#pragma once

#include "PatternRender.h"

// Stems: the render of one pad alone, for each pad whose track has a step set. Each is the same
// render as the mix with every other pad muted, so the voices, the master level and the soft clip
// are those of the mix; while the master keeps the clip linear the stems add up to the mix.
namespace patternrender
{
// "01-Kick.wav": the pad's number from 1 and its name, which cannot make a path: '/', '\', control
// characters and ".." become '_', dots at its end go. An empty name reads "Pad".
juce::String stemFileName (int pad, const juce::String& name);

// Renders the stems into `directory` (created when missing) as 32-bit float WAV files, so they
// add up without rounding to 24 bits; `written` receives the files in pad order. False with
// `error` filled when a render or a file fails.
bool writeStems (const Settings& settings, const juce::File& directory, juce::Array<juce::File>& written,
                 juce::String& error);
} // namespace patternrender
