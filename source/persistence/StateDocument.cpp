// The "TESSARO" state document: its writer, and its reader, which checks and decodes the whole
// document into staging records before it changes anything.
#include "StateDocument.h"

#include "AudioText.h"
#include "DocumentLimits.h"
#include "NumberReading.h"
#include "SampleReading.h"
#include "TreeStreamCheck.h"

#include <algorithm>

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
using stateDocument::StagedSequence;
using Engine = TessaroEngine;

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

// The numbers as text, separated by spaces, each `offset` more than it is (pattern indices written
// as pattern numbers).
template <typename Numbers>
juce::String numberText (const Numbers& numbers, int offset = 0)
{
    juce::StringArray words;
    for (const auto number : numbers)
        words.add (juce::String ((int)number + offset));
    return words.joinIntoString (" ");
}

// The bank beyond pattern 1's words, each value only where it differs from a fresh instance's: the
// selected pattern, the chain and its switch, and a "PATTERN" for each pattern with words (patterns
// 2 to 16) or velocities below full, with the words and velocities of those tracks that have them.
// Nothing differs: no properties and no children.
juce::ValueTree sequenceNode (const Engine& engine)
{
    juce::ValueTree node ("SEQUENCE");
    if (const int selected = engine.selectedPattern.load(); selected != 0)
        node.setProperty ("selected", selected + 1, nullptr);
    if (const auto chain = engine.chainIndices(); !chain.empty())
        node.setProperty ("chain", numberText (chain, 1), nullptr);
    if (engine.chainOn.load())
        node.setProperty ("chainOn", true, nullptr);

    for (int p = 0; p < Engine::numPatterns; ++p)
    {
        const auto& pattern = engine.patterns[(size_t)p];
        juce::ValueTree child ("PATTERN");
        child.setProperty ("number", p + 1, nullptr);
        for (int t = 0; t < Engine::numPads; ++t)
        {
            const auto track = juce::String (t + 1);
            if (const int word = pattern.words[(size_t)t].load(); p > 0 && word != 0)
                child.setProperty ("track" + track, word, nullptr);
            std::array<int, Engine::numSteps> velocities{};
            for (size_t step = 0; step < velocities.size(); ++step)
                velocities[step] = pattern.velocities[(size_t)t][step].load();
            if (std::any_of (velocities.begin(), velocities.end(),
                             [] (int v) { return v != Engine::fullVelocity; }))
                child.setProperty ("velocity" + track, numberText (velocities), nullptr);
        }
        if (child.getNumProperties() > 1)
            node.appendChild (child, nullptr);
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

// The document's "SEQUENCE", when it has one, limited as any other values: a selected pattern or a
// chain entry out of the bank is limited to it, a velocity to 1..127, a chain to its first
// maxChainLength entries; a "PATTERN" numbered outside the bank is passed over. Pattern 1's words are
// the pads'.
StagedSequence readSequence (const juce::ValueTree& node)
{
    StagedSequence staged;
    if (!node.isValid())
        return staged;

    using numberReading::integerOr;
    staged.selected = (int)integerOr (node.getProperty ("selected"), 1, 1, Engine::numPatterns) - 1;
    for (const auto number : numberReading::integerList (node.getProperty ("chain"), Engine::maxChainLength,
                                                         1, 1, Engine::numPatterns))
        staged.chain.push_back ((int)number - 1);
    staged.chainOn = (bool)node.getProperty ("chainOn");

    for (const auto& child : node)
    {
        const auto number = integerOr (child.getProperty ("number"), 0);
        if (!child.hasType ("PATTERN") || number < 1 || number > Engine::numPatterns)
            continue;
        const auto p = (size_t)(number - 1);
        for (size_t t = 0; t < (size_t)Engine::numPads; ++t)
        {
            const auto track = juce::String ((int)t + 1);
            if (p > 0)
                staged.words[p][t] = (uint16_t)(integerOr (child.getProperty ("track" + track), 0) & 0xffff);
            const auto velocities =
                numberReading::integerList (child.getProperty ("velocity" + track), Engine::numSteps,
                                            Engine::fullVelocity, 1, Engine::fullVelocity);
            for (size_t step = 0; step < velocities.size(); ++step)
                staged.velocities[p][t][step] = (uint8_t)velocities[step];
        }
    }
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
    if (const auto sequence = sequenceNode (engine);
        sequence.getNumProperties() > 0 || sequence.getNumChildren() > 0)
        document.appendChild (sequence, nullptr);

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

    staged.sequence = readSequence (document.getChildWithName ("SEQUENCE"));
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
            written (0, (int)i, replaced, word);
    }

    const auto& sequence = staged.sequence;
    for (size_t p = 0; p < engine.patterns.size(); ++p)
        for (size_t t = 0; t < (size_t)TessaroEngine::numPads; ++t)
        {
            auto& pattern = engine.patterns[p];
            for (size_t step = 0; step < (size_t)TessaroEngine::numSteps; ++step)
                pattern.velocities[t][step].store (sequence.velocities[p][t][step]);
            if (p == 0)
                continue;
            const auto word = sequence.words[p][t];
            const auto replaced = pattern.words[t].exchange (word);
            if (written)
                written ((int)p, (int)t, replaced, word);
        }
    engine.setChain (sequence.chain);
    engine.chainOn.store (sequence.chainOn);
    engine.selectPattern (sequence.selected);
}

stateDocument::StagedSequence::StagedSequence()
{
    for (auto& pattern : velocities)
        for (auto& track : pattern)
            track.fill ((uint8_t)TessaroEngine::fullVelocity);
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
