#pragma once
// The DOS state of the process: drive map, current drive, current directory of every drive.
// Read on first use; ResetDosState (dos.h) reads it again.
#include <array>
#include <string>
#include <vector>

#include "platform/files/drive_map.h"

struct DosState {
    std::string workingDirectory;  // the process's working directory at start
    DriveTable drives;
    int currentDrive = 2;  // A = 0
    // Current directory of each drive: host names of the components below its root.
    std::array<std::vector<std::string>, 26> currentDir;
};

DosState& Dos();

// The drive index of a drive text (first character, a-z folded); -1 for an empty text or a
// character that is no letter.
int DriveIndexOf(const std::string& drive);

// The index of the drive a drive text names (empty: the current drive) when it is mapped and
// its host directory is there; otherwise -1 with the last error set (77 not mapped, 71 not
// ready).
int ReadyDriveIndex(const std::string& drive);

// realpath() of a host path; "" when it cannot be resolved.
std::string RealPath(const std::string& path);
// The components of a host path, empty ones skipped.
std::vector<std::string> SplitHostPath(const std::string& relative);
// The mapped drive whose root holds a normalized host path (the longest such root), rest
// receiving the part below it; -1 when none does. realRoots: roots compared by their realpath.
int DriveWithRootHolding(const DosState& s, const std::string& path, bool realRoots, std::string& rest);
