#pragma once
// Host facts the file copy needs beyond the DOS file services.
#include <sys/stat.h>

#include <cstdint>

#include "platform/text.h"

// Free working memory in bytes (what the process could still allocate), clamped to 32 bits.
int32_t FreeWorkingMemory();
// A run of copies, from BeginCopyRun to EndCopyRun: no CopyFile of the run writes to a file
// that an earlier CopyFile of the same run created under another DOS name (error 58 instead).
void BeginCopyRun();
void EndCopyRun();
// Whether the file found at dosPath (st) is the source of the last successful CopyFile as it
// was opened: same device, inode, size and modification time.
bool IsLastCopiedSource(const Text& dosPath, const struct stat& st);
// The deletion of a move: deletes the source only while it is the file just copied; otherwise
// it stays, with error 53.
void DeleteCopiedSource(const Text& dosPath);
