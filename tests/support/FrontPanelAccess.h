#pragma once

#include "panel/FrontPanel.h"

// The tests' way in to the front panel's controls and the state they show, which the panel keeps
// to itself.
struct FrontPanelTestAccess
{
    static PanelControls& controls (FrontPanel& panel)
    {
        return panel;
    }
};
