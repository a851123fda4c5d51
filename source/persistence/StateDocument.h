#pragma once

#include "../engine/Engine.h"
#include "../engine/PadSettings.h"

#include <array>
#include <functional>
#include <optional>

// The "TESSARO" state document: what a host stores for an instance and what a project file holds.
// Reading is two steps, so that the instrument changes all at once: stage() checks and decodes the
// whole document into a StagedInstrument, changing nothing; commit() installs it.
namespace stateDocument
{
// One pad of a read document: its sample and settings, decoded and limited, nothing installed.
// values[i] holds setting i of padsettings::table (flags as 0 or 1, whole numbers as such).
struct StagedPad
{
    std::shared_ptr<const TessaroEngine::Sample> sample;
    uint16_t pattern = 0;
    std::array<double, padsettings::table.size()> values{};
};

struct StagedInstrument
{
    std::array<StagedPad, TessaroEngine::numPads> pads;
    juce::ValueTree parameters; // the host parameters, cleaned; invalid when the document has none
};

// Called for each pattern word a commit writes, with the word it replaced.
using PatternWritten = std::function<void (int track, uint16_t replaced, uint16_t written)>;
// A commit, ready to run, told where its pattern writes go.
using Commit = std::function<void (const PatternWritten& written)>;
// Runs a commit, once: the caller's say in when and under what (a lock, an edit) it happens.
using CommitThrough = std::function<void (const Commit& commit)>;

// Writes the instrument's document: the host parameters, the eight pads with their settings and
// pattern words, and each pad's sample as a 24-bit WAV file in the framework's text encoding.
void write (TessaroEngine& engine, juce::MemoryBlock& destination);
// The document checked and decoded; nothing when any part of it is refused.
std::optional<StagedInstrument> stage (TessaroEngine& engine, const juce::ValueTree& document);
// Stops the transport and installs everything staged: parameters, samples, settings, pattern.
void commit (TessaroEngine& engine, const StagedInstrument& staged, const PatternWritten& written = {});
// stage(), then commit() through `through` (at once when empty); false, with nothing changed, when
// the document is refused.
bool restore (TessaroEngine& engine, const juce::ValueTree& document, const CommitThrough& through = {});
// Runs commit() of `staged` through `through`, or at once when it is empty.
void commitThrough (TessaroEngine& engine, const StagedInstrument& staged, const CommitThrough& through);
} // namespace stateDocument
