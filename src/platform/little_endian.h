#pragma once
// Little-endian fields of the PC's file formats (ZIP records, font headers).
#include <cstddef>
#include <cstdint>
#include <string_view>

inline uint32_t Le16(std::string_view b, size_t at) {
    return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8;
}
inline uint32_t Le32(std::string_view b, size_t at) { return Le16(b, at) | Le16(b, at + 2) << 16; }
