// The walk over the framework's binary value-tree form that a host state or project file must pass
// before the framework reads it: every count checked against the bytes left and the document's
// limits.
#include "TreeStreamCheck.h"

#include "DocumentLimits.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>

namespace
{
// Value kinds as the framework marks them in the stream.
enum Marker : std::uint8_t
{
    integer = 1,
    booleanTrue = 2,
    booleanFalse = 3,
    realNumber = 4,
    text = 5,
};

// Byte count of a value of each fixed-size kind, marker included.
constexpr int integerBytes = 5;
constexpr int booleanBytes = 1;
constexpr int realBytes = 9;

// The smallest node: a one-byte type and its zero, no properties, no children.
constexpr std::size_t smallestNodeBytes = 4;

class Walk
{
public:
    Walk (const std::uint8_t* begin, std::size_t size) : next (begin), end (begin + size) {}

    bool node (int depth)
    {
        if (depth > documentLimits::maxDepth || ++nodes > documentLimits::maxNodes)
            return false;

        int properties = 0;
        if (!name() || !count (properties) || properties > documentLimits::maxPropertiesPerNode)
            return false;

        for (int i = 0; i < properties; ++i)
            if (!name() || !value())
                return false;

        int children = 0;
        if (!count (children) || (std::size_t)children > remaining() / smallestNodeBytes ||
            children > documentLimits::maxNodes - nodes)
            return false;

        for (int i = 0; i < children; ++i)
            if (!node (depth + 1))
                return false;

        return true;
    }

private:
    std::size_t remaining() const
    {
        return (std::size_t) (end - next);
    }

    // A non-empty UTF-8 text and its terminating zero (node types and property names).
    bool name()
    {
        const auto limit = std::min (remaining(), documentLimits::maxNameBytes + 1);
        const auto* zero = static_cast<const std::uint8_t*> (std::memchr (next, 0, limit));
        if (zero == nullptr || zero == next || !isUtf8 (next, (std::size_t) (zero - next)))
            return false;
        next = zero + 1;
        return true;
    }

    // A compressed integer that the writer could have written for a count: not negative, at
    // most four magnitude bytes, within the range of int.
    bool count (int& result)
    {
        if (remaining() < 1)
            return false;

        const auto head = *next++;
        if ((head & 0x80) != 0 || head > 4 || remaining() < head)
            return false;

        std::uint32_t magnitude = 0;
        for (int i = 0; i < head; ++i)
            magnitude |= (std::uint32_t)*next++ << (8 * i);

        if (magnitude > (std::uint32_t)std::numeric_limits<int>::max())
            return false;
        result = (int)magnitude;
        return true;
    }

    bool value()
    {
        int bytes = 0;
        if (!count (bytes) || bytes < 1 || (std::size_t)bytes > remaining())
            return false;

        const auto* payload = next + 1;
        const auto payloadBytes = (std::size_t)bytes - 1;
        bool valid = false;
        switch (*next)
        {
            case integer:
                valid = bytes == integerBytes;
                break;
            case booleanTrue:
            case booleanFalse:
                valid = bytes == booleanBytes;
                break;
            case realNumber:
                valid = bytes == realBytes;
                break;
            case text:
                valid =
                    payloadBytes >= 1 && payload[payloadBytes - 1] == 0 && isUtf8 (payload, payloadBytes - 1);
                break;
            default:
                break; // arrays, binary blocks, 64-bit integers and unknown kinds
        }

        next += bytes;
        return valid;
    }

    static bool isUtf8 (const std::uint8_t* text, std::size_t bytes)
    {
        return bytes <= (std::size_t)std::numeric_limits<int>::max() &&
               juce::CharPointer_UTF8::isValidString (reinterpret_cast<const char*> (text), (int)bytes);
    }

    const std::uint8_t* next;
    const std::uint8_t* const end;
    int nodes = 0;
};
} // namespace

namespace treeStream
{
bool isWellFormed (const void* data, std::size_t size)
{
    if (data == nullptr || size == 0)
        return false;
    return Walk (static_cast<const std::uint8_t*> (data), size).node (1);
}

juce::ValueTree read (const void* data, std::size_t size)
{
    if (size > documentLimits::maxDocumentBytes || !isWellFormed (data, size))
        return {};
    return juce::ValueTree::readFromData (data, size);
}
} // namespace treeStream
