#include "../engine/Processor.h"

bool TessaroProcessor::loadLocalKit (const juce::File&, juce::String& error)
{
    error = "Local kits are not available yet.";
    return false;
}
