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

// VST3 hosts expect at least one program. An LV2 host would list each as a preset that sets
// nothing (the program changes nothing), so the LV2 build has none.
int TessaroProcessor::getNumPrograms()
{
    return wrapperType == wrapperType_LV2 ? 0 : 1;
}

int TessaroProcessor::getCurrentProgram()
{
    return 0;
}

void TessaroProcessor::setCurrentProgram (int) {}

const juce::String TessaroProcessor::getProgramName (int)
{
    return "Pattern 01";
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
