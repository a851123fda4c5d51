#pragma once

#include "../engine/Engine.h"
#include "../engine/PadSettings.h"

#include <array>
#include <functional>
#include <optional>
#include <vector>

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

// The pattern bank beyond pattern 1's words (which are the pads'): the words of patterns 2 to 16
// (words[0] unused), every step's velocity, the chain, its switch and the selected pattern, read and
// limited. A document without them reads as pattern 1 at full velocity with no chain.
struct StagedSequence
{
    using Velocities = std::array<std::array<uint8_t, TessaroEngine::numSteps>, TessaroEngine::numPads>;

    std::array<std::array<uint16_t, TessaroEngine::numPads>, TessaroEngine::numPatterns> words{};
    std::array<Velocities, TessaroEngine::numPatterns> velocities;
    std::vector<int> chain; // pattern indices
    bool chainOn = false;
    int selected = 0;

    StagedSequence();
};

struct StagedInstrument
{
    std::array<StagedPad, TessaroEngine::numPads> pads;
    StagedSequence sequence;
    juce::ValueTree parameters; // the host parameters, cleaned; invalid when the document has none
};

// Called for each pattern word a commit writes (pattern index, track), with the word it replaced.
using PatternWritten = std::function<void (int pattern, int track, uint16_t replaced, uint16_t written)>;
// A commit, ready to run, told where its pattern writes go.
using Commit = std::function<void (const PatternWritten& written)>;
// Runs a commit, once: the caller's say in when and under what (a lock, an edit) it happens.
using CommitThrough = std::function<void (const Commit& commit)>;

// Writes the instrument's document: the host parameters, the eight pads with their settings and
// pattern words, and each pad's sample as a 24-bit WAV file in the framework's text encoding; then,
// only when they differ from a fresh instance's, the other patterns, the velocities, the chain and
// the selected pattern ("SEQUENCE").
void write (TessaroEngine& engine, juce::MemoryBlock& destination);
// The document checked and decoded; nothing when any part of it is refused.
std::optional<StagedInstrument> stage (TessaroEngine& engine, const juce::ValueTree& document);
// Stops the transport and installs everything staged: parameters, samples, settings, patterns.
void commit (TessaroEngine& engine, const StagedInstrument& staged, const PatternWritten& written = {});
// stage(), then commit() through `through` (at once when empty); false, with nothing changed, when
// the document is refused.
bool restore (TessaroEngine& engine, const juce::ValueTree& document, const CommitThrough& through = {});
// Runs commit() of `staged` through `through`, or at once when it is empty.
void commitThrough (TessaroEngine& engine, const StagedInstrument& staged, const CommitThrough& through);
} // namespace stateDocument
