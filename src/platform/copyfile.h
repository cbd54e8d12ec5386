#pragma once
// Host facts the file copy needs beyond the DOS file services.
#include <cstdint>

// Free working memory in bytes (what the process could still allocate), clamped to 32 bits.
int32_t FreeWorkingMemory();
