#pragma once

#include <juce_core/juce_core.h>

#include <cmath>
#include <optional>
#include <vector>

// Numbers read from documents and kit files: outside data, so a value that is missing, not a
// number or infinite counts as absent, and integers are taken without undefined conversions.
namespace numberReading
{
// The value through the framework's conversion to double, when it is present and finite.
inline std::optional<double> finite (const juce::var& value)
{
    if (value.isVoid() || value.isUndefined())
        return std::nullopt;

    const auto number = (double)value;
    if (!std::isfinite (number))
        return std::nullopt;
    return number;
}

// The integer part of the value (truncated like the framework's conversion), limited to
// `low` .. `high`; `fallback` when the value is absent or not finite.
inline juce::int64 integerOr (const juce::var& value, juce::int64 fallback, juce::int64 low = -(1ll << 53),
                              juce::int64 high = 1ll << 53)
{
    const auto number = finite (value);
    if (!number.has_value())
        return fallback;
    return (juce::int64)std::trunc (juce::jlimit ((double)low, (double)high, *number));
}

// The first `maxCount` numbers of a text of numbers separated by white space, each as integerOr()
// reads it; a word that is not a number reads as `fallback`. Words past `maxCount` are not read.
inline std::vector<juce::int64> integerList (const juce::var& value, size_t maxCount, juce::int64 fallback,
                                             juce::int64 low, juce::int64 high)
{
    std::vector<juce::int64> numbers;
    const auto text = value.toString();
    auto p = text.getCharPointer();
    while (numbers.size() < maxCount)
    {
        p = p.findEndOfWhitespace();
        if (p.isEmpty())
            break;
        const auto start = p;
        while (!p.isEmpty() && !p.isWhitespace())
            ++p;
        const juce::String word (start, p);
        numbers.push_back (word.containsOnly ("0123456789+-.eE") ? integerOr (word, fallback, low, high)
                                                                 : fallback);
    }
    return numbers;
}
} // namespace numberReading
