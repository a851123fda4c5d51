#include "Processor.h"

void TessaroProcessor::trigger (int, int, float, bool) {}

void TessaroProcessor::render (juce::AudioBuffer<float>&, int) {}

void TessaroProcessor::noteOff (int) {}
