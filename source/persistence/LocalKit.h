#pragma once

#include "../engine/Engine.h"

// Local kits: a small JSON file naming eight sample files in its folder.
namespace localKit
{
// Loads the kit's eight samples onto the pads with reset settings, all or nothing. On failure
// nothing changes and `error` holds the message for the status line.
bool load (TessaroEngine& engine, const juce::File& kitFile, juce::String& error);
} // namespace localKit
