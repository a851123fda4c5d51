#pragma once

#include "PatternDocument.h"
#include "PatternRender.h"

#include <vector>

// Stems: the render of one pad alone, for each pad the mix lets sound. Each is the same
// render as the mix with every other pad muted, so the voices, the master level and the soft clip
// are those of the mix; while the master keeps the clip linear the stems add up to the mix.
namespace patternrender
{
// The most bytes a file name takes on the file systems the stems go to (NAME_MAX).
constexpr size_t longestFileName = 255;

// "01-Kick.wav": the pad's number from 1 and its name, which cannot make a path: '/', '\', control
// characters and ".." become '_', dots at its end go. An empty name reads "Pad". A name too long
// for a file name keeps the whole characters that fit in `longestFileName` bytes of UTF-8.
juce::String stemFileName (int pad, const juce::String& name);

// Why pad `pad` stays silent all through the render of `pattern`, or empty when it may sound.
juce::String silentBecause (const PatternDocument& pattern, int pad);

// A stem left out: the file it would have been and why.
struct SkippedStem
{
    juce::String fileName, reason;
};

// Renders the stems into `directory` (created when missing) as 32-bit float WAV files, so they
// add up without rounding to 24 bits; `written` receives the files in pad order and `skipped` the
// pads that stay silent, which get no file. False with `error` filled when a render or a file fails.
bool writeStems (const Settings& settings, const juce::File& directory, juce::Array<juce::File>& written,
                 std::vector<SkippedStem>& skipped, juce::String& error, const Progress& progress = {});
} // namespace patternrender
