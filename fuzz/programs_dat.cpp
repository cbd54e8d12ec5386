// libFuzzer target: PROGRAMS.DAT, the map of DOS program names to host commands, on arbitrary
// contents; every entry found must be found again by its name and hold a command.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/programs/interpreter.h"
#include "platform/programs_dat.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string content(reinterpret_cast<const char*>(data), size);
    std::vector<ProgramEntry> entries;
    int badLine = -1;
    std::string problem;
    if (!ParseProgramsDat(content, entries, badLine, problem)) {
        if (badLine < 1 || problem.empty()) __builtin_trap();
        return 0;
    }
    for (const ProgramEntry& entry : entries) {
        // a lookup finds the entry of the name's key (a key that still ends in .EXE or .COM,
        // from a name such as "X.EXE.EXE", is reached by that name only)
        const ProgramEntry* found = FindProgramEntry(entries, entry.key);
        if (found != nullptr && found->key != ProgramKey(entry.key) && found->key != entry.key) __builtin_trap();
        if (found == nullptr && entry.key == ProgramKey(entry.key)) __builtin_trap();
        if (SplitCommandWords(entry.command).empty()) __builtin_trap();
    }
    (void)FindProgramEntry(entries, "*.EXE");
    (void)FindProgramEntry(entries, "NIMBARA.EXE");
    return 0;
}
