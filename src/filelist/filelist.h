#pragma once
// The shared file list of the shown directory.
#include "platform/text.h"

constexpr int kMaxFileEntries = 32767;

struct FileList {
    Text path;        // "C:" or C:\DOS\UTIL, no trailing backslash
    Text searchSpec;  // "\*.*" or "\" + the query pattern
    int count = 0;
    TextArray entries;  // [0] work slot, [1..count] FileEntry lines
    TextArray tags;     // [i] "*" tagged or " "
    int32_t totalBytes = 0;
    int taggedCount = 0;
    int32_t taggedBytes = 0;
    int32_t diskTotalBytes = 0;
    int32_t diskFreeBytes = 0;
    Text volumeLabel;
    bool showAttributes = true;
    bool truncated = false;  // the directory held more files than the list can hold
};
FileList& TheFileList();

void LoadFileList(const Text& path, const Text& searchSpec);
Text CompactFileName(const Text& nameField);
// The size of an entry, from its size column.
int32_t EntrySize(const Text& entry);
// The plain file name of an entry (CompactFileName of columns 1-12, trailing blanks removed).
Text EntryFileName(const Text& entry);
