#pragma once

#include "PatternDocument.h"
#include "PatternRender.h"

#include <vector>

// The instrument's outputs as a host that turns on every one of them hears them: the main stereo
// output and, for each pad set to sound on its own output, that pad's "Pad N" output. One render
// feeds them all.
namespace patternrender
{
// The main output's file, "00-Main.wav": before the pads' files, which are named as their stems are
// (stemFileName), so that no pad's name can take it.
juce::String mainOutputFileName();

// The pads (0..7) the document sends to their own outputs, in pad order.
std::vector<int> padsOnOwnOutputs (const PatternDocument& pattern);

// Renders once with every output of the instance turned on and writes into `directory` (created
// when missing) the main output as mainOutputFileName() and each pad on its own output as its stem's
// file name, as 32-bit float WAV files; `written` receives them, the main one first. False with
// `error` filled when the render or a file fails, and then no file is left behind.
bool writeOutputs (const Settings& settings, const juce::File& directory, juce::Array<juce::File>& written,
                   juce::String& error, const Progress& progress = {});
} // namespace patternrender
