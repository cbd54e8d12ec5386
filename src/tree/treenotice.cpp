#include "tree/treenotice.h"

#include <set>

#include "tree/dirtree.h"
#include "ui/notice.h"

namespace {
std::set<Text>& Noticed() {
    static std::set<Text> drives;
    return drives;
}
}  // namespace

void NoticeShortenedTree() {
    if (!DirectoryTree().shortened || !Noticed().insert(SlotDrive()).second) return;
    ShowLimitNotice("Only the first 399 directories are shown !!");
}

void ForgetShortenedTreeNotices() { Noticed().clear(); }
