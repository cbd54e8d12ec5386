#include "ui/fontfile.h"

#include <algorithm>
#include <cstring>

#include "platform/little_endian.h"

bool ParseFontFile(const std::string& content, uint8_t (&glyphs)[kFontGlyphBytes]) {
    if (content.size() < kFontHeaderSize) return false;
    size_t count = Le16(content, 5);
    count = std::min({count, kFontGlyphBytes, content.size() - kFontHeaderSize});
    std::memset(glyphs, 0, kFontGlyphBytes);
    std::memcpy(glyphs, content.data() + kFontHeaderSize, count);
    return true;
}
