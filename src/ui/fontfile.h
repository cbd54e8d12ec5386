#pragma once
// FONT<n>.FNT as bytes: a 7-byte header whose bytes 5-6 hold the glyph byte count (low byte
// first), then the 8 x 16 glyph rows of code 0 upward.
#include <cstdint>
#include <string>

constexpr size_t kFontHeaderSize = 7;
constexpr size_t kFontGlyphBytes = 4096;  // 256 glyphs of 16 rows

// Fills glyphs with the file's glyph bytes (at most its count and at most 4096; the rest
// blank). False, leaving glyphs as they were, when the content is too short for a header.
bool ParseFontFile(const std::string& content, uint8_t (&glyphs)[kFontGlyphBytes]);
