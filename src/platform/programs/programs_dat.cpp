#include "platform/programs_dat.h"

#include <sstream>

#include "platform/dos.h"
#include "platform/errors.h"
#include "platform/programs/interpreter.h"
#include "platform/own_files.h"
#include "platform/textops.h"

namespace {

const char* const kFileName = "PROGRAMS.DAT";

std::string Trim(const std::string& s) {
    size_t first = 0, last = s.size();
    while (first < last && IsBlank(s[first])) ++first;
    while (last > first && (IsBlank(s[last - 1]) || s[last - 1] == '\r')) --last;
    return s.substr(first, last - first);
}

Text EntryKey(const Text& name) {
    const Text upper = UpperCased(name);
    if (upper == "*.EXE" || upper == "*.COM") return upper;
    return ProgramKey(name);
}

}  // namespace

bool ParseProgramsDat(const std::string& content, std::vector<ProgramEntry>& entries, int& badLine,
                      std::string& problem) {
    entries.clear();
    std::istringstream in(content);
    std::string raw;
    int number = 0;
    while (std::getline(in, raw)) {
        ++number;
        std::string line = Trim(raw);
        if (line.empty() || line[0] == '#') continue;
        badLine = number;
        size_t equals = line.find('=');
        if (equals == std::string::npos) {
            problem = "expected a program name, \"=\" and a host command";
            return false;
        }
        std::string name = Trim(line.substr(0, equals)), command = Trim(line.substr(equals + 1));
        if (name.empty()) {
            problem = "no program name before \"=\"";
            return false;
        }
        if (name.find_first_of(" \t") != std::string::npos) {
            problem = "the program name \"" + name + "\" contains a blank";
            return false;
        }
        if (SplitCommandWords(command).empty()) {
            problem = "no host command for " + name;
            return false;
        }
        ProgramEntry entry{EntryKey(name), command, number};
        if (FindProgramEntry(entries, entry.key) != nullptr) {
            problem = name + " is mapped twice";
            return false;
        }
        entries.push_back(entry);
    }
    badLine = 0;
    return true;
}

std::vector<ProgramEntry> LoadProgramsDat() {
    std::vector<ProgramEntry> entries;
    std::string content;
    if (!ReadOptionalOwnFile(kFileName, content)) return entries;
    int badLine = 0;
    std::string problem;
    if (!ParseProgramsDat(content, entries, badLine, problem)) {
        std::string message = "line " + std::to_string(badLine) + ": " + problem;
        FatalError(kFileName, message.c_str());
    }
    return entries;
}

const ProgramEntry* FindProgramEntry(const std::vector<ProgramEntry>& entries, const Text& name) {
    Text key = EntryKey(name);
    for (const ProgramEntry& e : entries)
        if (e.key == key) return &e;
    return nullptr;
}
