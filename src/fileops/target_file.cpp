#include "fileops/target_file.h"

int FirstMarkedIndex(const FileList& list) {
    for (int i = 1; i <= list.count && i < static_cast<int>(list.tags.size()); ++i)
        if (list.tags[i] == "*") return i;
    return 0;
}

int TargetFileIndex(const FileList& list, int cursorIndex) {
    if (int marked = FirstMarkedIndex(list)) return marked;
    if (cursorIndex >= 1 && cursorIndex <= list.count &&
        cursorIndex < static_cast<int>(list.entries.size()))
        return cursorIndex;
    return 0;
}
