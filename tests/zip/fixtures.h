#pragma once
// Archive fixtures for the ZIP tests, written by Info-ZIP zip, by Python's zipfile, or by hand.
#include <sys/wait.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/session.h"

namespace zipfixtures {

// Runs a command (the paths in it are our own temporary paths); the exit status.
inline int Shell(const std::string& command) {
    int status = std::system(("( " + command + " ) >/dev/null 2>&1").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Runs a Python script (zipfile) with the given working directory.
inline int Python(const std::string& dir, const std::string& script) {
    testsupport::WriteFile(dir + "/make.py", script);
    return Shell("cd '" + dir + "' && python3 make.py");
}

// Deterministic bytes that deflate a little.
inline std::string SampleBytes(size_t n, unsigned seed) {
    std::string s(n, '\0');
    uint32_t x = seed * 2654435761u + 1;
    for (size_t i = 0; i < n; ++i) {
        x = x * 1103515245u + 12345u;
        s[i] = (i % 7 == 0) ? char('A' + i % 26) : char(x >> 24);
    }
    return s;
}

inline void Put16(std::string& b, uint32_t v) {
    b += char(v & 0xFF);
    b += char(v >> 8 & 0xFF);
}
inline void Put32(std::string& b, uint32_t v) {
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}

// A hand-made central directory (no local data) for sizes and counts no real tool writes.
struct HandMember { std::string name; uint32_t size; uint16_t extra = 0, comment = 0; };
inline std::string HandArchive(const std::vector<HandMember>& members, int claimed = -1,
                               int64_t cdOffsetOverride = -1) {
    std::string out = "junk before the directory";
    uint32_t cdOffset = uint32_t(out.size());
    for (const HandMember& m : members) {
        Put32(out, 0x02014B50);
        out.append(16, '\0');               // versions, flags, method, time, date, crc
        Put32(out, m.size / 2);             // compressed
        Put32(out, m.size);                 // uncompressed
        Put16(out, uint32_t(m.name.size()));
        Put16(out, m.extra);
        Put16(out, m.comment);
        out.append(12, '\0');               // disk, attributes, local offset
        out += m.name;
        out.append(m.extra, 'e');
        out.append(m.comment, 'c');
    }
    uint32_t cdSize = uint32_t(out.size()) - cdOffset;
    Put32(out, 0x06054B50);
    Put16(out, 0);
    Put16(out, 0);
    Put16(out, uint32_t(claimed < 0 ? members.size() : claimed));
    Put16(out, uint32_t(claimed < 0 ? members.size() : claimed));
    Put32(out, cdSize);
    Put32(out, cdOffsetOverride < 0 ? cdOffset : uint32_t(cdOffsetOverride));
    Put16(out, 0);
    return out;
}

}  // namespace zipfixtures
