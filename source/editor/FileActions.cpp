#include "Editor.h"

// File dialogs and drops are not wired yet: the buttons that start them do nothing.
void TessaroEditor::chooseSample() {}

bool TessaroEditor::isInterestedInFileDrag (const juce::StringArray&)
{
    return false;
}

void TessaroEditor::filesDropped (const juce::StringArray&, int, int) {}
