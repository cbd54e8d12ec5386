#include "platform/screen/window_placement.h"

#include <cstdio>

namespace {

constexpr int kLargestSide = 65535;

}  // namespace

std::string WindowPlacementText(const WindowPlacement& p) {
    char text[160];
    snprintf(text, sizeof text, "%d,%d,%d,%d,%d,%d,%d,%d", p.x, p.y, p.width, p.height, p.fullScreen ? 1 : 0,
             p.maximized ? 1 : 0, p.focused ? 1 : 0, p.heldConnection);
    return text;
}

bool ParseWindowPlacement(const std::string& text, WindowPlacement& placement) {
    WindowPlacement p;
    int full = 0, maximized = 0, focused = 0, consumed = 0;
    if (sscanf(text.c_str(), "%d,%d,%d,%d,%d,%d,%d,%d%n", &p.x, &p.y, &p.width, &p.height, &full, &maximized,
               &focused, &p.heldConnection, &consumed) != 8 ||
        size_t(consumed) != text.size())
        return false;
    auto flag = [](int v) { return v == 0 || v == 1; };
    if (p.width < 1 || p.width > kLargestSide || p.height < 1 || p.height > kLargestSide) return false;
    if (p.x < -kLargestSide || p.x > kLargestSide || p.y < -kLargestSide || p.y > kLargestSide) return false;
    if (!flag(full) || !flag(maximized) || !flag(focused) || p.heldConnection < -1) return false;
    p.fullScreen = full;
    p.maximized = maximized;
    p.focused = focused;
    placement = p;
    return true;
}
