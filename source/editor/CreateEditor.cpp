// The processor's editor factory: every host and the standalone window open a TessaroEditor.

#include "Editor.h"

juce::AudioProcessorEditor* TessaroProcessor::createEditor()
{
    return new TessaroEditor (*this);
}
