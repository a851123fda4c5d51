// The computer keyboard: pad keys, keypad digits and arrows, backspace, space for play and stop, and
// the undo and redo keys.

#include "../panel/PanelGeometry.h"
#include "Editor.h"

namespace
{
// The key of pad k is the letter at index k, as the pad tooltips name them.
constexpr const char* padKeys = "ASDFGHJK";

// Keys that press a keypad key only while no modifier is held.
struct PlainKey
{
    int keyCode;
    int keypadKey;
};

const PlainKey plainKeys[] = {
    { juce::KeyPress::returnKey, panelGeometry::enterKey },
    { juce::KeyPress::leftKey, panelGeometry::previousKey },
    { juce::KeyPress::rightKey, panelGeometry::nextKey },
    { juce::KeyPress::upKey, panelGeometry::incKey },
    { juce::KeyPress::downKey, panelGeometry::decKey },
};

// Keys of the edit history, held with Ctrl (Cmd on a Mac): Z undoes, Shift+Z and Y redo.
struct HistoryKey
{
    juce::juce_wchar letter;
    bool shift;
    bool undo;
};

constexpr HistoryKey historyKeys[] = {
    { 'Z', false, true },
    { 'Z', true, false },
    { 'Y', false, false },
};

const HistoryKey* historyKey (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    if (!mods.isCommandDown() || mods.isAltDown())
        return nullptr;
    const auto letter = juce::CharacterFunctions::toUpperCase ((juce::juce_wchar)key.getKeyCode());
    for (const auto& k : historyKeys)
        if (k.letter == letter && k.shift == mods.isShiftDown())
            return &k;
    return nullptr;
}
} // namespace

bool TessaroEditor::keyPressed (const juce::KeyPress& key)
{
    if (const auto* undoKey = historyKey (key))
    {
        undoOrRedo (undoKey->undo);
        return true;
    }

    // Keypad clicks arrive asynchronously, after this returns, like a click of the mouse.
    const auto typed = key.getTextCharacter();
    if (typed >= '0' && typed <= '9')
    {
        frontPanel.clickKeypad (typed - '0');
        return true;
    }

    if (key.getModifiers().isAnyModifierKeyDown())
        return false;

    const int code = key.getKeyCode();
    for (const auto& plain : plainKeys)
        if (code == plain.keyCode)
        {
            frontPanel.clickKeypad (plain.keypadKey);
            return true;
        }

    if (code == juce::KeyPress::backspaceKey)
    {
        frontPanel.clearEntry();
        return true;
    }

    if (code == juce::KeyPress::spaceKey)
    {
        // Unlike PLAY, the space bar leaves `paused` alone: a paused pattern counts as playing.
        if (processor.playing)
        {
            processor.stop();
        }
        else
        {
            setSyncOff();
            processor.playing = true;
        }
        return true;
    }

    return false;
}

bool TessaroEditor::keyStateChanged (bool)
{
    // Every key event re-reads all eight keys, so a release missed while another window had the
    // focus is caught at the next event this window sees.
    bool changed = false;
    for (int k = 0; k < TessaroEngine::numPads; ++k)
    {
        const bool down = isKeyDown (padKeys[k]);
        if (down != keyHeld[(size_t)k])
        {
            keyHeld[(size_t)k] = down;
            trigger (k, down);
            changed = true;
        }
    }
    return changed;
}
