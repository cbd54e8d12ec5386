// libFuzzer target: FONT<n>.FNT on arbitrary bytes, then every glyph drawn with it in each
// caption size, so that whatever a font file holds is plotted inside the framebuffer.
#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstring>
#include <string>

#include "ui/drawvga.h"
#include "ui/fontfile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string content(reinterpret_cast<const char*>(data), size);
    uint8_t glyphs[kFontGlyphBytes];
    std::memset(glyphs, 0x5A, sizeof glyphs);
    if (!ParseFontFile(content, glyphs)) {
        if (size >= kFontHeaderSize) __builtin_trap();
        return 0;
    }
    const size_t count = size_t(data[5]) | size_t(data[6]) << 8;
    const size_t taken = std::min({count, kFontGlyphBytes, size - kFontHeaderSize});
    if (std::memcmp(glyphs, data + kFontHeaderSize, taken) != 0) __builtin_trap();
    for (size_t i = taken; i < kFontGlyphBytes; ++i)
        if (glyphs[i] != 0) __builtin_trap();

    LoadFontData(glyphs);
    Text all;
    for (int c = 0; c < 256; ++c) all += char(c);
    for (int textSize = 1; textSize <= 3; ++textSize) DrawFontText(all, 600, 470, textSize, 15, 9, 1, 0);
    return 0;
}
