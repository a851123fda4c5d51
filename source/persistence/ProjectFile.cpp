#include "../engine/Processor.h"

bool TessaroProcessor::saveProject (const juce::File&)
{
    return false;
}

bool TessaroProcessor::loadProject (const juce::File&)
{
    return false;
}
