// libFuzzer target: DRIVES.DAT, the drive map, on arbitrary contents.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/files/drive_map.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string content(reinterpret_cast<const char*>(data), size);
    DriveTable table;
    int badLine = -1;
    std::string problem;
    if (ParseDriveMap(content, "/tmp/korvedil-fuzz-work", table, badLine, problem)) {
        // every mapped root is an absolute host path without . or .. parts
        for (const std::string& root : table.root) {
            if (root.empty()) continue;
            if (root[0] != '/' || root.find("/../") != std::string::npos || root.find("//") != std::string::npos)
                __builtin_trap();
            if (NormalizeHostPath(root) != root) __builtin_trap();
        }
    } else if (badLine < 1 || problem.empty()) {
        __builtin_trap();
    }
    return 0;
}
