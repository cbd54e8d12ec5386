// libFuzzer target: the archive viewer's central-directory reader on arbitrary bytes, read
// both whole and through a read function that returns short blocks.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "zip/zipdir.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    ZipDirectory whole = ReadZipDirectoryFromBytes(bytes);
    if (whole.count > whole.claimed || int(whole.lines.size()) != whole.count + 1) __builtin_trap();
    if (whole.names.size() != whole.lines.size()) __builtin_trap();
    for (int i = 1; i <= whole.count; ++i)
        if (whole.lines[size_t(i)].size() != size_t(kZipMemberLineWidth)) __builtin_trap();

    // A reader that hands out at most 100 bytes per call (a short tail finds other records).
    ZipReadFunction stingy = [bytes](int64_t offset, int64_t length, std::string& out) {
        if (offset < 0 || length < 0 || uint64_t(offset) > bytes.size()) return false;
        out.assign(bytes.substr(size_t(offset), size_t(std::min<int64_t>(length, 100))));
        return true;
    };
    ZipDirectory partial = ReadZipDirectory(int64_t(size), stingy);
    if (partial.count > partial.claimed || int(partial.lines.size()) != partial.count + 1) __builtin_trap();
    return 0;
}
