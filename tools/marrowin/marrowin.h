#pragma once
// MARROWIN, the directory-tree scanner: `MARROWIN d:FILE` writes every directory of drive d:,
// depth first, as full DOS paths in CR LF lines into FILE (a bare name: the working directory).
// With DIRSORT.DAT present siblings come in the byte order of their DOS names, otherwise in
// directory order.
#include <string>

#include "platform/directory_walk.h"
#include "platform/text.h"

using ScanOptions = DirectoryWalkOptions;
using ScanResult = DirectoryWalkResult;  // directories: lines written

// Appends one line per directory below hostRoot (as WalkDirectoryTree walks it) to out:
// drivePrefix ("C:") followed by the backslash-joined DOS names of the path.
ScanResult ScanDirectoryTree(const std::string& hostRoot, const Text& drivePrefix,
                             const ScanOptions& options, std::string& out);

// The command: arguments as the interpreter splits them (one argument, "d:FILE").
// Messages go to report; the result is the program's exit code (0 done, 1 usage, 2 failure).
int MarrowinCommand(const TextArray& arguments, void (*report)(const Text& message));

// Makes MARROWIN a built-in program of the command interpreter.
void RegisterMarrowin();
