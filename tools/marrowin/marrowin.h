#pragma once
// MARROWIN, the directory-tree scanner: `MARROWIN d:FILE` writes every directory of drive d:,
// depth first, as full DOS paths in CR LF lines into FILE (a bare name: the working directory).
// With DIRSORT.DAT present siblings come in the byte order of their DOS names, otherwise in
// directory order.
#include <sys/stat.h>

#include <string>

#include "platform/text.h"

struct ScanOptions {
    bool sorted = false;  // siblings in DOS-name order instead of directory order
    // The device of a directory, to tell the drive's own file system from other mounts;
    // null: its st_dev (tests stand in a mount without mounting one).
    dev_t (*deviceOf)(const std::string& hostPath, const struct stat& st) = nullptr;
};

struct ScanResult {
    bool ok = false;          // the root could be opened
    long directories = 0;     // lines written
};

// Walks the host directory tree below hostRoot and appends one line per directory to out:
// drivePrefix ("C:") followed by the backslash-joined DOS names of the path. Never enters a
// directory twice (device and inode), skips directories that cannot be opened, stays below
// hostRoot on hostRoot's file system: a mount point and a symbolic link to a directory of the
// drive are listed but not entered; a link that leads out of the drive is not listed. Hidden
// directories (dot names, or the hidden attribute) are left out with all they hold.
ScanResult ScanDirectoryTree(const std::string& hostRoot, const Text& drivePrefix,
                             const ScanOptions& options, std::string& out);

// The command: arguments as the interpreter splits them (one argument, "d:FILE").
// Messages go to report; the result is the program's exit code (0 done, 1 usage, 2 failure).
int MarrowinCommand(const TextArray& arguments, void (*report)(const Text& message));

// Makes MARROWIN a built-in program of the command interpreter.
void RegisterMarrowin();
