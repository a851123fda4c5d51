#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>
#include <vector>

class TessaroProcessor;

// The instrument's own edits, undoable and redoable: the pads' samples and settings and the pattern
// words, and for a step that opens a whole project the host parameters too. The processor keeps it,
// so it outlives any window. Message thread only: the audio thread never reads it.
//
// A step holds the state before and after its edit; undo stores the values before wherever the edit
// changed them, redo the values after, each through the operation the edit used (install() for a
// sample, the setting's atomic, the pattern word's bits), so whatever else changed meanwhile (a hit
// recorded on another step, a mute) stays as it is. A step keeps the samples it replaced and put in
// and no others, so a replaced sample lives exactly as long as a step that can bring it back.
class EditHistory
{
public:
    static constexpr size_t maxSteps = 100;

    enum class Scope
    {
        instrument,     // pads, settings, samples and pattern
        withParameters, // and the host parameters, which a project carries
    };

    explicit EditHistory (TessaroProcessor& owner);
    ~EditHistory();

    // Opens an edit: the state before it is taken now. An edit opened while another is open is part
    // of the outer one (a slider's value changes during its drag).
    void begin (Scope scope = Scope::instrument);
    // Closes the edit opened last. Closing the outermost one records what changed since its begin()
    // as one step, named `name`, or after the first named edit inside it when `name` is empty.
    // Nothing changed: no step.
    void end (const juce::String& name = {});
    // `change` as an edit of its own, or as part of the open one.
    void edit (const juce::String& name, const std::function<void()>& change,
               Scope scope = Scope::instrument);

    // Undoes the last step done, or redoes the last one undone, and returns its name; returns an
    // empty name and changes nothing when there is none. An edit still open is closed first.
    juce::String undo();
    juce::String redo();
    // Forgets every step, and the state before the open edit, whose end then records nothing.
    void clear();

    size_t size() const; // steps held, the undone ones included
    bool canUndo() const;
    bool canRedo() const;

private:
    struct State;
    struct Step;

    State capture (Scope scope) const;
    void apply (const State& from, const State& to);
    void closeOpenEdit (const juce::String& name);
    void releaseUnheldSamples();

    TessaroProcessor& processor;
    std::vector<Step> steps;
    size_t done = 0; // steps [0, done) can be undone, [done, size) redone
    std::unique_ptr<State> before;
    Scope openScope = Scope::instrument;
    int depth = 0;
    juce::String openName;

    JUCE_DECLARE_NON_COPYABLE (EditHistory)
};
