#include "ui/fontfile.h"

#include <algorithm>
#include <cstring>

bool ParseFontFile(const std::string& content, uint8_t (&glyphs)[kFontGlyphBytes]) {
    if (content.size() < kFontHeaderSize) return false;
    size_t count = static_cast<uint8_t>(content[5]) | size_t(static_cast<uint8_t>(content[6])) << 8;
    count = std::min({count, kFontGlyphBytes, content.size() - kFontHeaderSize});
    std::memset(glyphs, 0, kFontGlyphBytes);
    std::memcpy(glyphs, content.data() + kFontHeaderSize, count);
    return true;
}
