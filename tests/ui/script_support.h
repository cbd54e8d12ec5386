#pragma once
// In-process runs of the toolkit's input loops on the headless display with script lines.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/input.h"
#include "platform/screen.h"
#include "platform/testing.h"
#include "startup/actlog.h"
#include "startup/title.h"
#include "ui/drawvga.h"
#include "ui/hooks.h"

namespace uitest {

inline int& RunOuts() {
    static int n = 0;
    return n;
}

// A loop still polling after its script ended would poll for ever: stop the test binary instead.
inline void ScriptRanOut() {
    if (++RunOuts() > 5000) {
        fprintf(stderr, "the input script ran out while a loop was still waiting\n");
        _exit(3);
    }
}

inline void StartScript(const std::vector<std::string>& lines) {
    platformtest::UseHeadlessScript(lines);
    SetWindowCloseHandler(ScriptRanOut);
    SetClockHook(UpdateClock);  // as the start-up installs them
    SetLogOffHook(LogOff);
    RunOuts() = 0;
}

// Every glyph a 2 x 2 block: enough for positions and colours, independent of font files.
inline void LoadBlockFont() {
    uint8_t font[4096] = {};
    for (int k = 0; k < 256; ++k) font[k * 16] = font[k * 16 + 1] = 0xC0;
    LoadFontData(font);
}

// A screen full of a pattern, so that any pixel a pop-up fails to restore shows.
inline std::vector<uint8_t> PaintPattern() {
    for (int y = 0; y < kScreenHeight; ++y)
        for (int x = 0; x < kScreenWidth; ++x) PutPixel(x, y, (x / 3 + y * 5) % 16);
    return std::vector<uint8_t>(Framebuffer(), Framebuffer() + kScreenWidth * kScreenHeight);
}

inline int DifferingPixels(const std::vector<uint8_t>& before) {
    int n = 0;
    for (size_t i = 0; i < before.size(); ++i) n += Framebuffer()[i] != before[i];
    return n;
}

inline int PresentedPixel(int x, int y) {
    const uint8_t* frame = platformtest::LastPresentedFrame();
    return frame ? frame[y * kScreenWidth + x] : -1;
}

}  // namespace uitest
