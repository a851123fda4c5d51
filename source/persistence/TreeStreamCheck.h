#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <cstddef>

// The framework's tree reader trusts every count it reads: a few crafted bytes make it reserve
// gigabytes, recurse until the stack runs out or spin for minutes. Host state and project files
// come from disk and from other machines, so their bytes are walked here first, with every count
// checked against the bytes that remain and against the document's limits, and only a stream that
// passes is handed to the framework.
namespace treeStream
{
// True when `data` begins with one complete tree node whose every property value is of a kind the
// state document holds (integer, boolean, double, text) and which stays within the document's
// shape limits. Bytes after that node are allowed and ignored, as the framework's reader does.
bool isWellFormed (const void* data, std::size_t size);

// The tree in `data` when it is well formed and no larger than a document can be; otherwise an
// invalid tree.
juce::ValueTree read (const void* data, std::size_t size);
} // namespace treeStream
