#include "Editor.h"

juce::AudioProcessorEditor* TessaroProcessor::createEditor()
{
    return new TessaroEditor (*this);
}
