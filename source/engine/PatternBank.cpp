// The pattern bank's surface: the selected pattern and the chain, stored from the window, the host's
// program list and persistence, read by the sequencer on the audio thread.
#include "Engine.h"

#include <algorithm>

namespace
{
int bankIndex (int index)
{
    return std::clamp (index, 0, TessaroEngine::numPatterns - 1);
}
} // namespace

TessaroEngine::Pattern::Pattern()
{
    for (auto& track : velocities)
        for (auto& velocity : track)
            velocity.store ((uint8_t)fullVelocity);
}

void TessaroEngine::selectPattern (int index)
{
    selectedPattern.store (bankIndex (index));
}

TessaroEngine::Pattern& TessaroEngine::selected()
{
    return patterns[(size_t)bankIndex (selectedPattern.load())];
}

void TessaroEngine::setChain (const std::vector<int>& indices)
{
    const int length = std::min ((int)indices.size(), maxChainLength);
    // The entries first: the audio thread reads no entry past the length it loads, and every entry
    // it may read is a pattern of the bank.
    for (int i = 0; i < length; ++i)
        chain[(size_t)i].store ((uint8_t)bankIndex (indices[(size_t)i]));
    chainLength.store (length);
}

std::vector<int> TessaroEngine::chainIndices() const
{
    std::vector<int> indices;
    const int length = std::clamp (chainLength.load(), 0, maxChainLength);
    for (int i = 0; i < length; ++i)
        indices.push_back (bankIndex (chain[(size_t)i].load()));
    return indices;
}
