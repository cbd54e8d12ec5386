#include "platform/programs/program_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <sstream>

#include "platform/screen/display.h"
#include "platform/dos.h"
#include "platform/files/host_paths.h"
#include "platform/programs/host_program.h"
#include "platform/input.h"
#include "platform/little_endian.h"
#include "platform/programs.h"
#include "platform/programs_dat.h"
#include "platform/screen.h"
#include "platform/textops.h"

namespace {

constexpr int kMaxBatchDepth = 16;
int g_batchDepth = 0;

Text TrimLeft(const Text& text) {
    size_t first = 0;
    while (first < text.size() && IsBlank(text[first])) ++first;
    return text.substr(first);
}

// A program file by name in a host directory, looked up as DOS looks names up.
bool FileIn(const Text& dosPath, BareName bare, std::string& host) {
    struct stat st;
    return ResolveExisting(dosPath, bare, host, st) == 0 && S_ISREG(st.st_mode);
}

Text Prompt() {
    Text drive(1, char(GetCurrentDrive()));
    return drive + ":" + GetCurrentDirectory(drive) + ">";
}

// ECHO in a batch file: true when the line was an ECHO command.
bool RunEcho(const Text& line, bool& echo) {
    Text upper = UpperCased(line);
    if (upper.compare(0, 4, "ECHO") != 0) return false;
    Text rest = line.substr(4);
    if (rest.empty()) {
        ProgramPrintLine(echo ? "ECHO is on" : "ECHO is off");
        return true;
    }
    if (rest[0] == '.') {
        ProgramPrintLine(rest.substr(1));
        return true;
    }
    if (!IsBlank(rest[0])) return false;  // ECHOX is a program name
    Text text = rest.substr(1);
    Text word = UpperCased(TrimLeft(text));
    while (!word.empty() && IsBlank(word.back())) word.pop_back();
    if (word == "OFF") echo = false;
    else if (word == "ON") echo = true;
    else ProgramPrintLine(text);
    return true;
}

}  // namespace

bool FindProgramFile(const Text& name, ProgramMatch& match) {
    size_t cut = name.find_last_of("\\:");
    Text directory = cut == Text::npos ? Text() : name.substr(0, cut + 1);
    Text base = cut == Text::npos ? name : name.substr(cut + 1);
    if (base.empty() || base.find_first_of("*?") != Text::npos) return false;
    Text upper = UpperCased(base);
    TextArray candidates;
    if (EndsWith(upper, ".COM") || EndsWith(upper, ".EXE") || EndsWith(upper, ".BAT")) candidates = {base};
    else if (base.find('.') == Text::npos) candidates = {base + ".COM", base + ".EXE", base + ".BAT"};
    else return false;

    auto found = [&](const std::string& host, const Text& candidate) {
        match.kind = ProgramKind::File;
        match.hostPath = host;
        match.fileName = UpperCased(candidate);
        match.dosPath = HostPathToDos(host);
        return true;
    };
    std::string host;
    if (!directory.empty()) {
        for (const Text& c : candidates)
            if (FileIn(directory + c, BareName::CurrentDirectory, host)) return found(host, c);
        return false;
    }
    // the current DOS directory first, then the working directory (where the suite's programs live)
    for (BareName where : {BareName::CurrentDirectory, BareName::WorkingDirectory})
        for (const Text& c : candidates)
            if (FileIn(c, where, host)) return found(host, c);
    return false;
}

bool CarriesZipArchive(const std::string& hostPath) {
    int fd = open(hostPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st;
    bool zip = false;
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= 22) {
        int64_t size = st.st_size, tailSize = size < 22 + 65535 ? size : 22 + 65535;
        std::string tail(size_t(tailSize), '\0');
        if (pread(fd, tail.data(), tail.size(), size - tailSize) == ssize_t(tail.size())) {
            for (int64_t i = tailSize - 22; i >= 0 && !zip; --i) {
                if (tail.compare(size_t(i), 4, "PK\x05\x06") != 0) continue;
                size_t comment = Le16(tail, size_t(i) + 20);
                if (int64_t(i + 22 + int64_t(comment)) != tailSize) continue;
                int64_t record = size - tailSize + i;
                int64_t cdSize = Le32(tail, size_t(i) + 12), cdOffset = Le32(tail, size_t(i) + 16);
                if (cdOffset + cdSize > record) continue;
                char signature[4] = {};
                zip = cdSize == 0 || (pread(fd, signature, 4, cdOffset) == 4 && std::string(signature, 4) == "PK\x01\x02");
            }
        }
    }
    close(fd);
    return zip;
}

