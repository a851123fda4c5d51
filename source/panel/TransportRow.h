#pragma once

#include <array>

// The row of transport and page keys beneath the picture, which the window's own keys and the
// panel's share: pixel places as offsets from the picture's bottom edge.
namespace transportrow
{
inline constexpr int top = 85;
inline constexpr int height = 25;

struct Place
{
    int x, width;
};

enum Key
{
    play,
    stop,
    pause,
    record,
    rewind,
    forward,
    tap,
    clear,
    demo,
    soundPage,
    sequencePage,
    copySound,
    pasteSound,
};

// Left to right, in the order of the keys above.
inline constexpr std::array<Place, 13> places{ {
    { 10, 53 },   // PLAY
    { 67, 53 },   // STOP
    { 124, 58 },  // PAUSE
    { 186, 42 },  // REC
    { 232, 28 },  // |<
    { 264, 28 },  // >
    { 296, 38 },  // TAP
    { 338, 42 },  // Clear
    { 384, 45 },  // Demo
    { 433, 110 }, // SOUND / edit
    { 547, 135 }, // SEQUENCE / grid
    { 686, 85 },  // Copy sound
    { 775, 85 },  // Paste sound
} };
} // namespace transportrow
