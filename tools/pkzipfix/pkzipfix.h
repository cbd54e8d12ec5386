#pragma once
// PKZIPFIX stand-in: rebuilds the central directory of a damaged archive from its local
// headers and writes the result to PKFIXED.ZIP in the current directory.
#include <string>
#include <vector>
#include "platform/text.h"

int RunPkzipFix(const TextArray& arguments);

struct RecoveredMember {
    std::string name;
    size_t localOffset = 0;  // in the damaged archive
    size_t end = 0;          // just past the data (and its descriptor)
    uint32_t crc = 0, compressedSize = 0, size = 0;
};
// Scans the archive for local headers whose data lies wholly inside it.
std::vector<RecoveredMember> ScanLocalHeaders(const std::string& archive);
// A new archive of the recovered members (local headers and data copied, a fresh directory).
std::string RebuildArchive(const std::string& archive, const std::vector<RecoveredMember>& members);
