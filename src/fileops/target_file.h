#pragma once
// Which entry of the list a file command works on.
#include "filelist/filelist.h"

// The first marked entry (1-based), 0 when none is marked.
int FirstMarkedIndex(const FileList& list);
// The first marked entry, else the cursor entry; 0 when neither exists.
int TargetFileIndex(const FileList& list, int cursorIndex);
