#pragma once
// Every directory of a drive in one walk, for the tree scanner: depth first, each directory
// named by its DOS name (upper-case 8.3 or the platform's alias). A drive is one file system,
// and a directory search without the hidden bit never shows hidden directories; the walk keeps
// both rules.
#include <cstdint>
#include <string>
#include <string_view>

struct DirectoryWalkOptions {
    bool sorted = false;  // siblings in DOS-name order instead of directory order
    // The device of a directory, to tell the drive's own file system from other mounts;
    // null: the device the host reports (tests stand in a mount without mounting one).
    uint64_t (*deviceOf)(const std::string& hostPath, uint64_t device) = nullptr;
};

struct DirectoryWalkResult {
    bool ok = false;       // the root could be opened
    long directories = 0;  // directories listed
};

// One listed directory: depth 1 for a child of the root, and its DOS name. A directory's
// subtree is listed right after it, so depth and name are enough to build its full path.
using DirectoryListed = void (*)(void* context, int depth, std::string_view dosName);

// Walks the host directory tree below hostRoot (a drive's root as DosPathToHost gives it).
// Never enters a directory twice (device and inode), skips directories that cannot be opened,
// stays below hostRoot on hostRoot's file system: a mount point and a symbolic link to a
// directory of the drive are listed but not entered; a link that leads out of the drive is not
// listed. Hidden directories (dot names, or the hidden attribute) are left out with all they
// hold. Keeps the window alive while it walks.
DirectoryWalkResult WalkDirectoryTree(const std::string& hostRoot, const DirectoryWalkOptions& options,
                                      DirectoryListed listed, void* context);
