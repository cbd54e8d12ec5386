#include "ziplib/toolio.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>

#include "platform/dos.h"
#include "platform/programs.h"
#include "platform/textops.h"
#include "ziplib/names.h"

namespace {

bool g_standalone = false;

bool IsBareName(const Text& path) {
    return path.find_first_of("\\/:") == Text::npos;
}

// A file of a host directory by its name in any case.
std::string FindInDirectory(const std::string& directory, const Text& name) {
    std::string exact = directory + "/" + name;
    struct stat st;
    if (lstat(exact.c_str(), &st) == 0) return exact;
    DIR* d = opendir(directory.c_str());
    if (d == nullptr) return "";
    std::string found;
    while (dirent* e = readdir(d))
        if (strcasecmp(e->d_name, name.c_str()) == 0) {
            found = directory + "/" + e->d_name;
            break;
        }
    closedir(d);
    return found;
}

Text CurrentDosDirectory() {
    Text path{char(GetCurrentDrive()), ':'};
    Text dir = GetCurrentDirectory(path);
    path.append(dir.empty() ? Text("\\") : dir);
    return path;
}


bool HostExists(const std::string& hostPath) {
    struct stat st;
    return !hostPath.empty() && lstat(hostPath.c_str(), &st) == 0;
}

// A DOS path whose last component may not exist yet.
std::string ResolveDosPath(const Text& dosPath) {
    Text path = dosPath;
    if (path.size() > 3 && path.back() == '\\') path.pop_back();
    std::string host = DosPathToHost(path);
    if (!host.empty()) return host;
    size_t cut = path.find_last_of("\\:");
    if (cut == Text::npos) return "";
    Text parent = path.substr(0, cut + 1);
    Text name = path.substr(cut + 1);
    if (name.empty()) return "";
    if (parent.size() > 1 && parent.back() == '\\' && parent[parent.size() - 2] != ':')
        parent.pop_back();
    std::string hostParent = DosPathToHost(parent);
    if (hostParent.empty()) return "";
    std::string existing = FindInDirectory(hostParent, name);
    return existing.empty() ? hostParent + "/" + name : existing;
}

}  // namespace

Text ToolCurrentDosPath(const Text& name) {
    Text dir = CurrentDosDirectory();
    return dir.back() == '\\' ? dir + name : dir + "\\" + name;
}

void SetToolStandalone(bool standalone) { g_standalone = standalone; }
bool ToolStandalone() { return g_standalone; }

void ToolPrint(const Text& line) {
    if (g_standalone) {
        // whatever a line quotes (an argument, a name), the terminal gets no control character
        const Text shown = PrintableName(line);
        fwrite(shown.data(), 1, shown.size(), stdout);
        fputc('\n', stdout);
    } else {
        ProgramPrintLine(line);
    }
}

std::string ToolCurrentDirectory() {
    if (g_standalone) return ".";
    return DosPathToHost(CurrentDosDirectory());
}

std::string ToolHostPath(const Text& argument) {
    if (argument.empty()) return "";
    if (g_standalone) return argument;
    if (!IsBareName(argument)) return ResolveDosPath(argument);
    std::string here = ResolveDosPath(ToolCurrentDosPath(argument));
    if (HostExists(here)) return here;
    // a program file found in the working directory (a self-extracting archive) is named bare;
    // no other file of the working directory is ever taken for a user's file
    Text upper = argument;
    for (char& ch : upper) ch = char(std::toupper(static_cast<unsigned char>(ch)));
    if (!EndsWith(upper, ".EXE") && !EndsWith(upper, ".COM")) return here;
    std::string work = FindInDirectory(WorkingDirectory(), argument);
    return work.empty() ? here : work;
}

std::string ToolOutputPath(const Text& argument) {
    if (argument.empty()) return "";
    if (g_standalone) return argument;
    return ResolveDosPath(IsBareName(argument) ? ToolCurrentDosPath(argument) : argument);
}

Text ToolBaseName(const Text& path) {
    size_t cut = path.find_last_of(g_standalone ? "/" : "\\/:");
    return cut == Text::npos ? path : path.substr(cut + 1);
}

Text WithDefaultExtension(const Text& path, const Text& ext) {
    Text base = ToolBaseName(path);
    if (base.empty() || base.find('.') != Text::npos) return path;
    return path + ext;
}

Text FirstFileArgument(const TextArray& arguments, const Text& ext) {
    for (const Text& a : arguments)
        if (!a.empty() && a[0] != '-') return WithDefaultExtension(a, ext);
    return {};
}

bool ReadArgumentFile(const Text& argument, std::string& content) {
    std::string host = ToolHostPath(argument);
    return !host.empty() && HostReadFile(host, content);
}

int64_t ArgumentFileSize(const Text& argument) {
    std::string host = ToolHostPath(argument);
    struct stat st;
    if (host.empty() || stat(host.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    return int64_t(st.st_size);
}

bool ReadDataFile(const Text& argument, std::string& content) {
    if (g_standalone) return HostReadFile(argument, content);
    return ReadWholeFile(argument, content);
}

bool DataFileExists(const Text& argument) {
    if (g_standalone) return HostIsFile(argument);
    return FileExists(argument) == kTrue;
}

bool SameHostFile(const std::string& a, const std::string& b) {
    struct stat sa, sb;
    return !a.empty() && !b.empty() && stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 &&
           sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool ReadToolListFile(const Text& argument, const char* blanks, TextArray& entries) {
    std::string content;
    if (!ReadDataFile(argument, content)) return false;
    Text trailing = Text("\r") + blanks;
    size_t start = 0;
    while (start < content.size()) {
        size_t end = content.find('\n', start);
        if (end == std::string::npos) end = content.size();
        Text line = content.substr(start, end - start);
        while (!line.empty() && trailing.find(line.back()) != Text::npos) line.pop_back();
        size_t lead = line.find_first_not_of(blanks);
        if (lead != Text::npos) entries.push_back(line.substr(lead));
        start = end + 1;
    }
    return true;
}

bool HostIsFile(const std::string& hostPath) {
    struct stat st;
    return stat(hostPath.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool HostIsDirectory(const std::string& hostPath) {
    struct stat st;
    return stat(hostPath.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool HostReadFile(const std::string& hostPath, std::string& content) {
    content.clear();
    int fd = open(hostPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    char buffer[65536];
    ssize_t n;
    while ((n = read(fd, buffer, sizeof buffer)) > 0) content.append(buffer, size_t(n));
    close(fd);
    return n == 0;
}

bool HostWriteFileAtomically(const std::string& hostPath, const std::string& content) {
    size_t slash = hostPath.find_last_of('/');
    std::string dir = slash == std::string::npos ? "." : hostPath.substr(0, slash);
    std::string tmpl = dir + "/.korvedil-XXXXXX";
    int fd = mkstemp(tmpl.data());
    if (fd < 0) return false;
    size_t done = 0;
    while (done < content.size()) {
        ssize_t n = write(fd, content.data() + done, content.size() - done);
        if (n <= 0) break;
        done += size_t(n);
    }
    fchmod(fd, 0644);
    bool ok = done == content.size() && close(fd) == 0;
    if (ok && rename(tmpl.c_str(), hostPath.c_str()) == 0) return true;
    unlink(tmpl.c_str());
    return false;
}
