#include "pkunzip/pkunzip.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "ziplib/names.h"
#include "ziplib/ratio.h"
#include "ziplib/toolio.h"

namespace {

enum class Mode { Extract, Test, List };

struct Options {
    Mode mode = Mode::Extract;
    bool sortByName = false;
    bool overwrite = false;
    bool directories = false;
};

struct Member {
    zip_uint64_t index;
    std::string name;
    zip_stat_t stat;
};

void ParseOption(const Text& option, Options& o) {
    Text body = option.substr(1);
    for (char& c : body) c = char(std::tolower(static_cast<unsigned char>(c)));
    if (body == "t") {
        o.mode = Mode::Test;
    } else if (body[0] == 'v') {
        o.mode = Mode::List;
        o.sortByName = body.find('n') != Text::npos;
    } else if (body == "x" || body == "e") {
        o.mode = Mode::Extract;
    } else if (body == "o") {
        o.overwrite = true;
    } else if (body == "d") {
        o.directories = true;
    } else if (body == "do" || body == "od") {
        o.directories = o.overwrite = true;
    } else {
        ToolPrint("  PKUNZIP: Warning! unknown option " + option + " ignored");
    }
}

bool LooksLikeDirectory(const Text& a) {
    char last = a.back();
    return last == '\\' || last == '/' || last == ':';
}

Text DateText(time_t t) {
    struct tm tm {};
    localtime_r(&t, &tm);
    char buf[32];
    snprintf(buf, sizeof buf, "%02d-%02d-%02d  %02d:%02d", tm.tm_mon + 1, tm.tm_mday,
             tm.tm_year % 100, tm.tm_hour, tm.tm_min);
    return buf;
}

const char* MethodText(zip_uint16_t method) {
    switch (method) {
        case ZIP_CM_STORE: return "Stored";
        case ZIP_CM_DEFLATE: return "DeflatN";
        case ZIP_CM_DEFLATE64: return "Deflt64";
        case ZIP_CM_BZIP2: return "BZip2";
        default: return "Unknown";
    }
}

void List(const std::vector<Member>& members, const Options& o) {
    std::vector<const Member*> shown;
    for (const Member& m : members) shown.push_back(&m);
    if (o.sortByName)
        std::stable_sort(shown.begin(), shown.end(),
                         [](const Member* a, const Member* b) { return a->name < b->name; });
    ToolPrint(" Length  Method   Size  Ratio   Date    Time    CRC-32  Name");
    ToolPrint(" ------  ------   ----  -----   ----    ----    ------  ----");
    zip_uint64_t total = 0, totalCompressed = 0;
    char line[512];
    for (const Member* m : shown) {
        snprintf(line, sizeof line, "%8llu  %-7s %7llu  %3d%%  %s  %08x  ",
                 (unsigned long long)m->stat.size, MethodText(m->stat.comp_method),
                 (unsigned long long)m->stat.comp_size, SavedPercent(m->stat.size, m->stat.comp_size),
                 DateText(m->stat.mtime).c_str(), unsigned(m->stat.crc));
        ToolPrint(line + m->name);
        total += m->stat.size;
        totalCompressed += m->stat.comp_size;
    }
    ToolPrint(" ------          ------  ---                             -------");
    snprintf(line, sizeof line, "%8llu         %7llu  %3d%%                             %7zu",
             (unsigned long long)total, (unsigned long long)totalCompressed,
             SavedPercent(total, totalCompressed), shown.size());
    ToolPrint(line);
}

// Reads a member to its end; libzip checks the CRC once all data has been read.
bool ReadMember(zip_t* za, const Member& m, std::string* data, Text& problem) {
    zip_file_t* f = zip_fopen_index(za, m.index, 0);
    if (f == nullptr) {
        problem = zip_strerror(za);
        return false;
    }
    char buffer[65536];
    zip_int64_t n;
    while ((n = zip_fread(f, buffer, sizeof buffer)) > 0)
        if (data != nullptr) data->append(buffer, size_t(n));
    bool ok = n == 0;
    if (!ok) {
        zip_error_t* e = zip_file_get_error(f);
        problem = zip_error_code_zip(e) == ZIP_ER_CRC ? "fails CRC check" : zip_error_strerror(e);
    }
    zip_fclose(f);
    return ok;
}

int Test(zip_t* za, const std::vector<Member>& members, const Text& archive) {
    int errors = 0;
    for (const Member& m : members) {
        if (IsDirectoryMember(m.name)) continue;
        Text problem;
        if (ReadMember(za, m, nullptr, problem)) {
            ToolPrint("  Testing: " + m.name + "   OK");
        } else {
            ToolPrint("  Testing: " + m.name + "   PKUNZIP: Warning! file " + problem);
            ++errors;
        }
    }
    ToolPrint(errors == 0 ? "  No errors detected in " + archive
                          : "  PKUNZIP: " + std::to_string(errors) + " error(s) detected in " + archive);
    return errors == 0 ? 0 : 3;
}

// Makes the directories of a member below the destination, never through a symbolic link.
bool MakeParents(const std::string& destination, const std::vector<std::string>& parts,
                 std::string& path) {
    path = destination;
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
        path += "/" + parts[i];
        struct stat st;
        if (lstat(path.c_str(), &st) == 0) {
            if (!S_ISDIR(st.st_mode)) return false;
        } else if (mkdir(path.c_str(), 0755) != 0) {
            return false;
        }
    }
    return true;
}

