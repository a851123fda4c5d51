#include "../engine/Processor.h"

void TessaroProcessor::getStateInformation (juce::MemoryBlock&) {}

void TessaroProcessor::setStateInformation (const void*, int) {}

bool TessaroProcessor::restore (const juce::ValueTree&)
{
    return false;
}
