#pragma once
// A tree of C: already in the program's cache files, so that whole-program runs start on a
// known tree without a scan.
#include <string>

#include "support/session.h"
#include "tree/dirtree.h"

namespace testsupport {

// CDIRTREE.001 and CDIRTREE.002 in the working directory naming one directory below the root
// of C: (as "C:\\DOS"); the first showing of the tree reads them instead of scanning.
inline void CacheTreeOfC(const std::string& workDir, const std::string& directory) {
    WriteFile(workDir + "/CDIRTREE.001", directory + "\r\n");
    WriteFile(workDir + "/CDIRTREE.002", RootTreeLine() + "\r\n" + FormatTreeLine(directory) + "\r\n");
}

}  // namespace testsupport
