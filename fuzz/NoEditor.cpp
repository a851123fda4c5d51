// The fuzz targets exercise the processor without its window: they link the engine, the history,
// persistence and the shell without its window, so they build with any compiler the GUI code may
// not yet suit.
#include "plugin/Processor.h"

juce::AudioProcessorEditor* TessaroProcessor::createEditor()
{
    return nullptr;
}
