// The walk over a host's atoms stays inside the sizes each container states, whatever sizes the
// atoms inside claim: events and properties that claim more than is left (up to 4 GiB, and the
// sizes whose 32-bit padding wraps to nothing) end the walk.
#include "lv2/AtomWalk.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
// A sequence or an object built in an 8-byte aligned buffer, atom by atom, with the container's
// size set from what was written; `claim` overrides the size an inner atom states.
class Buffer
{
public:
    template <typename T>
    T& at (size_t offset)
    {
        if (words.size() * 8 < offset + sizeof (T))
            words.resize ((offset + sizeof (T) + 7) / 8);
        return *reinterpret_cast<T*> (reinterpret_cast<uint8_t*> (words.data()) + offset);
    }

    std::vector<uint64_t> words = std::vector<uint64_t> (64);
};

constexpr uint32_t objectType = 7, intType = 9;

// A sequence of events, each an int atom whose body size is `claims[i]` (4 is honest).
Buffer sequenceOf (const std::vector<uint32_t>& claims)
{
    Buffer buffer;
    size_t offset = sizeof (LV2_Atom_Sequence);
    for (const auto claim : claims)
    {
        auto& event = buffer.at<LV2_Atom_Event> (offset);
        event.time.frames = (int64_t)offset;
        event.body.size = claim;
        event.body.type = intType;
        buffer.at<int32_t> (offset + sizeof (LV2_Atom_Event)) = 1;
        offset += sizeof (LV2_Atom_Event) + 8;
    }
    auto& sequence = buffer.at<LV2_Atom_Sequence> (0);
    sequence.atom.size = (uint32_t)(offset - sizeof (LV2_Atom));
    return buffer;
}

struct WalkCase
{
    const char* name;
    std::vector<uint32_t> claims;
    size_t visited;
};

class EventWalk : public testing::TestWithParam<WalkCase>
{
};

TEST_P (EventWalk, VisitsTheEventsThatFitAndStopsAtTheFirstThatDoesNot)
{
    auto buffer = sequenceOf (GetParam().claims);
    size_t visited = 0;
    atomwalk::eachEvent (buffer.at<LV2_Atom_Sequence> (0),
                         [&] (const LV2_Atom_Event& event)
                         {
                             EXPECT_LE (event.body.size, 8u);
                             ++visited;
                         });
    EXPECT_EQ (visited, GetParam().visited);
}

INSTANTIATE_TEST_SUITE_P (Lv2, EventWalk,
                          testing::Values (WalkCase{ "Honest", { 4, 4, 8, 0 }, 4 },
                                           WalkCase{ "FourGigabytesFirst", { 0xffffffffu, 4 }, 0 },
                                           WalkCase{ "FourGigabytesAfterTwo", { 4, 4, 0xffffffffu, 4 }, 2 },
                                           WalkCase{ "PaddingWrapsToNothing", { 4, 0xfffffff9u, 4, 4 }, 1 },
                                           WalkCase{ "OneByteTooMany", { 4, 9 }, 1 }),
                          [] (const auto& p) { return std::string (p.param.name); });

TEST (EventWalk, ASequenceTooShortForAnEventHeaderHasNone)
{
    auto buffer = sequenceOf ({ 4 });
    auto& sequence = buffer.at<LV2_Atom_Sequence> (0);
    sequence.atom.size = sizeof (LV2_Atom_Sequence_Body) + sizeof (LV2_Atom_Event) - 1;
    int visited = 0;
    atomwalk::eachEvent (sequence, [&] (const LV2_Atom_Event&) { ++visited; });
    EXPECT_EQ (visited, 0);
}

// An object of three int properties; the second's value claims `claim` bytes.
TEST (PropertyWalk, StopsAtAPropertyThatClaimsMoreThanTheObjectHolds)
{
    for (const uint32_t claim : { 4u, 0xfffffff0u, 0xffffffffu, 33u })
    {
        Buffer buffer;
        size_t offset = sizeof (LV2_Atom_Object);
        for (uint32_t key = 1; key <= 3; ++key)
        {
            auto& property = buffer.at<LV2_Atom_Property_Body> (offset);
            property.key = key;
            property.value.size = key == 2 ? claim : 4;
            property.value.type = intType;
            offset += sizeof (LV2_Atom_Property_Body) + 8;
        }
        auto& object = buffer.at<LV2_Atom_Object> (0);
        object.atom.type = objectType;
        object.atom.size = (uint32_t)(offset - sizeof (LV2_Atom));

        std::vector<uint32_t> keys;
        atomwalk::eachProperty (&object, object.atom.size,
                                [&] (const LV2_Atom_Property_Body& property)
                                { keys.push_back (property.key); });
        const std::vector<uint32_t> expected =
            claim == 4 ? std::vector<uint32_t>{ 1, 2, 3 } : std::vector<uint32_t>{ 1 };
        EXPECT_EQ (keys, expected) << "claim " << claim;
    }
}
} // namespace
