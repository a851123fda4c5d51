// The fuzz targets exercise the processor without its window: they link the engine and the
// persistence code only, so they build with any compiler the GUI code may not yet suit.
#include "engine/Processor.h"

juce::AudioProcessorEditor* TessaroProcessor::createEditor()
{
    return nullptr;
}
