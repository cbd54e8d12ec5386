#pragma once
// Records of the ZIP format and the writing of their little-endian fields (read with the
// platform's Le16 and Le32), for the tools that rewrite archives themselves (ZIP2EXE adjusts
// offsets, PKZIPFIX rebuilds the central directory).
#include <cstdint>
#include <string>

#include "platform/little_endian.h"

constexpr uint32_t kLocalHeaderSignature = 0x04034B50;
constexpr uint32_t kCentralHeaderSignature = 0x02014B50;
constexpr uint32_t kEndRecordSignature = 0x06054B50;
constexpr uint32_t kDataDescriptorSignature = 0x08074B50;
constexpr size_t kLocalHeaderSize = 30;
constexpr size_t kCentralHeaderSize = 46;
constexpr size_t kEndRecordSize = 22;

inline void Put16(std::string& b, size_t at, uint32_t v) {
    b[at] = char(v & 0xFF);
    b[at + 1] = char(v >> 8 & 0xFF);
}
inline void Put32(std::string& b, size_t at, uint32_t v) {
    Put16(b, at, v & 0xFFFF);
    Put16(b, at + 2, v >> 16);
}
inline void Append16(std::string& b, uint32_t v) {
    b += char(v & 0xFF);
    b += char(v >> 8 & 0xFF);
}
inline void Append32(std::string& b, uint32_t v) {
    Append16(b, v & 0xFFFF);
    Append16(b, v >> 16);
}

// The end of central directory record of a whole archive: the last signature whose comment
// length reaches exactly to the end of the file, else the last signature that leaves room
// for a record. -1 when there is none.
int64_t FindEndRecord(const std::string& archive);
