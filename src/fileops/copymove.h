#pragma once
// The copy and move engine.
#include "filelist/filelist.h"

void CopyOrMoveMarked(FileList& list, const Text& sourceDir, const Text& destDir, char mode);
Text DiskErrorText(int number);
int CopyBufferSize();
// The chunk size for a given amount of free working memory (bytes).
int CopyBufferSizeFor(int32_t freeMemory);
