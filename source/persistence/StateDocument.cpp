// The "TESSARO" state document: its writer, and its reader, which checks and decodes the whole
// document into staging records before it changes anything.
#include "StateDocument.h"

#include "AudioText.h"
#include "DocumentLimits.h"
#include "NumberReading.h"
#include "SampleReading.h"
#include "TreeStreamCheck.h"

namespace
{
using Pad = TessaroEngine::Pad;
using Sample = TessaroEngine::Sample;

constexpr int documentVersion = 1;
constexpr int maxNameCharacters = 80;
constexpr int wavBitsPerSample = 24;

// The pad settings, in the order the writer puts them after "index" and "pattern"
// (padsettings::table). Numbers missing, not finite or out of range read as the setting's fallback
// or are limited to its range. An optional setting is written only when it differs from its
// fallback, so documents of pads that never use it stay as they were.
using padsettings::Kind;
using padsettings::Setting;
constexpr const auto& settings = padsettings::table;

using stateDocument::StagedPad;

//==================================================================================================
// Writing

// Writes `audio` through the writer's integer interface, each value rounded to the nearest 24-bit
// step. The framework's float path scales by 2^31 - 1 and then drops the low byte, which loses one
// step on every value above half scale each time a restored sample is saved again; rounded steps
// read back exactly and write again unchanged.
bool write24Bit (juce::AudioFormatWriter& writer, const juce::AudioBuffer<float>& audio)
{
    constexpr int chunk = 4096;
    constexpr double steps = 8388608.0; // 2^23
    const int channels = audio.getNumChannels();
    std::vector<int> scratch ((size_t)(chunk * channels));
    std::vector<const int*> pointers ((size_t)channels + 1, nullptr);

    for (int done = 0; done < audio.getNumSamples(); done += chunk)
    {
        const int frames = juce::jmin (chunk, audio.getNumSamples() - done);
        for (int c = 0; c < channels; ++c)
        {
            int* out = scratch.data() + c * chunk;
            const float* in = audio.getReadPointer (c, done);
            for (int f = 0; f < frames; ++f)
                out[f] =
                    juce::jlimit (-(1 << 23), (1 << 23) - 1, (int)std::lround ((double)in[f] * steps)) * 256;
            pointers[(size_t)c] = out;
        }
        if (!writer.write (pointers.data(), frames))
            return false;
    }
    return true;
}

// The sample's source version as a complete 24-bit WAV file in memory; empty when no writer can
// be made for it.
juce::MemoryBlock wavFile (const Sample& sample)
{
    const auto& audio = sample.buffers[0];
    juce::MemoryBlock file;
    file.ensureSize ((size_t)audio.getNumSamples() * (size_t)audio.getNumChannels() * 3 + 256);

    auto stream = std::make_unique<juce::MemoryOutputStream> (file, false);
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (
        stream.get(), sample.rates[0], (unsigned int)audio.getNumChannels(), wavBitsPerSample, {}, 0));
    if (writer == nullptr)
        return {};
    stream.release(); // the writer owns it now

    const bool written = write24Bit (*writer, audio);
    writer->flush();
    writer.reset(); // completes the header and trims the block to the file's size
    if (!written)
        return {};
    return file;
}

juce::ValueTree padNode (const TessaroEngine& processor, int index)
{
    const auto& pad = processor.pads[(size_t)index];
    juce::ValueTree node ("PAD");
    node.setProperty ("index", index, nullptr);
    node.setProperty ("pattern", (int)processor.pattern[(size_t)index].load(), nullptr);

    for (const auto& s : settings)
    {
        if (s.kind == Kind::real)
            node.setProperty (s.key, s.load (pad), nullptr);
        else if (s.kind == Kind::whole)
        {
            if (const int value = (int)s.load (pad); !s.optional || value != (int)s.fallback)
                node.setProperty (s.key, value, nullptr);
        }
        else
            node.setProperty (s.key, s.load (pad) != 0.0, nullptr);
    }

    if (const auto sample = processor.padSample (index))
    {
        node.setProperty ("name", sample->name, nullptr);
        const auto file = wavFile (*sample);
        if (file.getSize() > 0)
            node.setProperty ("audio", audioText::encode (file), nullptr);
    }
    return node;
}

//==================================================================================================
// Reading

float realSetting (const juce::var& value, const Setting& s)
{
    const auto number = numberReading::finite (value).value_or (s.fallback);
    return (float)juce::jlimit (s.low, s.high, number);
}

double settingValue (const juce::ValueTree& node, const Setting& s)
{
    const auto& value = node.getProperty (s.key);
    switch (s.kind)
    {
        case Kind::real:
            return realSetting (value, s);
        case Kind::whole:
            return (double)numberReading::integerOr (value, (juce::int64)s.fallback, (juce::int64)s.low,
                                                     (juce::int64)s.high);
        case Kind::flag:
            break;
    }
    return (bool)value ? 1.0 : 0.0;
}