void RunProgramFile(const ProgramMatch& match, const TextArray& words) {
    TextArray arguments(words.begin() + 1, words.end());
    if (EndsWith(match.fileName, ".BAT")) {
        TextArray nameAndArguments = words;
        RunBatchFile(match.hostPath, nameAndArguments);
        return;
    }
    if (CarriesZipArchive(match.hostPath)) {
        ProgramMatch unzip;
        if (FindBuiltinProgram("PKUNZIP", unzip)) {
            TextArray unzipArguments{match.dosPath.empty() ? match.fileName : match.dosPath};
            unzipArguments.insert(unzipArguments.end(), arguments.begin(), arguments.end());
            unzip.builtin(unzipArguments);
            return;
        }
    }
    // A DOS program runs only through the entry for its kind of file (a DOS emulator, say),
    // which gets the program's host path before the arguments.
    std::vector<ProgramEntry> entries = LoadProgramsDat();
    const ProgramEntry* generic = FindProgramEntry(entries, EndsWith(match.fileName, ".COM") ? "*.COM" : "*.EXE");
    if (generic == nullptr) {
        PrintStartFailure("Bad command or file name");
        return;
    }
    std::vector<std::string> argv;
    for (const Text& w : SplitCommandWords(generic->command)) argv.push_back(w);
    argv.push_back(match.hostPath);
    for (std::string& a : HostArguments(arguments)) argv.push_back(a);
    RunHostProgram(argv, CurrentHostWorkingDirectory());
}

Text SubstituteBatchArguments(const Text& line, const TextArray& nameAndArguments) {
    Text out;
    for (size_t i = 0; i < line.size(); ++i) {
        char c = line[i];
        if (c == '%' && i + 1 < line.size()) {
            char next = line[i + 1];
            if (next >= '0' && next <= '9') {
                size_t n = size_t(next - '0');
                if (n < nameAndArguments.size()) out += nameAndArguments[n];
                ++i;
                continue;
            }
            if (next == '%') {
                out += '%';
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}

void RunBatchFile(const std::string& hostPath, const TextArray& nameAndArguments) {
    std::ifstream file(hostPath, std::ios::binary);
    if (!file) {
        PrintLine("Batch file missing");
        return;
    }
    if (g_batchDepth >= kMaxBatchDepth) {
        PrintLine("Batch files nested too deeply");
        return;
    }
    std::stringstream content;
    content << file.rdbuf();
    std::string text = content.str();
    text = text.substr(0, text.find('\x1a'));  // the DOS end-of-file mark

    ++g_batchDepth;
    bool echo = true;
    std::istringstream lines(text);
    std::string raw;
    while (std::getline(lines, raw)) {
        if (!raw.empty() && raw.back() == '\r') raw.pop_back();
        Text line = TrimLeft(raw);
        bool quiet = !line.empty() && line[0] == '@';
        if (quiet) line = TrimLeft(line.substr(1));
        if (line.empty() || line[0] == ':') continue;  // labels
        Text firstWord = UpperCased(SplitCommandWords(line)[0]);
        if (firstWord == "REM") continue;
        line = SubstituteBatchArguments(line, nameAndArguments);
        if (echo && !quiet) ProgramPrintLine(Prompt() + line);
        if (RunEcho(line, echo)) continue;
        if (UpperCased(TrimLeft(line)) == "PAUSE") {
            ProgramPrintText("Press any key to continue . . .");
            WaitForAnyKey();
            ProgramPrintLine("");
            continue;
        }
        RunExternalProgram(line);
    }
    --g_batchDepth;
}
