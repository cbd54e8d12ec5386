#pragma once
// The system's 8 x 16 and 8 x 8 character sets, read from the data directory on first use.
#include <cstdint>
#include <string>
#include <vector>

// Reads a font file (FDh, two ignored words, little-endian byte count, glyph data) and keeps
// at most `size` bytes of glyph data; glyphs the data does not reach stay blank.
// False when the file cannot be read or is not a font file.
bool ReadFontFile(const std::string& path, size_t size, std::vector<uint8_t>& glyphs);

// Where the data directory search looked, in order (for messages).
std::vector<std::string> DataDirectoryCandidates();
