#pragma once

#include "../engine/Engine.h"

// Sample files opened onto a pad: an import, a file dropped on a pad.
namespace sampleFiles
{
// Decodes a WAV/AIFF/FLAC/Ogg file onto `pad` with reset settings. On failure nothing changes and
// `error` holds the message for the status line.
bool load (TessaroEngine& processor, int pad, const juce::File& file, juce::String& error);
} // namespace sampleFiles
