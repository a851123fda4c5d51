#pragma once

#include "StateDocument.h"

// Project files: the state document's bytes, nothing around them.
namespace projectFile
{
// Writes the instrument's document beside `file` and renames it over it, so an existing project is
// either replaced whole or left as it was.
bool save (TessaroEngine& engine, const juce::File& file);
// The project in `file`, checked and decoded; nothing when it is no regular file, too large or no
// readable document.
std::optional<stateDocument::StagedInstrument> read (TessaroEngine& engine, const juce::File& file);
// read(), then the commit through `through` (at once when empty); false, with nothing changed, when
// the file holds no project.
bool load (TessaroEngine& engine, const juce::File& file, const stateDocument::CommitThrough& through = {});
} // namespace projectFile
