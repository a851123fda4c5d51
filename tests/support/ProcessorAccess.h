#pragma once

#include "plugin/Processor.h"

// What tests reach of the shell beyond what a host sees: the edit history its windows record in.
struct ProcessorTestAccess
{
    static EditHistory& history (TessaroProcessor& processor)
    {
        return processor.history;
    }
};
