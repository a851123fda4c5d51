#pragma once

#include "../engine/Engine.h"
#include "../history/EditHistory.h"

// The instrument as a host sees it: the engine, with the host-facing glue around it. The shell
// answers the host's fixed questions (name, MIDI, tail, programs), stores and restores the
// instrument's state through persistence, keeps the window's edit history and opens the window.
// Every plug-in format and the standalone program create this class.
//
// Threads: the host calls the state hooks from threads of its choosing. A restore stages the whole
// document first and commits it through the history, which holds undo and redo back meanwhile.
class TessaroProcessor final : public TessaroEngine
{
public:
    TessaroProcessor();
    ~TessaroProcessor() override;

    const juce::String getName() const override;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& name) override;
    // The instrument's document (persistence/StateDocument.h).
    void getStateInformation (juce::MemoryBlock& destination) override;
    // Replaces the whole instrument with the document, or changes nothing when it is refused. The
    // window's edit history forgets its steps: the host keeps what came before.
    void setStateInformation (const void* data, int sizeInBytes) override;

    // The instance createPluginFilter() made last on the calling thread, once: how the LV2 entry
    // point finds the processor of the instance the framework's wrapper has just created.
    static TessaroProcessor* takeCreatedOnThisThread();

private:
    friend struct ProcessorTestAccess;

    // The window's undoable edits (message thread only); every window of this instance shares it.
    EditHistory history{ *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TessaroProcessor)
};
