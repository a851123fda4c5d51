#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cmath>
#include <utility>

// The host parameters' types: the framework's own, except that a value that is not a number keeps
// the parameter where it was. The framework's parameters take what a host writes through either
// plug-in format, and a NaN passes their range clamps: one NaN for Master would make every output
// sample NaN, one for the tempo would stop the instrument's own clock for good. Infinite values
// are clamped to the range as before, and every finite value behaves exactly as in the
// framework's types (same ranges, steps, texts and host-visible kind).
namespace hostparameters
{
// `plain` as it is, except that snapping a NaN gives `current()` (the value before the write):
// the framework snaps every value a host writes after mapping it into the range.
template <typename Current>
juce::NormalisableRange<float> keepingValueOnNaN (const juce::NormalisableRange<float>& plain,
                                                  Current current)
{
    juce::NormalisableRange<float> kept (
        plain.start, plain.end, [plain] (float, float, float v) { return plain.convertFrom0to1 (v); },
        [plain] (float, float, float v) { return plain.convertTo0to1 (v); },
        [plain, current] (float, float, float v)
        { return std::isnan (v) ? current() : plain.snapToLegalValue (v); });
    kept.interval = plain.interval;
    kept.skew = plain.skew;
    kept.symmetricSkew = plain.symmetricSkew;
    return kept;
}

// A ranged parameter of the framework's (`Base`, float or int) whose range snaps a NaN to the
// value the parameter holds.
template <typename Base>
class Ranged final : public Base
{
public:
    template <typename... Arguments>
    explicit Ranged (Arguments&&... arguments)
        : Base (std::forward<Arguments> (arguments)...),
          kept (keepingValueOnNaN (Base::getNormalisableRange(), [this] { return (float)this->get(); }))
    {
    }

    const juce::NormalisableRange<float>& getNormalisableRange() const override
    {
        return kept;
    }

private:
    const juce::NormalisableRange<float> kept;
};

using Float = Ranged<juce::AudioParameterFloat>;
using Int = Ranged<juce::AudioParameterInt>;

// A switch stores what the host writes as it is, so a NaN is put back to the last value.
class Bool final : public juce::AudioParameterBool
{
public:
    Bool (const juce::ParameterID& id, const juce::String& caption, bool initial)
        : juce::AudioParameterBool (id, caption, initial), last (initial ? 1.0f : 0.0f)
    {
    }

private:
    void valueChanged (bool) override
    {
        auto& parameter = static_cast<juce::AudioProcessorParameter&> (*this);
        const float written = parameter.getValue();
        if (std::isnan (written))
            parameter.setValue (last.load());
        else
            last = written;
    }

    std::atomic<float> last;
};
} // namespace hostparameters
