#pragma once
// How much smaller a member is stored than it is: the percentage saved, rounded, and 0 for
// a member that grew.
#include <algorithm>
#include <cstdint>

inline int SavedPercent(uint64_t size, uint64_t compressed) {
    if (size == 0) return 0;
    long r = 100 - long((compressed * 100 + size / 2) / size);
    return int(std::max(r, 0L));
}
