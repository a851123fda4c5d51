#pragma once

#include <lv2/atom/atom.h>

#include <cstdint>

// Walks over the atoms a host writes, within the sizes their containers state. The LV2 headers'
// own iterators trust every size they meet: an event or a property that claims more bytes than
// its container holds (up to 4 GiB) sends them past the end, and their 32-bit padding wraps for
// sizes near the top. Here every size is checked against what is left of its container, in 64-bit
// arithmetic, and the walk ends at the first atom that does not fit.
namespace atomwalk
{
inline uint64_t padded (uint64_t bytes)
{
    return (bytes + 7) & ~(uint64_t)7;
}

// Calls `visit` with each event of `sequence` that lies wholly inside the size the sequence states.
template <typename Visit>
void eachEvent (const LV2_Atom_Sequence& sequence, Visit&& visit)
{
    const auto* body = (const uint8_t*)&sequence.body;
    const uint64_t size = sequence.atom.size;
    for (uint64_t offset = sizeof (LV2_Atom_Sequence_Body); offset + sizeof (LV2_Atom_Event) <= size;)
    {
        const auto& event = *(const LV2_Atom_Event*)(body + offset);
        const uint64_t bodyBytes = event.body.size;
        if (bodyBytes > size - offset - sizeof (LV2_Atom_Event))
            return;
        visit (event);
        offset += sizeof (LV2_Atom_Event) + padded (bodyBytes);
    }
}

// Calls `visit` with each property of `object` that lies wholly inside its first `bytes` bytes
// after the atom header (the object's own size, once that is known to fit its container).
template <typename Visit>
void eachProperty (const LV2_Atom_Object* object, uint64_t bytes, Visit&& visit)
{
    const auto* body = (const uint8_t*)&object->body;
    for (uint64_t offset = sizeof (LV2_Atom_Object_Body); offset + sizeof (LV2_Atom_Property_Body) <= bytes;)
    {
        const auto& property = *(const LV2_Atom_Property_Body*)(body + offset);
        const uint64_t valueBytes = property.value.size;
        if (valueBytes > bytes - offset - sizeof (LV2_Atom_Property_Body))
            return;
        visit (property);
        offset += padded (sizeof (LV2_Atom_Property_Body) + valueBytes);
    }
}
} // namespace atomwalk
