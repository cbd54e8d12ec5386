#include "platform/screen/frame_areas.h"

#include <algorithm>
#include <cstring>

#include "platform/screen.h"

Area ClippedToScreen(Area a) {
    a.x1 = std::max(a.x1, 0);
    a.y1 = std::max(a.y1, 0);
    a.x2 = std::min(a.x2, kScreenWidth - 1);
    a.y2 = std::min(a.y2, kScreenHeight - 1);
    return a;
}

void ChangedAreas(const uint8_t* before, const uint8_t* after, std::vector<Area>& areas) {
    const size_t first = areas.size();
    Area run;
    for (int y = 0; y <= kScreenHeight; ++y) {
        const size_t at = size_t(y) * kScreenWidth;
        if (y == kScreenHeight || memcmp(before + at, after + at, kScreenWidth) == 0) {
            if (!run.Empty()) areas.push_back(run);
            run = Area{};
            continue;
        }
        int left = 0, right = kScreenWidth - 1;
        while (before[at + left] == after[at + left]) ++left;
        while (before[at + right] == after[at + right]) --right;
        if (run.Empty()) run = Area{left, y, right, y};
        run = Area{std::min(run.x1, left), run.y1, std::max(run.x2, right), y};
    }
    if (areas.size() - first <= kMostAreas) return;
    Area box = areas[first];
    for (size_t i = first; i < areas.size(); ++i) {
        const Area& a = areas[i];
        box = Area{std::min(box.x1, a.x1), std::min(box.y1, a.y1), std::max(box.x2, a.x2), std::max(box.y2, a.y2)};
    }
    areas.resize(first);
    areas.push_back(box);
}

Layout LayoutFor(int width, int height) {
    int scale = std::max(1, std::min(width / kScreenWidth, height / kScreenHeight));
    return {scale, (width - kScreenWidth * scale) / 2, (height - kScreenHeight * scale) / 2};
}
