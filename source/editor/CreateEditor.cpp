#include "../engine/Processor.h"

juce::AudioProcessorEditor* TessaroProcessor::createEditor()
{
    return new juce::GenericAudioProcessorEditor (*this);
}
