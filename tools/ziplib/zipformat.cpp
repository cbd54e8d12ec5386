/*
 * Finds the end record by scanning backwards over at most 65536 start positions, the reach of a
 * 16-bit comment length, keeping the highest inexact match as fallback.
 */
#include "ziplib/zipformat.h"

int64_t FindEndRecord(const std::string& archive) {
    if (archive.size() < kEndRecordSize) return -1;
    size_t last = archive.size() - kEndRecordSize;
    size_t first = last > 0xFFFF ? last - 0xFFFF : 0;
    int64_t fallback = -1;
    for (size_t o = last + 1; o-- > first;) {
        if (Le32(archive, o) != kEndRecordSignature) continue;
        if (o + kEndRecordSize + Le16(archive, o + 20) == archive.size()) return int64_t(o);
        if (fallback < 0) fallback = int64_t(o);
    }
    return fallback;
}