int Extract(zip_t* za, const std::vector<Member>& members, const Options& o,
            const std::string& destination, const Text& destinationShown) {
    int problems = 0;
    for (const Member& m : members) {
        std::vector<std::string> parts;
        if (!SafeMemberPath(m.name, parts)) {
            ToolPrint("  PKUNZIP: Refused: " + m.name + " (its path leaves the destination)");
            ++problems;
            continue;
        }
        if (IsDirectoryMember(m.name)) {
            if (o.directories) {
                std::string dir;
                parts.push_back("");
                if (!MakeParents(destination, parts, dir)) {
                    ToolPrint("  PKUNZIP: Cannot create directory " + m.name);
                    ++problems;
                }
            }
            continue;
        }
        if (!o.directories) parts.erase(parts.begin(), parts.end() - 1);
        std::string dir;
        if (!MakeParents(destination, parts, dir)) {
            ToolPrint("  PKUNZIP: Cannot create the directory of " + m.name);
            ++problems;
            continue;
        }
        std::string target = dir + "/" + parts.back();
        Text shownName = o.directories ? m.name : Text(parts.back());
        struct stat st;
        bool exists = lstat(target.c_str(), &st) == 0;
        if (exists && S_ISDIR(st.st_mode)) {
            ToolPrint("  PKUNZIP: Skipped: " + shownName + " (a directory of that name exists)");
            ++problems;
            continue;
        }
        if (exists && !o.overwrite) {
            ToolPrint("  PKUNZIP: Skipped: " + shownName + " already exists (-o overwrites)");
            ++problems;
            continue;
        }
        std::string data;
        Text problem;
        if (!ReadMember(za, m, &data, problem)) {
            ToolPrint("  PKUNZIP: Warning! " + shownName + " " + problem + "; not extracted");
            ++problems;
            continue;
        }
        if (!HostWriteFileAtomically(target, data)) {
            ToolPrint("  PKUNZIP: Cannot write " + destinationShown + shownName);
            ++problems;
            continue;
        }
        if (m.stat.valid & ZIP_STAT_MTIME) {
            struct timeval times[2] = {{m.stat.mtime, 0}, {m.stat.mtime, 0}};
            utimes(target.c_str(), times);
        }
        const char* verb = exists ? "  Overwriting: "
                           : m.stat.comp_method == ZIP_CM_STORE ? "  Extracting: " : "  Inflating: ";
        ToolPrint(verb + destinationShown + shownName);
    }
    return problems == 0 ? 0 : 1;
}

}  // namespace

int RunPkunzip(const TextArray& arguments) {
    Options o;
    Text archiveArg, destinationArg;
    TextArray specs;
    for (const Text& a : arguments) {
        if (a.size() > 1 && a[0] == '-') {
            ParseOption(a, o);
        } else if (archiveArg.empty()) {
            archiveArg = a;
        } else if (a[0] == '@') {
            if (!ReadToolListFile(a.substr(1), " ", specs)) {
                ToolPrint("  PKUNZIP: Cannot read list file " + a.substr(1));
                return 2;
            }
        } else if (destinationArg.empty() && specs.empty() &&
                   (LooksLikeDirectory(a) || HostIsDirectory(ToolHostPath(a)))) {
            destinationArg = a;
        } else {
            specs.push_back(a);
        }
    }
    if (archiveArg.empty()) {
        ToolPrint("  Usage: PKUNZIP [-x] [-o] [-d] [-t] [-v|-vn] zipfile [destination\\] [file...] [@list]");
        return 1;
    }
    archiveArg = WithDefaultExtension(archiveArg, ".ZIP");
    std::string archiveHost = ToolHostPath(archiveArg);
    ToolPrint("");
    ToolPrint("  Searching ZIP: " + archiveArg);
    if (archiveHost.empty() || !HostIsFile(archiveHost)) {
        ToolPrint("  PKUNZIP: " + archiveArg + " not found");
        return 2;
    }
    int error = 0;
    zip_t* za = zip_open(archiveHost.c_str(), ZIP_RDONLY | (o.mode == Mode::Test ? ZIP_CHECKCONS : 0), &error);
    if (za == nullptr) {
        zip_error_t e;
        zip_error_init_with_code(&e, error);
        ToolPrint("  PKUNZIP: " + archiveArg + " is damaged or not a ZIP file (" + zip_error_strerror(&e) + ")");
        zip_error_fini(&e);
        return 3;
    }

    std::vector<Member> members;
    std::vector<bool> specUsed(specs.size(), false);
    zip_int64_t count = zip_get_num_entries(za, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        Member m{zip_uint64_t(i), "", {}};
        const char* name = zip_get_name(za, m.index, ZIP_FL_ENC_RAW);
        if (name == nullptr || zip_stat_index(za, m.index, ZIP_FL_ENC_RAW, &m.stat) != 0) continue;
        m.name = name;
        bool wanted = specs.empty();
        for (size_t s = 0; s < specs.size(); ++s)
            if (MemberSpecMatches(specs[s], m.name)) wanted = specUsed[s] = true;
        if (wanted) members.push_back(m);
    }
    for (size_t s = 0; s < specs.size(); ++s)
        if (!specUsed[s]) ToolPrint("  PKUNZIP: Warning! file " + specs[s] + " not found in the archive");

    int result = 0;
    if (o.mode == Mode::List) {
        List(members, o);
    } else if (o.mode == Mode::Test) {
        result = Test(za, members, archiveArg);
    } else {
        std::string destination = destinationArg.empty() ? ToolCurrentDirectory() : ToolHostPath(destinationArg);
        while (destination.size() > 1 && destination.back() == '/') destination.pop_back();
        if (destination.empty() || !HostIsDirectory(destination)) {
            ToolPrint("  PKUNZIP: Destination directory " + destinationArg + " not found");
            result = 2;
        } else {
            Text shown = destinationArg;
            if (!shown.empty() && !LooksLikeDirectory(shown)) shown += ToolStandalone() ? "/" : "\\";
            result = Extract(za, members, o, destination, shown);
        }
    }
    zip_discard(za);
    return result;
}
