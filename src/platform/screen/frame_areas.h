#pragma once
// The parts of the 640 x 480 picture that a presentation sends, and where the picture stands
// in a window of any size.
#include <cstddef>
#include <cstdint>
#include <vector>

// A rectangle of the picture, corners included.
struct Area {
    int x1 = 0, y1 = 0, x2 = -1, y2 = -1;
    bool Empty() const { return x2 < x1 || y2 < y1; }
    bool operator==(const Area&) const = default;
};

// More separate changed areas than this are sent as their bounding box.
constexpr size_t kMostAreas = 16;

Area ClippedToScreen(Area a);
// Where two frames differ: one area per run of changed rows, spanning that run's changed
// columns, appended to areas.
void ChangedAreas(const uint8_t* before, const uint8_t* after, std::vector<Area>& areas);

// The picture in a window: the largest whole multiple of 640 x 480 that fits (at least 1),
// centred.
struct Layout {
    int scale = 0, x = 0, y = 0;
    bool operator==(const Layout&) const = default;
};
Layout LayoutFor(int width, int height);
