// Choke groups: a voice started on a pad of group g cuts off, on that same frame, every sounding
// voice of another pad of group g with a linear fade of 5 ms; group 0 cuts nothing and is never cut.
#include "EngineFixture.h"
#include "engine/SoftClip.h"
#include "support/EngineAccess.h"

#include <optional>

namespace
{
// Frames of the fade at the fixture's 48 kHz: 5 ms.
constexpr int fadeFrames = 240;
constexpr float held = 0.5f; // pad 0's sample value
constexpr int chokeAt = 100; // the frame pad 1 starts on, long after pad 0's attack

class ChokeGroups : public EngineFixture
{
protected:
    void SetUp() override
    {
        EngineFixture::SetUp();
        load (std::vector<float> (48000, held), rate, 0);
        load (std::vector<float> (48000, 0.0f), rate, 1); // silent: only pad 0 is heard
    }

    // The voice sounding pad `padIndex`, if any.
    const TessaroProcessor::Voice* voiceOf (int padIndex)
    {
        for (const auto& v : EngineTestAccess::voices (processor))
            if (v.active && v.pad == padIndex)
                return &v;
        return nullptr;
    }

    // Left output of pad 0's held value at amplitude `amplitude`, as the mix leaves the soft clip.
    static float heard (float amplitude)
    {
        float left, right;
        softclip::clipFrame (held * amplitude * centre, held * amplitude * centre, left, right);
        return left;
    }

    // Plays pad 0 from frame 0 and pad 1 from chokeAt, one frame at a time; the left outputs.
    std::vector<float> play (int frames)
    {
        std::vector<float> left;
        EngineTestAccess::trigger (processor, 0, 36, 1.0f, false);
        for (int frame = 0; frame < frames; ++frame)
        {
            if (frame == chokeAt)
                EngineTestAccess::trigger (processor, 1, 37, 1.0f, false);
            left.push_back (renderFrame());
        }
        return left;
    }
};

struct Groups
{
    int first, second;
    bool cuts;
};

std::ostream& operator<< (std::ostream& os, const Groups& g)
{
    return os << "groups " << g.first << " and " << g.second;
}

class ChokeGroupPairs : public ChokeGroups, public testing::WithParamInterface<Groups>
{
};

TEST_P (ChokeGroupPairs, CutOnTheNotesFrameWithAFiveMillisecondFadeOnlyWithinOneGroup)
{
    pad (0).chokeGroup = GetParam().first;
    pad (1).chokeGroup = GetParam().second;
    const auto left = play (chokeAt + fadeFrames + 50);

    for (int frame = attackFrames; frame < chokeAt; ++frame)
        ASSERT_EQ (left[(size_t)frame], heard (1.0f)) << frame;

    if (!GetParam().cuts)
    {
        for (int frame = chokeAt; frame < (int)left.size(); ++frame)
            ASSERT_EQ (left[(size_t)frame], heard (1.0f)) << frame;
        EXPECT_NE (voiceOf (0), nullptr);
        return;
    }

    // The k-th frame of the fade (k = 1 on the note's frame) sounds at (240 - k) / 240; then silence.
    for (int k = 1; k <= fadeFrames; ++k)
        ASSERT_EQ (left[(size_t)(chokeAt + k - 1)], heard ((float)(fadeFrames - k) / (float)fadeFrames)) << k;
    for (int frame = chokeAt + fadeFrames; frame < (int)left.size(); ++frame)
        ASSERT_EQ (left[(size_t)frame], 0.0f) << frame;
    EXPECT_EQ (voiceOf (0), nullptr);
}

INSTANTIATE_TEST_SUITE_P (Pairs, ChokeGroupPairs,
                          testing::Values (Groups{ 1, 1, true }, Groups{ 8, 8, true }, Groups{ 0, 0, false },
                                           Groups{ 1, 2, false }, Groups{ 0, 1, false },
                                           Groups{ 1, 0, false }));

TEST_F (ChokeGroups, APadDoesNotCutItself)
{
    pad (0).chokeGroup = 1;
    EngineTestAccess::trigger (processor, 0, 36, 1.0f, false);
    for (int frame = 0; frame < chokeAt; ++frame)
        renderFrame();
    EngineTestAccess::trigger (processor, 0, 36, 1.0f, false);
    for (int frame = 0; frame < 2 * fadeFrames; ++frame)
        renderFrame();
    EXPECT_TRUE (voice (0).active);
    EXPECT_TRUE (voice (1).active);
    EXPECT_EQ (voice (0).chokeFrames, 0);
}

TEST_F (ChokeGroups, AVoiceAlreadyReleasingIsCutToo)
{
    pad (0).chokeGroup = pad (1).chokeGroup = 3;
    pad (0).loop = true;
    pad (0).releaseMs = 3000.0f;
    EngineTestAccess::trigger (processor, 0, 36, 1.0f, false);
    for (int frame = 0; frame < chokeAt; ++frame)
        renderFrame();
    EngineTestAccess::noteOff (processor, 36);
    renderFrame();
    ASSERT_EQ (voice (0).envelopeStage, 3);

    EngineTestAccess::trigger (processor, 1, 37, 1.0f, false);
    for (int k = 1; k < fadeFrames; ++k)
        renderFrame();
    ASSERT_NE (voiceOf (0), nullptr) << "the fade's last frame is still to come";
    renderFrame();
    EXPECT_EQ (voiceOf (0), nullptr);
}

// Through processBlock, one frame a block: the frame pad 1's voice starts on, and the frame after
// which pad 0's voice has ended.
class ChokeGroupsInBlocks : public ChokeGroups
{
protected:
    struct Frames
    {
        std::optional<int> started, ended;
    };

    Frames run (int frames, int noteAt)
    {
        Frames seen;
        juce::AudioBuffer<float> block (2, 1);
        for (int frame = 0; frame < frames; ++frame)
        {
            juce::MidiBuffer midi;
            if (frame == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, 36, 1.0f), 0);
            if (frame == noteAt)
                midi.addEvent (juce::MidiMessage::noteOn (1, 37, 1.0f), 0);
            processor.processBlock (block, midi);
            if (!seen.started && voiceOf (1) != nullptr)
                seen.started = frame;
            if (frame > 0 && !seen.ended && voiceOf (0) == nullptr)
                seen.ended = frame;
        }
        return seen;
    }
};

TEST_F (ChokeGroupsInBlocks, AMidiNoteCuts)
{
    pad (0).chokeGroup = pad (1).chokeGroup = 1;
    const auto seen = run (2000, 700);
    ASSERT_EQ (seen.started, 700);
    EXPECT_EQ (seen.ended, 700 + fadeFrames - 1);
}

TEST_F (ChokeGroupsInBlocks, ASequencerStepCuts)
{
    pad (0).chokeGroup = pad (1).chokeGroup = 1;
    for (auto& word : processor.pattern)
        word = 0;
    processor.pattern[1] = 1u << 1; // pad 1 on step 1
    setParameter ("sync", 0.0f);
    processor.playing = true;
    const auto seen = run (12000, -1);
    ASSERT_TRUE (seen.started.has_value());
    EXPECT_EQ (seen.ended, *seen.started + fadeFrames - 1);
}
} // namespace
