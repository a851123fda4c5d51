// The shell a host sees: fixed answers, programs, the state hooks and the factory the plug-in
// formats call. The window it opens is in CreateEditor.cpp.
#include "Processor.h"

#include "../persistence/StateDocument.h"
#include "../persistence/TreeStreamCheck.h"

namespace
{
// The processor createPluginFilter() made last on this thread and nobody has taken yet.
thread_local TessaroProcessor* createdOnThisThread = nullptr;
} // namespace

TessaroProcessor::TessaroProcessor() = default;

TessaroProcessor::~TessaroProcessor()
{
    if (createdOnThisThread == this)
        createdOnThisThread = nullptr;
}

TessaroProcessor* TessaroProcessor::takeCreatedOnThisThread()
{
    return std::exchange (createdOnThisThread, nullptr);
}

const juce::String TessaroProcessor::getName() const
{
    return "Tessaro";
}

double TessaroProcessor::getTailLengthSeconds() const
{
    return 3.2;
}

bool TessaroProcessor::acceptsMidi() const
{
    return true;
}

bool TessaroProcessor::producesMidi() const
{
    return false;
}

bool TessaroProcessor::isMidiEffect() const
{
    return false;
}

bool TessaroProcessor::hasEditor() const
{
    return true;
}

// The programs are the patterns, "Pattern 01" to "Pattern 16": a host's program menu, and the MIDI
// program changes a VST3 host turns into program changes, select them. An LV2 host would list each
// as a preset, which restores a whole state rather than selecting a pattern, so the LV2 build has
// none and selects patterns by MIDI program change.
int TessaroProcessor::getNumPrograms()
{
    return wrapperType == wrapperType_LV2 ? 0 : numPatterns;
}

int TessaroProcessor::getCurrentProgram()
{
    return juce::jlimit (0, numPatterns - 1, selectedPattern.load());
}

void TessaroProcessor::setCurrentProgram (int index)
{
    if (index >= 0 && index < numPatterns)
        selectPattern (index);
}

const juce::String TessaroProcessor::getProgramName (int index)
{
    return "Pattern " + juce::String (juce::jlimit (0, numPatterns - 1, index) + 1).paddedLeft ('0', 2);
}

void TessaroProcessor::changeProgramName (int, const juce::String&) {}

void TessaroProcessor::getStateInformation (juce::MemoryBlock& destination)
{
    stateDocument::write (*this, destination);
}

void TessaroProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (sizeInBytes < 1)
        return;

    // Decoding takes long and holds nothing; only the commit waits for an undo under way.
    const auto document = treeStream::read (data, (size_t)sizeInBytes);
    if (document.isValid())
        stateDocument::restore (*this, document,
                                [this] (const auto& commit) { history.replaceInstrument (commit); });
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    auto* processor = new TessaroProcessor();
    createdOnThisThread = processor;
    return processor;
}
