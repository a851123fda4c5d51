#include "Editor.h"

// Computer-keyboard playing is not wired yet: keys pass on to the host.
bool TessaroEditor::keyPressed (const juce::KeyPress&)
{
    return false;
}

bool TessaroEditor::keyStateChanged (bool)
{
    return false;
}
