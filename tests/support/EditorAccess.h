#pragma once

#include "editor/Editor.h"
#include "support/FrontPanelAccess.h"

// The tests' way in to the window's own controls, its front panel and the steps it takes on its
// own, which the window keeps to itself.
struct EditorTestAccess
{
    static EditorParts& parts (TessaroEditor& editor)
    {
        return editor;
    }

    static FrontPanel& panel (TessaroEditor& editor)
    {
        return editor.frontPanel;
    }

    static void refresh (TessaroEditor& editor)
    {
        editor.refresh();
    }

    static void trigger (TessaroEditor& editor, int pad, bool down)
    {
        editor.trigger (pad, down);
    }
};

// The window's own controls, its front panel and the panel's controls, through the test access.
inline EditorParts& partsOf (TessaroEditor& editor)
{
    return EditorTestAccess::parts (editor);
}

inline FrontPanel& frontPanelOf (TessaroEditor& editor)
{
    return EditorTestAccess::panel (editor);
}

inline PanelControls& panelOf (TessaroEditor& editor)
{
    return FrontPanelTestAccess::controls (EditorTestAccess::panel (editor));
}
