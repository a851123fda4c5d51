#include "Processor.h"

void TessaroProcessor::stop()
{
    paused = false;
    playing = false;
    stopRequested = true;
    currentStep = -1;
}

void TessaroProcessor::fireStep (int) {}
