#include "Processor.h"

void TessaroProcessor::stop()
{
    paused = false;
    playing = false;
    stopRequested = true;
    currentStep = -1;
}

TessaroProcessor::BlockTransport TessaroProcessor::beginTransportBlock()
{
    BlockTransport transport;
    transport.bpm = parameters.getRawParameterValue ("tempo")->load();
    currentTempo = transport.bpm;
    return transport;
}

void TessaroProcessor::advanceClock (const BlockTransport&, int) {}

void TessaroProcessor::fireStep (int) {}