// The pad's stored audio, decoded and converted; empty when any check fails.
std::shared_ptr<const Sample> decodeSample (const juce::ValueTree& node, juce::AudioFormatManager& formats)
{
    juce::MemoryBlock file;
    if (!audioText::decode (node.getProperty ("audio").toString(), documentLimits::maxAudioBytes, file))
        return {};

    sampleReading::Decoded decoded;
    if (sampleReading::read (formats, file, decoded) != sampleReading::Outcome::read)
        return {};

    const auto name = node.getProperty ("name").toString().substring (0, maxNameCharacters);
    return TessaroEngine::makeSample (name, std::move (decoded.audio), decoded.rate);
}

StagedPad readPad (const juce::ValueTree& node)
{
    StagedPad staged;
    staged.pattern = (uint16_t)(numberReading::integerOr (node.getProperty ("pattern"), 0) & 0xffff);
    for (size_t i = 0; i < settings.size(); ++i)
        staged.values[i] = settingValue (node, settings[i]);
    return staged;
}

void commitPad (Pad& pad, const StagedPad& staged)
{
    for (size_t i = 0; i < settings.size(); ++i)
        settings[i].store (pad, staged.values[i]);
}

// The host parameters of a stored "PARAMETERS" node, reduced to what the processor's own state
// holds: one "PARAM" per known parameter ID (the last one wins, as with the framework), with a
// finite "value" or none, in which case the framework uses the parameter's default. Anything else
// would stay in the parameter state, be written into every later document and could make it
// unreadable.
juce::ValueTree cleanParameters (const juce::ValueTree& stored,
                                 juce::AudioProcessorValueTreeState& parameters)
{
    juce::ValueTree clean (parameters.state.getType());
    for (const auto& entry : stored)
    {
        const auto id = entry.getProperty ("id").toString();
        if (!entry.hasType ("PARAM") || parameters.getParameter (id) == nullptr)
            continue;

        clean.removeChild (clean.getChildWithProperty ("id", id), nullptr);
        juce::ValueTree param ("PARAM");
        param.setProperty ("id", id, nullptr);
        if (const auto value = numberReading::finite (entry.getProperty ("value")))
            param.setProperty ("value", *value, nullptr);
        clean.appendChild (param, nullptr);
    }
    return clean;
}
} // namespace

void stateDocument::write (TessaroEngine& engine, juce::MemoryBlock& destination)
{
    juce::ValueTree document ("TESSARO");
    document.setProperty ("version", documentVersion, nullptr);
    document.appendChild (engine.parameters.copyState(), nullptr);

    size_t expectedBytes = documentLimits::documentAllowance;
    for (int i = 0; i < TessaroEngine::numPads; ++i)
    {
        auto node = padNode (engine, i);
        expectedBytes +=
            documentLimits::padAllowance + node.getProperty ("audio").toString().getNumBytesAsUTF8();
        document.appendChild (node, nullptr);
    }

    // Reserving the whole size at once spares the stream its stepwise growth over a document of
    // hundreds of megabytes; the stream trims the block to what it wrote.
    destination.ensureSize (expectedBytes);
    juce::MemoryOutputStream stream (destination, false);
    document.writeToStream (stream);
}

std::optional<stateDocument::StagedInstrument> stateDocument::stage (TessaroEngine& engine,
                                                                     const juce::ValueTree& document)
{
    if (!document.hasType ("TESSARO") || numberReading::integerOr (document.getProperty ("version"), 0) != 1)
        return std::nullopt;

    StagedInstrument staged;
    std::array<bool, TessaroEngine::numPads> seen{};
    for (const auto& child : document)
    {
        if (!child.hasType ("PAD"))
            continue;

        const auto index = numberReading::integerOr (child.getProperty ("index"), -1);
        if (index < 0 || index >= TessaroEngine::numPads || seen[(size_t)index])
            return std::nullopt;

        auto sample = decodeSample (child, engine.formatManager);
        if (sample == nullptr)
            return std::nullopt;

        staged.pads[(size_t)index] = readPad (child);
        staged.pads[(size_t)index].sample = std::move (sample);
        seen[(size_t)index] = true;
    }

    if (std::find (seen.begin(), seen.end(), false) != seen.end())
        return std::nullopt;

    if (const auto stored = document.getChildWithName ("PARAMETERS"); stored.isValid())
        staged.parameters = cleanParameters (stored, engine.parameters);
    return staged;
}

void stateDocument::commit (TessaroEngine& engine, const StagedInstrument& staged,
                            const PatternWritten& written)
{
    if (staged.parameters.isValid())
        engine.parameters.replaceState (staged.parameters);

    engine.stop();

    for (size_t i = 0; i < (size_t)TessaroEngine::numPads; ++i)
    {
        engine.install ((int)i, staged.pads[i].sample);
        commitPad (engine.pads[i], staged.pads[i]);
        const auto word = staged.pads[i].pattern;
        const auto replaced = engine.pattern[i].exchange (word);
        if (written)
            written ((int)i, replaced, word);
    }
}

void stateDocument::commitThrough (TessaroEngine& engine, const StagedInstrument& staged,
                                   const CommitThrough& through)
{
    const Commit commitStaged = [&] (const PatternWritten& written) { commit (engine, staged, written); };
    if (through)
        through (commitStaged);
    else
        commitStaged ({});
}

bool stateDocument::restore (TessaroEngine& engine, const juce::ValueTree& document,
                             const CommitThrough& through)
{
    const auto staged = stage (engine, document);
    if (!staged)
        return false;
    commitThrough (engine, *staged, through);
    return true;
}
