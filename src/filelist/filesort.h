#pragma once
// Sorting the file list by the stored setting or by the user's choice.
#include "filelist/filelist.h"

// mode in: 3 = apply FILESORT.DAT without asking, else ask. mode out: 0 = sorting turned off
// (caller reloads), 1 otherwise.
void SortFileList(FileList& list, int& mode);
