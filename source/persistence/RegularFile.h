#pragma once

#include <juce_core/juce_core.h>

#include <filesystem>
#include <system_error>

// Whether `file`, with every link on its path followed, is a regular file. Anything else (a named
// pipe, a device, a socket, a folder) can block its reader until another program writes to it, or
// never end, so the sample, kit and project readers refuse it before they open it.
inline bool isRegularFile (const juce::File& file)
{
    std::error_code failed;
    return std::filesystem::is_regular_file (file.getFullPathName().toStdString(), failed);
}
