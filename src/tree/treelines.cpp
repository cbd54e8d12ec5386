#include "tree/treelines.h"

bool ReadListLines(const std::string& content, int maxLines, TextArray& out, EmptyLine empty) {
    size_t pos = 0;
    const size_t size = content.size();
    int taken = 0;
    while (pos < size) {
        size_t end = content.find_first_of("\r\n", pos);
        if (end == std::string::npos) end = size;
        if (end == pos && empty == EmptyLine::EndsList) return false;
        if (taken == maxLines) return true;
        out.emplace_back(content, pos, end - pos);
        ++taken;
        pos = end;
        if (pos < size && content[pos] == '\r') ++pos;
        if (pos < size && content[pos] == '\n') ++pos;
    }
    return false;
}
