// libFuzzer target: the scanner's path list (CDIRTREE.001 / DIRFILE1.DAT), read into lines and
// drawn as tree lines, as the tree load does with whatever the scanner left.
#include <cstddef>
#include <cstdint>
#include <string>

#include "tree/dirtree.h"
#include "tree/treelines.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string content(reinterpret_cast<const char*>(data), size);
    TextArray lines;
    ReadListLines(content, kMaxTreeLines - 1, lines);
    if (lines.size() > size_t(kMaxTreeLines - 1)) __builtin_trap();
    for (const Text& line : lines) {
        if (line.empty() || line.find_first_of("\r\n") != Text::npos) __builtin_trap();
        Text drawn = FormatTreeLine(line);
        if (drawn.size() < 7 || drawn.compare(0, 5, "     ") != 0) __builtin_trap();
    }
    return 0;
}
