// libFuzzer target: PKUNZIP's archive reader on arbitrary bytes: the directory, the local
// headers and the overlap check, then every member's data inflated or copied to a sink that
// checks it never receives more than the directory promised.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "ziplib/zipread.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    ArchiveRead read = [bytes](uint64_t offset, size_t length, std::string& out) {
        if (offset > bytes.size() || length > bytes.size() - offset) return false;
        out.assign(bytes.substr(size_t(offset), length));
        return true;
    };
    ArchiveDirectory dir = ReadArchive(size, read);
    if (!dir.ok) return 0;
    for (const ArchiveMember& m : dir.members) {
        uint64_t received = 0;
        ArchiveSink sink = [&received, &m](const char*, size_t length) {
            received += length;
            if (received > m.size) __builtin_trap();
            return received < (uint64_t(1) << 24);  // a member that inflates far is cut short
        };
        std::string problem = ReadMemberData(m, read, sink);
        if (problem.empty() && received != m.size) __builtin_trap();
    }
    return 0;
}
