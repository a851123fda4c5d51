#include "EditHistory.h"

#include "Processor.h"
#include "SoundFields.h"

#include <array>

namespace
{
using Processor = TessaroProcessor;
using namespace soundfields;

// A pad as a step holds it: its sound with the sample, and the mixer switches a reset clears.
struct PadState
{
    Processor::SoundSettings sound;
    bool mute = false, solo = false;

    bool operator== (const PadState&) const = default;
};

// Stores into `pad` every value that differs between `from` and `to`, as `to` has it.
void storeChanged (Processor& processor, int index, const PadState& from, const PadState& to)
{
    auto& pad = processor.pads[(size_t)index];
    if (to.sound.sample != from.sound.sample && to.sound.sample != nullptr)
    {
        processor.install (index, to.sound.sample);
        // As with an import, the voices of the sample the pad no longer has stop.
        processor.resetPads.fetch_or (1u << index);
    }
    for (const auto& f : floatFields)
        if (from.sound.*f.sound != to.sound.*f.sound)
            (pad.*f.pad).store (to.sound.*f.sound);
    for (const auto& f : boolFields)
        if (from.sound.*f.sound != to.sound.*f.sound)
            (pad.*f.pad).store (to.sound.*f.sound);
    if (from.sound.rate != to.sound.rate)
        pad.rate = to.sound.rate;
    if (from.mute != to.mute)
        pad.mute = to.mute;
    if (from.solo != to.solo)
        pad.solo = to.solo;
}

// Sets the bits of `word` that differ between `from` and `to` as `to` has them; the audio thread's
// recorded hits on the other bits stay.
void storeChanged (std::atomic<uint16_t>& word, uint16_t from, uint16_t to)
{
    const auto changed = (uint16_t)(from ^ to);
    word.fetch_and ((uint16_t) ~(changed & ~to));
    word.fetch_or ((uint16_t)(changed & to));
}
} // namespace

struct EditHistory::State
{
    std::array<PadState, Processor::numPads> pads;
    std::array<uint16_t, Processor::numPads> pattern{};
    juce::ValueTree parameters; // valid only in a state taken with the parameters

    bool operator== (const State& other) const
    {
        return pads == other.pads && pattern == other.pattern && parameters.isEquivalentTo (other.parameters);
    }
};

struct EditHistory::Step
{
    juce::String name;
    State before, after;
};

EditHistory::EditHistory (TessaroProcessor& owner) : processor (owner) {}

EditHistory::~EditHistory() = default;

EditHistory::State EditHistory::capture (Scope scope) const
{
    State state;
    for (int i = 0; i < Processor::numPads; ++i)
    {
        auto& pad = state.pads[(size_t)i];
        pad.sound = processor.copySound (i);
        pad.mute = processor.pads[(size_t)i].mute;
        pad.solo = processor.pads[(size_t)i].solo;
        state.pattern[(size_t)i] = processor.pattern[(size_t)i].load();
    }
    if (scope == Scope::withParameters)
        state.parameters = processor.parameters.copyState();
    return state;
}

void EditHistory::apply (const State& from, const State& to)
{
    for (int i = 0; i < Processor::numPads; ++i)
    {
        storeChanged (processor, i, from.pads[(size_t)i], to.pads[(size_t)i]);
        storeChanged (processor.pattern[(size_t)i], from.pattern[(size_t)i], to.pattern[(size_t)i]);
    }
    if (to.parameters.isValid() && !to.parameters.isEquivalentTo (from.parameters))
        processor.parameters.replaceState (to.parameters.createCopy());
}

void EditHistory::begin (Scope scope)
{
    if (depth++ > 0)
        return;
    openScope = scope;
    openName.clear();
    before = std::make_unique<State> (capture (scope));
}

void EditHistory::end (const juce::String& name)
{
    if (depth == 0)
        return; // the edit was closed early by an undo or redo
    if (--depth == 0)
        closeOpenEdit (name);
    else if (openName.isEmpty())
        openName = name;
}

void EditHistory::edit (const juce::String& name, const std::function<void()>& change, Scope scope)
{
    begin (scope);
    change();
    end (name);
}

void EditHistory::closeOpenEdit (const juce::String& name)
{
    depth = 0;
    const auto previous = std::move (before);
    if (previous == nullptr)
        return; // cleared while open

    Step step{ name.isNotEmpty() ? name : openName, *previous, capture (openScope) };
    if (step.before == step.after)
        return;

    // A step keeps only the samples it swapped.
    for (size_t i = 0; i < step.before.pads.size(); ++i)
        if (step.before.pads[i].sound.sample == step.after.pads[i].sound.sample)
            step.before.pads[i].sound.sample = step.after.pads[i].sound.sample = nullptr;

    steps.erase (steps.begin() + (std::ptrdiff_t)done, steps.end());
    steps.push_back (std::move (step));
    if (steps.size() > maxSteps)
        steps.erase (steps.begin(), steps.begin() + (std::ptrdiff_t) (steps.size() - maxSteps));
    done = steps.size();
    releaseUnheldSamples();
}

juce::String EditHistory::undo()
{
    if (depth > 0)
        closeOpenEdit (openName);
    if (done == 0)
        return {};
    const auto& step = steps[--done];
    apply (step.after, step.before);
    return step.name;
}

juce::String EditHistory::redo()
{
    if (depth > 0)
        closeOpenEdit (openName);
    if (done == steps.size())
        return {};
    const auto& step = steps[done++];
    apply (step.before, step.after);
    return step.name;
}

void EditHistory::clear()
{
    steps.clear();
    done = 0;
    before.reset();
    releaseUnheldSamples();
}

void EditHistory::releaseUnheldSamples()
{
    processor.retainedSamples.release();
}

size_t EditHistory::size() const
{
    return steps.size();
}

bool EditHistory::canUndo() const
{
    return done > 0;
}

bool EditHistory::canRedo() const
{
    return done < steps.size();
}
