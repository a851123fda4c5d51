// The window the shell opens: every host and the standalone program open a TessaroEditor. Builds
// without a window (the fuzzers) put a factory of their own in this file's place.
#include "Processor.h"

#include "../editor/Editor.h"

juce::AudioProcessorEditor* TessaroProcessor::createEditor()
{
    return new TessaroEditor (*this, history);
}
